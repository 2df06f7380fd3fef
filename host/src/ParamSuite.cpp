/*
 * Implements the OpenFX parameter suite as C functions over Param and ParamSet, collected in one
 * constant table that parameterSuite hands out. The functions first turn their opaque handles into
 * objects and answer with a bad-handle status if that fails. Values travel through variadic
 * arguments, which writeOut and readIn walk according to the parameter's kind. Parameters are
 * defined only on sets without an owner, while value and key calls need a set with one. Value
 * writes and copies store first and then tell the owner.
 */
#include <cstdarg>
#include <cstring>
#include <set>

#include "Suites.h"
#include "ostrel/host/Host.h"
#include "ostrel/host/Param.h"

namespace ostrel {
namespace host {

namespace {

// Strings handed to a plug-in stay valid as long as the parameter: each
// distinct text is kept once.
const char* keepText(const std::string& text) {
  static std::mutex s_TextMutex;
  static std::set<std::string>* s_Texts = new std::set<std::string>();  // never freed: plug-ins may hold them to exit
  std::lock_guard<std::mutex> lock(s_TextMutex);
  // A std::set never moves its nodes, so the pointer survives later inserts; inserting a text
  // already present yields the stored copy.
  return s_Texts->insert(text).first->c_str();
}

// Separates types the host recognises but does not provide from names it does not know, which
// paramDefine answers with different statuses.
bool isUnsupportedType(const char* type) {
  return std::strcmp(type, kOfxParamTypeStrChoice) == 0 || std::strcmp(type, kOfxParamTypeBytes) == 0 ||
         std::strcmp(type, "OfxParamTypeParametric") == 0;
}

// A parameter of a live instance, or null for descriptors and bad handles.
Param* valueParam(OfxParamHandle h) {
  Param* p = Param::fromHandle(h);
  // The first owner is the set, the second the object behind the set. Once this function returns
  // non-null, callers may go through both without another check and may count on at least one
  // value.
  if (p == nullptr || p->owner() == nullptr || p->owner()->owner() == nullptr) return nullptr;
  if (!paramHoldsValue(p->kind())) return nullptr;
  return p;
}

// Takes one pointer per value, of the type the kind calls for: four double* for RGBA, one int* for
// Choice. A null pointer skips that value but still uses up its argument, so the following ones
// stay lined up. Numbers missing from the value read as 0.
void writeOut(const Param& p, const ParamValue& v, va_list ap) {
  const ParamKind kind = p.kind();
  if (paramIsStringValued(kind)) {
    const char** out = va_arg(ap, const char**);
    if (out) *out = keepText(v.text);
    return;
  }
  const int n = paramValueCount(kind);
  for (int i = 0; i < n; ++i) {
    const double x = i < static_cast<int>(v.numbers.size()) ? v.numbers[static_cast<size_t>(i)] : 0.0;
    if (paramIsDoubleValued(kind)) {
      double* out = va_arg(ap, double*);
      if (out) *out = x;
    } else {
      int* out = va_arg(ap, int*);
      if (out) *out = static_cast<int>(x);
    }
  }
}

OfxStatus readIn(const Param& p, va_list ap, ParamValue* v) {
  const ParamKind kind = p.kind();
  if (paramIsStringValued(kind)) {
    const char* s = va_arg(ap, const char*);
    v->text = s ? s : "";
    return kOfxStatOK;
  }
  const int n = paramValueCount(kind);
  v->numbers.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // A float passed through `...` arrives as a double and a bool as an int, so these two reads
    // cover the numeric kinds.
    if (paramIsDoubleValued(kind)) {
      v->numbers[static_cast<size_t>(i)] = va_arg(ap, double);
    } else {
      v->numbers[static_cast<size_t>(i)] = static_cast<double>(va_arg(ap, int));
    }
  }
  // Any non-zero argument is stored as 1, so 5 reads back as 1.
  if (kind == ParamKind::Boolean) v->numbers[0] = v->numbers[0] != 0.0 ? 1.0 : 0.0;
  if (kind == ParamKind::Choice) {
    const PropertySet& props = p.props();
    const int options = static_cast<int>(props.getStrings(kOfxParamPropChoiceOption).size());
    const double index = v->numbers[0];
    // Valid indices run from 0 to options - 1: with three options, 3 is refused, and with none
    // every index is. The setters return on this status before storing anything.
    if (index < 0.0 || index >= options) return kOfxStatErrValue;
  }
  return kOfxStatOK;
}

// ---- definition -------------------------------------------------------------

OfxStatus paramDefine(OfxParamSetHandle setHandle, const char* type, const char* name,
                      OfxPropertySetHandle* props) {
  ParamSet* set = ParamSet::fromHandle(setHandle);
  if (set == nullptr) return kOfxStatErrBadHandle;
  if (type == nullptr || name == nullptr || name[0] == '\0') return kOfxStatErrValue;
  if (set->owner() != nullptr) return kOfxStatErrUnsupported;  // instances are fixed
  ParamKind kind;
  if (!paramKindFromType(type, &kind)) {
    return isUnsupportedType(type) ? kOfxStatErrUnsupported : kOfxStatErrUnknown;
  }
  Param* p = set->define(kind, name);
  if (p == nullptr) return kOfxStatErrExists;
  if (props) *props = p->props().handle();
  return kOfxStatOK;
}

OfxStatus paramGetHandle(OfxParamSetHandle setHandle, const char* name, OfxParamHandle* param,
                         OfxPropertySetHandle* props) {
  ParamSet* set = ParamSet::fromHandle(setHandle);
  if (set == nullptr) return kOfxStatErrBadHandle;
  if (name == nullptr) return kOfxStatErrUnknown;
  // A host option can name parameters whose fetch fails with a chosen status. It is consulted
  // before the lookup and only for sets with an owner, so descriptors still see these parameters.
  if (set->owner() != nullptr) {
    if (const Host* host = Host::current()) {
      const auto refused = host->options().paramFetchFailures.find(name);
      if (refused != host->options().paramFetchFailures.end()) return refused->second;
    }
  }
  Param* p = set->find(name);
  if (p == nullptr) return kOfxStatErrUnknown;
  if (param) *param = p->handle();
  if (props) *props = p->props().handle();
  return kOfxStatOK;
}

OfxStatus paramSetGetPropertySet(OfxParamSetHandle setHandle, OfxPropertySetHandle* props) {
  ParamSet* set = ParamSet::fromHandle(setHandle);
  if (set == nullptr) return kOfxStatErrBadHandle;
  if (props == nullptr) return kOfxStatErrValue;
  *props = set->props().handle();
  return kOfxStatOK;
}

OfxStatus paramGetPropertySet(OfxParamHandle h, OfxPropertySetHandle* props) {
  Param* p = Param::fromHandle(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  if (props == nullptr) return kOfxStatErrValue;
  *props = p->props().handle();
  return kOfxStatOK;
}

// ---- values -----------------------------------------------------------------

OfxStatus paramGetValue(OfxParamHandle h, ...) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, h);
  writeOut(*p, p->value(), ap);
  va_end(ap);
  return kOfxStatOK;
}

OfxStatus paramGetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  va_list ap;
  va_start(ap, time);
  writeOut(*p, p->valueAt(time), ap);
  va_end(ap);
  return kOfxStatOK;
}

