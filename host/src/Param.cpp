/*
 * Holds parameter values and the sets that own them, along with the properties each kind of
 * parameter starts out with. A kind table answers questions about type names and value counts, and
 * the property declarations rely on those answers. ParamSet::define builds a Param, whose
 * constructor declares its properties. A value is either one static value or, once a key exists, a
 * curve sampled by valueAt. One mutex per parameter guards the value, its default and its keys;
 * setValueAtTime, the deletions and copyFrom refresh the is-animating property after releasing it.
 */
#include "ostrel/host/Param.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace ostrel {
namespace host {

namespace {

constexpr unsigned kParamMagic = 0x5041524du;     // "PARM"
constexpr unsigned kParamSetMagic = 0x50534554u;  // "PSET"

struct KindInfo {
  ParamKind kind;
  const char* type;
  const char* shortName;
  int values;
};

// One row per kind; the last column is how many numbers or texts a value holds. Zero marks kinds
// without a value, which is what paramHoldsValue tests.
constexpr KindInfo kKinds[] = {
    {ParamKind::Integer, kOfxParamTypeInteger, "Int", 1},
    {ParamKind::Integer2D, kOfxParamTypeInteger2D, "Int2D", 2},
    {ParamKind::Integer3D, kOfxParamTypeInteger3D, "Int3D", 3},
    {ParamKind::Double, kOfxParamTypeDouble, "Double", 1},
    {ParamKind::Double2D, kOfxParamTypeDouble2D, "Double2D", 2},
    {ParamKind::Double3D, kOfxParamTypeDouble3D, "Double3D", 3},
    {ParamKind::RGB, kOfxParamTypeRGB, "RGB", 3},
    {ParamKind::RGBA, kOfxParamTypeRGBA, "RGBA", 4},
    {ParamKind::Boolean, kOfxParamTypeBoolean, "Boolean", 1},
    {ParamKind::Choice, kOfxParamTypeChoice, "Choice", 1},
    {ParamKind::String, kOfxParamTypeString, "String", 1},
    {ParamKind::Custom, kOfxParamTypeCustom, "Custom", 1},
    {ParamKind::PushButton, kOfxParamTypePushButton, "PushButton", 0},
    {ParamKind::Group, kOfxParamTypeGroup, "Group", 0},
    {ParamKind::Page, kOfxParamTypePage, "Page", 0},
};

const KindInfo& info(ParamKind kind) {
  for (const KindInfo& k : kKinds)
    if (k.kind == kind) return k;
  // A kind with no row is treated as Integer, so a new kind needs its row here before it is used.
  return kKinds[0];
}

// The overload follows the literal: repeat(0, n) yields ints for addInt, repeat(0.0, n) doubles
// for addDouble.
std::vector<double> repeat(double v, int n) { return std::vector<double>(static_cast<size_t>(n), v); }
std::vector<int> repeat(int v, int n) { return std::vector<int>(static_cast<size_t>(n), v); }

std::vector<std::string> dimensionLabels(ParamKind kind) {
  switch (kind) {
    case ParamKind::Integer2D:
    case ParamKind::Double2D: return {"x", "y"};
    case ParamKind::Integer3D:
    case ParamKind::Double3D: return {"x", "y", "z"};
    case ParamKind::RGB: return {"r", "g", "b"};
    case ParamKind::RGBA: return {"r", "g", "b", "a"};
    default: return {};
  }
}

}  // namespace

bool paramKindFromType(const std::string& type, ParamKind* kind) {
  for (const KindInfo& k : kKinds) {
    if (type == k.type) {
      *kind = k.kind;
      return true;
    }
  }
  return false;
}

const char* paramTypeName(ParamKind kind) { return info(kind).type; }
const char* paramKindName(ParamKind kind) { return info(kind).shortName; }
int paramValueCount(ParamKind kind) { return info(kind).values; }
bool paramHoldsValue(ParamKind kind) { return info(kind).values > 0; }

bool paramIsDoubleValued(ParamKind kind) {
  switch (kind) {
    case ParamKind::Double:
    case ParamKind::Double2D:
    case ParamKind::Double3D:
    case ParamKind::RGB:
    case ParamKind::RGBA: return true;
    default: return false;
  }
}

bool paramIsStringValued(ParamKind kind) {
  return kind == ParamKind::String || kind == ParamKind::Custom;
}

// Properties are added in layers: those common to all kinds, then the interact ones, then those of
// kinds with a value. Group and Page leave after the first layer and PushButton after the second,
// so code that touches a later property must allow for its absence, as updateAnimatingProperty
// does.
void declareParamDescriptorProperties(PropertySet& p, ParamKind kind, const std::string& name) {
  p.addString(kOfxPropType, {kOfxTypeParameter});
  p.addString(kOfxPropName, {name});
  p.addString(kOfxPropLabel, {name});
  p.addString(kOfxPropShortLabel, {name});
  p.addString(kOfxPropLongLabel, {name});
  p.addString(kOfxParamPropType, {paramTypeName(kind)});
  p.addInt(kOfxParamPropSecret, {0});
  p.addInt(kOfxParamPropCanUndo, {1});
  p.addString(kOfxParamPropHint, {""});
  p.addString(kOfxParamPropScriptName, {name});
  p.addString(kOfxParamPropParent, {""});
  p.addInt(kOfxParamPropEnabled, {1});
  p.addPointer(kOfxParamPropDataPtr);
  p.addString(kOfxPropIcon, {"", ""}, 2);

  if (kind == ParamKind::Group) {
    p.addInt(kOfxParamPropGroupOpen, {1});
    return;
  }
  if (kind == ParamKind::Page) {
    p.addString(kOfxParamPropPageChild, {}, 0);
    return;
  }

  // Anything shown as a widget may be drawn by the plug-in instead.
  p.addPointer(kOfxParamPropInteractV1);
  p.addDouble(kOfxParamPropInteractSize, {0.0, 0.0}, 2);
  p.addDouble(kOfxParamPropInteractSizeAspect, {1.0});
  p.addDouble(kOfxParamPropInteractMinimumSize, {10.0, 10.0}, 2);
  p.addInt(kOfxParamPropInteractPreferedSize, {10, 10}, 2);
  if (kind == ParamKind::PushButton) return;

  const int n = paramValueCount(kind);
  p.addInt(kOfxParamPropIsAnimating, {0});
  p.addInt(kOfxParamPropIsAutoKeying, {0});
  p.addInt(kOfxParamPropPersistant, {1});
  p.addInt(kOfxParamPropEvaluateOnChange, {1});
  p.addInt(kOfxParamPropPluginMayWrite, {0});
  p.addString(kOfxParamPropCacheInvalidation, {kOfxParamInvalidateValueChange});

  // Numeric defaults and limits hold one entry per dimension; RGBA, for example, gets four
  // minimums of 0.0 and four maximums of 1.0. The limits are properties only: setValue and valueAt
  // do not clamp to them.
  switch (kind) {
    case ParamKind::Integer:
    case ParamKind::Integer2D:
    case ParamKind::Integer3D:
      p.addInt(kOfxParamPropDefault, repeat(0, n), n);
      p.addInt(kOfxParamPropMin, repeat(INT_MIN, n), n);
      p.addInt(kOfxParamPropMax, repeat(INT_MAX, n), n);
      p.addInt(kOfxParamPropDisplayMin, repeat(INT_MIN, n), n);
      p.addInt(kOfxParamPropDisplayMax, repeat(INT_MAX, n), n);
      p.addInt(kOfxParamPropAnimates, {1});
      break;
    case ParamKind::Double:
    case ParamKind::Double2D:
    case ParamKind::Double3D:
      p.addDouble(kOfxParamPropDefault, repeat(0.0, n), n);
      p.addDouble(kOfxParamPropMin, repeat(-DBL_MAX, n), n);
      p.addDouble(kOfxParamPropMax, repeat(DBL_MAX, n), n);
      p.addDouble(kOfxParamPropDisplayMin, repeat(-DBL_MAX, n), n);
      p.addDouble(kOfxParamPropDisplayMax, repeat(DBL_MAX, n), n);
      p.addDouble(kOfxParamPropIncrement, {1.0});
      p.addInt(kOfxParamPropDigits, {2});
      p.addString(kOfxParamPropDoubleType, {kOfxParamDoubleTypePlain});
      p.addString(kOfxParamPropDefaultCoordinateSystem, {kOfxParamCoordinatesCanonical});
      p.addInt(kOfxParamPropAnimates, {1});
      if (kind == ParamKind::Double) p.addInt(kOfxParamPropShowTimeMarker, {0});
      if (kind == ParamKind::Double2D) {
        p.addInt(kOfxParamPropHasHostOverlayHandle, {0});
        p.addInt(kOfxParamPropUseHostOverlayHandle, {0});
      }
      break;
    case ParamKind::RGB:
    case ParamKind::RGBA:
      p.addDouble(kOfxParamPropDefault, repeat(0.0, n), n);
      p.addDouble(kOfxParamPropMin, repeat(0.0, n), n);
      p.addDouble(kOfxParamPropMax, repeat(1.0, n), n);
      p.addDouble(kOfxParamPropDisplayMin, repeat(0.0, n), n);
      p.addDouble(kOfxParamPropDisplayMax, repeat(1.0, n), n);
      p.addInt(kOfxParamPropAnimates, {1});
      break;
    case ParamKind::Boolean:
      p.addInt(kOfxParamPropDefault, {0});
      p.addInt(kOfxParamPropAnimates, {1});
      break;
    case ParamKind::Choice:
      p.addInt(kOfxParamPropDefault, {0});
      p.addString(kOfxParamPropChoiceOption, {}, 0);
      p.addInt(kOfxParamPropChoiceOrder, {}, 0);
      p.addInt(kOfxParamPropAnimates, {1});
      break;
    case ParamKind::String:
      p.addString(kOfxParamPropDefault, {""});
      p.addString(kOfxParamPropStringMode, {kOfxParamStringIsSingleLine});
      p.addInt(kOfxParamPropStringFilePathExists, {1});
      p.addInt(kOfxParamPropAnimates, {0});
      break;
    case ParamKind::Custom:
      p.addString(kOfxParamPropDefault, {""});
      p.addPointer(kOfxParamPropCustomInterpCallbackV1);
      p.addInt(kOfxParamPropAnimates, {0});
      break;
    default: break;
  }
  const std::vector<std::string> labels = dimensionLabels(kind);
  if (!labels.empty())
    p.addString(kOfxParamPropDimensionLabel, labels, static_cast<int>(labels.size()));
}

// ---- Param ------------------------------------------------------------------

Param::Param(ParamSet* owner, std::string name, ParamKind kind)
    : magic_(kParamMagic), owner_(owner), name_(std::move(name)), kind_(kind) {
  declareParamDescriptorProperties(props_, kind_, name_);
}

// Null and a tag mismatch both give null, which the suite functions report as a bad handle.
Param* Param::fromHandle(OfxParamHandle handle) {
  auto* p = reinterpret_cast<Param*>(handle);
  if (p == nullptr || p->magic_ != kParamMagic) return nullptr;
  return p;
}

void Param::initialiseValue(const ParamValue& defaultValue) {
  std::lock_guard<std::mutex> lock(valueMutex_);
  default_ = defaultValue;
  staticValue_ = defaultValue;
  keys_.clear();
}

ParamValue Param::defaultValue() const {
  std::lock_guard<std::mutex> lock(valueMutex_);
  return default_;
}

ParamValue Param::value() const {
  // A parameter outside a live instance has no owner to ask for the time, so it is sampled at 0.
  const ParamSet::Owner* o = owner_ ? owner_->owner() : nullptr;
  return valueAt(o ? o->currentTime() : 0.0);
}

// Samples the curve: held flat before the first key and after the last, stepped for integer,
// boolean, choice and text kinds, linear for double-valued ones. With keys 0 -> 10 and 10 -> 20,
// time 2.5 gives a = 0.25 and 12.5 for a Double, while an Integer still reads 10.
ParamValue Param::valueAt(double time) const {
  std::lock_guard<std::mutex> lock(valueMutex_);
  if (keys_.empty()) return staticValue_;
  auto after = keys_.lower_bound(time);
  // lower_bound yields the first key at or after `time`, so this covers an exact hit on the first
  // key as well as earlier times. Past this test, std::prev is valid.
  if (after == keys_.begin()) return after->second;
  if (after == keys_.end()) return std::prev(after)->second;
  if (after->first == time) return after->second;
  auto before = std::prev(after);
  if (!paramIsDoubleValued(kind_)) return before->second;  // steps
  const double t0 = before->first;
  const double t1 = after->first;
  double a = (time - t0) / (t1 - t0);
  // Keys so far apart that their distance overflows: the same fraction from
  // halved times (halving is exact), rather than 0 everywhere.
  if (!std::isfinite(t1 - t0)) a = (time * 0.5 - t0 * 0.5) / (t1 * 0.5 - t0 * 0.5);
  ParamValue v = before->second;
  for (size_t i = 0; i < v.numbers.size() && i < after->second.numbers.size(); ++i) {
    const double v0 = before->second.numbers[i];
    const double v1 = after->second.numbers[i];
    // If the difference of two huge values overflows, the weighted form is used: -DBL_MAX to
    // DBL_MAX at a = 0.5 gives 0 instead of an infinity.
    v.numbers[i] = std::isfinite(v1 - v0) ? v0 + (v1 - v0) * a : v0 * (1.0 - a) + v1 * a;
  }
  return v;
}

// Without keys this replaces the static value; with keys it writes a key at `time`, replacing one
// already there. Since it cannot create the first key, the animating property needs no refresh.
void Param::setValue(const ParamValue& v, double time) {
  {
    std::lock_guard<std::mutex> lock(valueMutex_);
    if (keys_.empty()) {
      staticValue_ = v;
      return;
    }
    keys_[time] = v;
  }
}

void Param::setValueAtTime(double time, const ParamValue& v) {
  {
    std::lock_guard<std::mutex> lock(valueMutex_);
    keys_[time] = v;
    // Also kept as the static value, which is what valueAt falls back to once deleteAllKeys has
    // run.
    staticValue_ = v;
  }
  // Runs outside the lock because hasKeys takes the same non-recursive mutex and would deadlock.
  updateAnimatingProperty();
}

std::vector<double> Param::keyTimes() const {
  std::lock_guard<std::mutex> lock(valueMutex_);
  std::vector<double> times;
  times.reserve(keys_.size());
  for (const auto& k : keys_) times.push_back(k.first);
  return times;
}

bool Param::hasKeys() const {
  std::lock_guard<std::mutex> lock(valueMutex_);
  return !keys_.empty();
}

bool Param::deleteKey(double time) {
  bool erased = false;
  {
    std::lock_guard<std::mutex> lock(valueMutex_);
    // Times are matched exactly, without tolerance: a key at 1.0 is not found by 1.0000001.
    auto it = keys_.find(time);
    if (it != keys_.end()) {
      // The last key's value stays as the static value.
      if (keys_.size() == 1) staticValue_ = it->second;
      keys_.erase(it);
      erased = true;
    }
  }
  updateAnimatingProperty();
  return erased;
}

void Param::deleteAllKeys() {
  {
    std::lock_guard<std::mutex> lock(valueMutex_);
    keys_.clear();
  }
  updateAnimatingProperty();
}

// Replaces the static value and all keys with those of `other`. The range is tested, ends
// included, on the source times before the offset is added: keys 1, 5, 9 with range 2 to 9 and
// offset 10 become 15 and 19. If the range excludes every key, the result has no keys and reads as
// the source's static value.
void Param::copyFrom(const Param& other, double offset, const OfxRangeD* range) {
  if (&other == this) return;
  std::map<double, ParamValue> keys;
  ParamValue staticValue;
  {
    // The source is copied out under its own lock and stored under ours afterwards. Never holding
    // both means two parameters copying from each other at once cannot deadlock.
    std::lock_guard<std::mutex> lock(other.valueMutex_);
    staticValue = other.staticValue_;
    for (const auto& k : other.keys_) {
      if (range && (k.first < range->min || k.first > range->max)) continue;
      keys[k.first + offset] = k.second;
    }
  }
  {
    std::lock_guard<std::mutex> lock(valueMutex_);
    staticValue_ = staticValue;
    keys_ = std::move(keys);
  }
  updateAnimatingProperty();
}

void Param::updateAnimatingProperty() {
  if (!props_.has(kOfxParamPropIsAnimating)) return;
  props_.setInt(kOfxParamPropIsAnimating, hasKeys() ? 1 : 0);
}

// ---- ParamSet ---------------------------------------------------------------

ParamSet::ParamSet() : magic_(kParamSetMagic) {
  props_.addInt(kOfxPropParamSetNeedsSyncing, {0});
}

ParamSet* ParamSet::fromHandle(OfxParamSetHandle handle) {
  auto* s = reinterpret_cast<ParamSet*>(handle);
  if (s == nullptr || s->magic_ != kParamSetMagic) return nullptr;
  return s;
}

// Returns null for a name already in the set. The rejected list is applied as each parameter is
// created, so it must be in place before the plug-in defines its parameters.
Param* ParamSet::define(ParamKind kind, const std::string& name) {
  if (find(name) != nullptr) return nullptr;
  params_.push_back(std::make_unique<Param>(this, name, kind));
  Param* p = params_.back().get();
  for (const std::string& r : rejected_) p->props().rejectWrites(r);
  return p;
}

Param* ParamSet::find(const std::string& name) {
  for (auto& p : params_)
    if (p->name() == name) return p.get();
  return nullptr;
}

const Param* ParamSet::find(const std::string& name) const {
  for (const auto& p : params_)
    if (p->name() == name) return p.get();
  return nullptr;
}

}  // namespace host
}  // namespace ostrel