// Slope of the piecewise linear curve at `time` (0 on its flat ends).
double slopeAt(const std::vector<double>& keys, const Param& p, size_t dim, double time) {
  // Segments include their left end only: with keys 0, 10 and 20, time 10 uses the slope from 10
  // to 20, and time 20 returns 0. This test also guarantees that the loop below stops on a valid
  // right-hand key.
  if (keys.size() < 2 || time < keys.front() || time >= keys.back()) return 0.0;
  size_t i = 1;
  while (i < keys.size() && keys[i] <= time) ++i;
  const double t0 = keys[i - 1];
  const double t1 = keys[i];
  const double v0 = p.valueAt(t0).numbers[dim];
  const double v1 = p.valueAt(t1).numbers[dim];
  return (v1 - v0) / (t1 - t0);
}

OfxStatus paramGetDerivative(OfxParamHandle h, OfxTime time, ...) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  if (!paramIsDoubleValued(p->kind())) return kOfxStatErrUnsupported;
  const std::vector<double> keys = p->keyTimes();
  va_list ap;
  va_start(ap, time);
  for (int i = 0; i < paramValueCount(p->kind()); ++i) {
    double* out = va_arg(ap, double*);
    if (out) *out = slopeAt(keys, *p, static_cast<size_t>(i), time);
  }
  va_end(ap);
  return kOfxStatOK;
}

// Integrates over the ordered range and flips the sign when t1 > t2. With keys 0 -> 0 and 10 ->
// 10, the range 5 to 15 splits at 10: 37.5 + 50 = 87.5, and 15 to 5 gives -87.5. Equal ends give
// 0.
OfxStatus paramGetIntegral(OfxParamHandle h, OfxTime t1, OfxTime t2, ...) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  if (!paramIsDoubleValued(p->kind())) return kOfxStatErrUnsupported;
  // The curve is linear between consecutive breakpoints, so the trapezoid
  // rule over them is exact.
  const double lo = t1 < t2 ? t1 : t2;
  const double hi = t1 < t2 ? t2 : t1;
  std::vector<double> points{lo};
  // The strict bounds keep a key at either end from being added twice. keyTimes is ascending, so
  // the points are too.
  for (double k : p->keyTimes())
    if (k > lo && k < hi) points.push_back(k);
  points.push_back(hi);
  const int n = paramValueCount(p->kind());
  std::vector<double> sums(static_cast<size_t>(n), 0.0);
  for (size_t s = 0; s + 1 < points.size(); ++s) {
    const ParamValue a = p->valueAt(points[s]);
    const ParamValue b = p->valueAt(points[s + 1]);
    for (size_t d = 0; d < sums.size(); ++d)
      sums[d] += (a.numbers[d] + b.numbers[d]) * 0.5 * (points[s + 1] - points[s]);
  }
  va_list ap;
  va_start(ap, t2);
  for (int i = 0; i < n; ++i) {
    double* out = va_arg(ap, double*);
    if (out) *out = t1 <= t2 ? sums[static_cast<size_t>(i)] : -sums[static_cast<size_t>(i)];
  }
  va_end(ap);
  return kOfxStatOK;
}

OfxStatus paramSetValue(OfxParamHandle h, ...) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  ParamValue v;
  va_list ap;
  va_start(ap, h);
  const OfxStatus st = readIn(*p, ap, &v);
  va_end(ap);
  if (st != kOfxStatOK) return st;
  ParamSet::Owner* owner = p->owner()->owner();
  // Read once, so the key that setValue may write and the notification carry the same time.
  const double time = owner->currentTime();
  p->setValue(v, time);
  owner->paramWrittenByPlugin(*p, time);
  return kOfxStatOK;
}

OfxStatus paramSetValueAtTime(OfxParamHandle h, OfxTime time, ...) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  ParamValue v;
  va_list ap;
  va_start(ap, time);
  const OfxStatus st = readIn(*p, ap, &v);
  va_end(ap);
  if (st != kOfxStatOK) return st;
  p->setValueAtTime(time, v);
  // The value is stored first, so an owner that reads the parameter while handling this sees the
  // new one.
  p->owner()->owner()->paramWrittenByPlugin(*p, time);
  return kOfxStatOK;
}

// ---- keys -------------------------------------------------------------------

OfxStatus paramGetNumKeys(OfxParamHandle h, unsigned int* count) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  if (count == nullptr) return kOfxStatErrValue;
  *count = static_cast<unsigned>(p->keyTimes().size());
  return kOfxStatOK;
}

OfxStatus paramGetKeyTime(OfxParamHandle h, unsigned int nth, OfxTime* time) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  const std::vector<double> keys = p->keyTimes();
  if (nth >= keys.size()) return kOfxStatErrBadIndex;
  if (time) *time = keys[nth];
  return kOfxStatOK;
}

// Direction 0 wants a key at exactly `time`, negative the nearest earlier key, positive the
// nearest later one. Keys ascend, so the earlier case keeps the last match and the later case the
// first. With keys 0, 10, 20 and time 10 the results are 1, 0 and 2.
OfxStatus paramGetKeyIndex(OfxParamHandle h, OfxTime time, int direction, int* index) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  const std::vector<double> keys = p->keyTimes();
  int found = -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    const int at = static_cast<int>(i);
    if (direction == 0 && keys[i] == time) found = at;
    if (direction < 0 && keys[i] < time) found = at;
    if (direction > 0 && keys[i] > time && found < 0) found = at;
  }
  if (found < 0) return kOfxStatFailed;
  if (index) *index = found;
  return kOfxStatOK;
}

OfxStatus paramDeleteKey(OfxParamHandle h, OfxTime time) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  return p->deleteKey(time) ? kOfxStatOK : kOfxStatErrBadIndex;
}

OfxStatus paramDeleteAllKeys(OfxParamHandle h) {
  Param* p = valueParam(h);
  if (p == nullptr) return kOfxStatErrBadHandle;
  p->deleteAllKeys();
  return kOfxStatOK;
}

OfxStatus paramCopy(OfxParamHandle to, OfxParamHandle from, OfxTime offset, const OfxRangeD* range) {
  Param* dst = valueParam(to);
  Param* src = valueParam(from);
  if (dst == nullptr || src == nullptr) return kOfxStatErrBadHandle;
  // slopeAt and paramGetIntegral index the numbers by the kind's value count, so a value taken
  // from another kind might not fit.
  if (dst->kind() != src->kind()) return kOfxStatErrValue;
  dst->copyFrom(*src, offset, range);
  // One notification at the current time stands for the whole copy, however many keys it brought.
  dst->owner()->owner()->paramWrittenByPlugin(*dst, dst->owner()->owner()->currentTime());
  return kOfxStatOK;
}

OfxStatus paramEditBegin(OfxParamSetHandle setHandle, const char* name) {
  ParamSet* set = ParamSet::fromHandle(setHandle);
  if (set == nullptr || set->owner() == nullptr) return kOfxStatErrBadHandle;
  set->owner()->beginEdit(name ? name : "");
  return kOfxStatOK;
}

OfxStatus paramEditEnd(OfxParamSetHandle setHandle) {
  ParamSet* set = ParamSet::fromHandle(setHandle);
  if (set == nullptr || set->owner() == nullptr) return kOfxStatErrBadHandle;
  set->owner()->endEdit();
  return kOfxStatOK;
}

// The entries are matched to the suite struct by position. paramGetValue and paramSetValue share
// one signature, as do paramGetValueAtTime, paramGetDerivative and paramSetValueAtTime, so
// swapping them would still compile.
const OfxParameterSuiteV1 kSuite = {
    paramDefine,        paramGetHandle,     paramSetGetPropertySet, paramGetPropertySet,
    paramGetValue,      paramGetValueAtTime, paramGetDerivative,    paramGetIntegral,
    paramSetValue,      paramSetValueAtTime, paramGetNumKeys,       paramGetKeyTime,
    paramGetKeyIndex,   paramDeleteKey,     paramDeleteAllKeys,     paramCopy,
    paramEditBegin,     paramEditEnd,
};

}  // namespace

const OfxParameterSuiteV1* parameterSuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
