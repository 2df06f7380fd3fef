/*
 * Runs one effect instance: builds its properties, clips and parameters from a description, sends
 * it actions, feeds it input frames and renders its output. Clip preferences settle the pixel
 * format of each clip, so they are worked out on construction and again when an input is
 * connected. A render keeps its scale and output buffer in members, which clipGetImage reads when
 * the plug-in calls back during the render action, and clears them on the way out. Parameter
 * writes made by the plug-in during an action are queued, then reported to it and to the observers
 * once the outermost action has ended. callEntry keeps the nesting depth this relies on.
 */
#include "ostrel/host/Instance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "ostrel/host/DescriptionDump.h"
#include "ostrel/host/Host.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace host {

namespace {

// These are joined to a clip name to form a per-clip property, as in
// OfxImageClipPropComponents_Output, so the trailing underscore is part of the name.
const char kComponentsPrefix[] = "OfxImageClipPropComponents_";
const char kDepthPrefix[] = "OfxImageClipPropDepth_";
const char kParPrefix[] = "OfxImageClipPropPAR_";
const char kFrameRangePrefix[] = "OfxImageClipPropFrameRange_";

// Larger output regions are refused rather than allocated.
constexpr double kMaxPixels = 268435456.0;  // 2^28
// Coordinates are held to plus or minus 2^20, so the difference of two of them is at most 2^21 and
// fits an int.
constexpr double kMaxCoordinate = 1048576.0;

bool contains(const std::vector<std::string>& list, const std::string& v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// kOfxStatReplyDefault counts as success: the plug-in is saying it has nothing to add to the
// default behaviour.
bool succeeded(OfxStatus st) { return st == kOfxStatOK || st == kOfxStatReplyDefault; }

int clampCoordinate(double v) {
  // NaN is the one value unequal to itself. It is caught here because converting it to int is
  // undefined, as is converting a value out of range; 3e9 therefore becomes 1048576 before the
  // cast.
  if (!(v == v)) return 0;
  return static_cast<int>(std::max(-kMaxCoordinate, std::min(kMaxCoordinate, v)));
}

// The order matters: updateClipPreferences takes the first entry that both the plug-in and the
// host support.
const char* const kDepthPreference[] = {kOfxBitDepthFloat, kOfxBitDepthShort, kOfxBitDepthByte};

// A side at the standard's infinite flags (or beyond, as -DBL_MAX or an
// infinity) stands for "as far as there is anything": the project's edge.
OfxRectD clipInfiniteSides(OfxRectD r, const ProjectSettings& proj) {
  constexpr double kMin = kOfxFlagInfiniteMin;
  constexpr double kMax = kOfxFlagInfiniteMax;
  // Sides are tested one by one, so a region that is infinite only in width keeps its own height.
  // With offset 0 and width 1920, an infinite x2 becomes 1920.
  if (r.x1 <= kMin) r.x1 = proj.offsetX;
  if (r.y1 <= kMin) r.y1 = proj.offsetY;
  if (r.x2 >= kMax) r.x2 = proj.offsetX + proj.width;
  if (r.y2 >= kMax) r.y2 = proj.offsetY + proj.height;
  return r;
}

// The value an instance starts with: the descriptor's default, with
// defaults in normalised coordinates turned into canonical ones.
ParamValue defaultOf(const Param& p, const ProjectSettings& proj) {
  const PropertySet& props = p.props();
  ParamValue v;
  const ParamKind kind = p.kind();
  // Kinds without a value get an empty ParamValue, and string kinds fill just the text. The code
  // below therefore deals with numbers alone.
  if (!paramHoldsValue(kind)) return v;
  if (paramIsStringValued(kind)) {
    v.text = props.getString(kOfxParamPropDefault);
    return v;
  }
  if (paramIsDoubleValued(kind)) {
    v.numbers = props.getDoubles(kOfxParamPropDefault);
  } else {
    // Integer defaults are widened to double because ParamValue keeps one list of numbers for both
    // sorts of kind.
    for (int i : props.getInts(kOfxParamPropDefault)) v.numbers.push_back(static_cast<double>(i));
  }
  if (!props.has(kOfxParamPropDefaultCoordinateSystem) ||
      props.getString(kOfxParamPropDefaultCoordinateSystem) != kOfxParamCoordinatesNormalised)
    return v;
  const std::string type = props.getString(kOfxParamPropDoubleType);
  // Turns a fraction of the project into project units. With width 1920, 0.5 becomes 960, or 1060
  // when an offset of 100 applies. The index check lets a default with too few numbers pass
  // through without an out-of-range write.
  auto scale = [&](size_t i, double size, double offset) {
    if (i < v.numbers.size()) v.numbers[i] = v.numbers[i] * size + offset;
  };
  // The plain types are distances, so they are scaled only. The Absolute types are positions and
  // also move by the project offset.
  if (type == kOfxParamDoubleTypeX) scale(0, proj.width, 0.0);
  if (type == kOfxParamDoubleTypeXAbsolute) scale(0, proj.width, proj.offsetX);
  if (type == kOfxParamDoubleTypeY) scale(0, proj.height, 0.0);
  if (type == kOfxParamDoubleTypeYAbsolute) scale(0, proj.height, proj.offsetY);
  if (type == kOfxParamDoubleTypeXY) {
    scale(0, proj.width, 0.0);
    scale(1, proj.height, 0.0);
  }
  if (type == kOfxParamDoubleTypeXYAbsolute) {
    scale(0, proj.width, proj.offsetX);
    scale(1, proj.height, proj.offsetY);
  }
  return v;
}

struct Rgba {
  float c[4];
};

Rgba readRgba(const PixelBuffer& b, int x, int y) {
  const std::string& comps = b.components();
  // Layouts with fewer channels are widened: alpha alone reads as black with that alpha, and RGB
  // reads as opaque.
  if (comps == kOfxImageComponentAlpha) return {{0.0f, 0.0f, 0.0f, b.channel(x, y, 0)}};
  if (comps == kOfxImageComponentRGB) return {{b.channel(x, y, 0), b.channel(x, y, 1), b.channel(x, y, 2), 1.0f}};
  return {{b.channel(x, y, 0), b.channel(x, y, 1), b.channel(x, y, 2), b.channel(x, y, 3)}};
}

void writeRgba(PixelBuffer& b, int x, int y, const Rgba& v) {
  const std::string& comps = b.components();
  if (comps == kOfxImageComponentAlpha) {
    // The colour is dropped here, as the alpha layout has a single channel, number 0, while Rgba
    // keeps alpha in slot 3.
    b.setChannel(x, y, 0, v.c[3]);
    return;
  }
  const int n = comps == kOfxImageComponentRGB ? 3 : 4;
  for (int c = 0; c < n; ++c) b.setChannel(x, y, c, v.c[c]);
}

}  // namespace

// Copies src into dst where the two rectangles overlap, changing depth and components if they
// differ. Pixels of dst outside the overlap are left alone, so a newly made buffer stays zero
// there. With src spanning x 0 to 100 and dst 50 to 200, columns 50 to 99 are written.
void convertPixels(const PixelBuffer& src, PixelBuffer& dst) {
  const OfxRectI s = src.bounds();
  const OfxRectI d = dst.bounds();
  const int x1 = std::max(s.x1, d.x1);
  const int x2 = std::min(s.x2, d.x2);
  const int y1 = std::max(s.y1, d.y1);
  const int y2 = std::min(s.y2, d.y2);
  if (x1 >= x2 || y1 >= y2) return;
  if (src.depth() == dst.depth() && src.components() == dst.components()) {
    const size_t bytes = static_cast<size_t>(x2 - x1) * src.bytesPerPixel();
    // Rows are copied one at a time because the buffers may differ in width, and so in the
    // distance between rows.
    for (int y = y1; y < y2; ++y) std::memcpy(dst.pixel(x1, y), src.pixel(x1, y), bytes);
    return;
  }
  // Formats differ, so each pixel goes through four floats. Integer targets clamp to 0..1 in
  // setChannel.
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) writeRgba(dst, x, y, readRgba(src, x, y));
}

// Resizes by averaging, for each output pixel, the block of source pixels it covers. Both scales
// must be non-zero, since the loops divide by them. At sx = 0.5 a source of columns 0 to 4 gives
// three output columns: column 0 averages 0 and 1, column 1 averages 2 and 3, and column 2 has
// just column 4 left.
std::shared_ptr<PixelBuffer> scalePixels(const PixelBuffer& src, double sx, double sy) {
  const OfxRectI b = src.bounds();
  // Rounding down at the low edge and up at the high edge keeps output pixels that the source
  // covers in part.
  const OfxRectI out{clampCoordinate(std::floor(b.x1 * sx)), clampCoordinate(std::floor(b.y1 * sy)),
                     clampCoordinate(std::ceil(b.x2 * sx)), clampCoordinate(std::ceil(b.y2 * sy))};
  auto dst = std::make_shared<PixelBuffer>(out, src.depth(), src.components());
  const int channels = src.channels();
  for (int y = out.y1; y < out.y2; ++y) {
    // At tiny scales y / sy leaves the int range: clamped, as every coordinate.
    const int sy1 = std::max(b.y1, clampCoordinate(std::floor(y / sy)));
    // sy1 + 1 keeps the block at least one row high when clamping would make it empty. The source
    // edge still wins, so the block can end up with no rows, which the n > 0 test below turns into
    // 0.
    const int sy2 = std::min(b.y2, std::max(sy1 + 1, clampCoordinate(std::ceil((y + 1) / sy))));
    for (int x = out.x1; x < out.x2; ++x) {
      const int sx1 = std::max(b.x1, clampCoordinate(std::floor(x / sx)));
      const int sx2 = std::min(b.x2, std::max(sx1 + 1, clampCoordinate(std::ceil((x + 1) / sx))));
      for (int c = 0; c < channels; ++c) {
        // Summed in double so that large blocks, as small scales produce, do not lose the low bits
        // of later samples.
        double sum = 0.0;
        int n = 0;
        for (int yy = sy1; yy < sy2; ++yy)
          for (int xx = sx1; xx < sx2; ++xx, ++n) sum += static_cast<double>(src.channel(xx, yy, c));
        dst->setChannel(x, y, c, n > 0 ? static_cast<float>(sum / n) : 0.0f);
      }
    }
  }
  return dst;
}

// ---- construction -----------------------------------------------------------

Instance::Instance(Plugin& plugin, const Effect& desc, const InstanceSettings& settings)
    : Effect(plugin.host(), &plugin, Role::Instance, desc.context()), settings_(settings) {
  // The constructor's order matters: properties, clips and parameters must be in place before the
  // create action, as the plug-in may read them while handling it.
  time_ = settings_.project.firstFrame;
  initialiseProperties(desc);
  initialiseClips(desc);
  initialiseParams(desc);
  params().setOwner(this);
  requireAction(kOfxActionCreateInstance, callAction(kOfxActionCreateInstance, nullptr, nullptr));
  // Set only once the create action has succeeded. From here on a destroy action is owed, and
  // parameter writes by the plug-in are reported.
  live_ = true;
  try {
    updateClipPreferences();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the destroy action that balances the
    // create action has to be sent here.
    callAction(kOfxActionDestroyInstance, nullptr, nullptr);
    live_ = false;
    throw;
  }
}

// Observers are told from a copy of the list, because one of them may call removeObserver from its
// callback and so change the original. After that the plug-in gets its destroy action, provided
// creation was completed.
Instance::~Instance() {
  // Viewers go first: their interacts still use the instance.
  for (Observer* o : std::vector<Observer*>(observers_)) o->instanceDestroyed();
  // No longer live: writes the plug-in makes while it goes are not reported.
  const bool wasLive = live_;
  live_ = false;
  if (wasLive) callAction(kOfxActionDestroyInstance, nullptr, nullptr);
  // Images the plug-in did not release go last, so their handles still resolve during the destroy
  // action. Each Image destructor takes the registry mutex while imageMutex_ is held; code that
  // needs both must lock them in this order.
  std::lock_guard<std::mutex> lock(imageMutex_);
  images_.clear();
}

void Instance::initialiseProperties(const Effect& desc) {
  PropertySet& p = props();
  // Starts from the description's whole property set. This must come first, since it would
  // overwrite the instance values set below.
  p = desc.props();
  const ProjectSettings& proj = settings_.project;
  p.setString(kOfxPropType, kOfxTypeImageEffectInstance);
  p.addString(kOfxImageEffectPropContext, {context()});
  p.addPointer(kOfxPropInstanceData);
  p.addInt(kOfxPropIsInteractive, {settings_.interactive ? 1 : 0});
  p.addDouble(kOfxImageEffectPropProjectSize, {proj.width, proj.height}, 2);
  p.addDouble(kOfxImageEffectPropProjectOffset, {proj.offsetX, proj.offsetY}, 2);
  // The extent is the far corner, offset plus size, and not a second size.
  p.addDouble(kOfxImageEffectPropProjectExtent, {proj.offsetX + proj.width, proj.offsetY + proj.height}, 2);
  p.addDouble(kOfxImageEffectPropProjectPixelAspectRatio, {proj.pixelAspect});
  // Both end frames count, so a project running from 1 to 100 lasts 100 frames.
  p.addDouble(kOfxImageEffectInstancePropEffectDuration, {proj.lastFrame - proj.firstFrame + 1.0});
  p.addInt(kOfxImageEffectInstancePropSequentialRender, {0});
  p.addDouble(kOfxImageEffectPropFrameRate, {proj.frameRate});
  p.addPointer(kOfxImageEffectPropPluginHandle);
  p.setPointer(kOfxImageEffectPropPluginHandle, plugin()->descriptor().handle());
}

void Instance::initialiseClips(const Effect& desc) {
  const ProjectSettings& proj = settings_.project;
  for (const auto& d : desc.clips()) {
    // One clip is made for each clip in the description, with this instance as its owner. The
    // properties are copied first and then extended with per-instance values.
    Clip* clip = adoptClip(std::make_unique<Clip>(this, d->name()));
    PropertySet& p = clip->props();
    p = d->props();
    const bool output = d->name() == kOfxImageEffectOutputClipName;
    // The formats stay at None until updateClipPreferences settles them at the end of
    // construction.
    p.addString(kOfxImageEffectPropPixelDepth, {kOfxBitDepthNone});
    p.addString(kOfxImageEffectPropComponents, {kOfxImageComponentNone});
    p.addString(kOfxImageClipPropUnmappedPixelDepth, {kOfxBitDepthNone});
    p.addString(kOfxImageClipPropUnmappedComponents, {kOfxImageComponentNone});
    p.addString(kOfxImageEffectPropPreMultiplication, {kOfxImagePreMultiplied});
    p.addDouble(kOfxImagePropPixelAspectRatio, {proj.pixelAspect});
    p.addDouble(kOfxImageEffectPropFrameRate, {proj.frameRate});
    p.addDouble(kOfxImageEffectPropFrameRange, {proj.firstFrame, proj.lastFrame}, 2);
    p.addString(kOfxImageClipPropFieldOrder, {kOfxImageFieldNone});
    // Output counts as connected from the start, as the host supplies its buffer. Inputs wait for
    // connectClip.
    p.addInt(kOfxImageClipPropConnected, {output ? 1 : 0});
    p.addDouble(kOfxImageEffectPropUnmappedFrameRange, {proj.firstFrame, proj.lastFrame}, 2);
    p.addDouble(kOfxImageEffectPropUnmappedFrameRate, {proj.frameRate});
    p.addInt(kOfxImageClipPropContinuousSamples, {0});
    // inputs_ holds no entry for Output. Other methods depend on this: a failed lookup there means
    // the clip has no source frames.
    if (!output) inputs_[d->name()] = Input{};
  }
}

void Instance::initialiseParams(const Effect& desc) {
  for (const auto& d : desc.params().params()) {
    Param* p = params().define(d->kind(), d->name());
    // The properties are copied before the value is set, because defaultOf reads the default from
    // the instance parameter itself.
    p->props() = d->props();
    p->props().setString(kOfxPropType, kOfxTypeParameterInstance);
    p->initialiseValue(defaultOf(*p, settings_.project));
  }
}

std::unique_ptr<Instance> Plugin::createInstance(const std::string& context, const InstanceSettings& settings) {
  const Effect* desc = contextDescriptor(context);
  // A context without a descriptor cannot be instantiated, so this is an error and not a null
  // result for the caller to test.
  if (desc == nullptr) throw HostError(identifier_ + " was not described in context " + context);
  return std::make_unique<Instance>(*this, *desc, settings);
}

// ---- actions ------------------------------------------------------------------

OfxStatus Instance::callAction(const char* action, PropertySet* inArgs, PropertySet* outArgs) {
  // The null entry point makes callEntry use the plug-in's main entry.
  return callEntry(nullptr, action, handle(), inArgs, outArgs);
}

OfxStatus Instance::callEntry(OfxPluginEntryPoint* entry, const char* action, const void* target,
                              PropertySet* inArgs, PropertySet* outArgs) {
  // Counts nested calls, since a plug-in may trigger another action while it handles one. The work
  // below is left to the call that brings the depth back to zero.
  ++actionDepth_;
  const OfxStatus st = entry ? plugin()->callEntry(entry, action, target, inArgs, outArgs)
                             : plugin()->callAction(action, target, inArgs, outArgs);
  --actionDepth_;
  lastStatus_ = st;
  if (actionDepth_ == 0) {
    {
      std::lock_guard<std::mutex> lock(imageMutex_);
      // Prepared frames are kept for one outermost action. Images already handed out hold their
      // own reference to the pixels, so clearing the cache does not pull memory from under them.
      prepared_.clear();
    }
    // While an exception is unwinding the stack, flushing would call into the plug-in again, so
    // the edits are left in the queue.
    if (std::uncaught_exceptions() == 0) flushPluginEdits();
  }
  return st;
}

void Instance::requireAction(const char* action, OfxStatus st, bool replyDefaultIsOk) const {
  // kOfxStatReplyDefault passes only when the caller permits it; other statuses become a HostError
  // naming the plug-in, the action and the status.
  if (st == kOfxStatOK || (replyDefaultIsOk && st == kOfxStatReplyDefault)) return;
  throw HostError(plugin()->identifier() + ": action " + action + " failed with " + statusName(st));
}

// Tells the plug-in that a parameter or clip has changed, as a begin, changed, end sequence. The
// begin and end actions carry just the reason, and the middle one carries the details. It throws
// if one of the three fails, but not before the end action has been sent.
void Instance::sendInstanceChanged(const std::string& type, const std::string& name, const std::string& reason,
                                   double time) {
  PropertySet bracket;
  bracket.addString(kOfxPropChangeReason, {reason});
  PropertySet in;
  in.addString(kOfxPropType, {type});
  in.addString(kOfxPropName, {name});
  in.addString(kOfxPropChangeReason, {reason});
  in.addDouble(kOfxPropTime, {time});
  in.addDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0}, 2);
  // One bracket: the plug-in's own writes are reported once it closes.
  ++actionDepth_;
  OfxStatus st = callAction(kOfxActionBeginInstanceChanged, &bracket, nullptr);
  // The change itself is skipped if the plug-in refused the opening action.
  if (succeeded(st)) st = callAction(kOfxActionInstanceChanged, &in, nullptr);
  const char* failed = succeeded(st) ? nullptr : kOfxActionInstanceChanged;
  // Sent whatever came before, so that the plug-in can close what it opened. Its status is used
  // only when nothing failed earlier; the first failure is the one reported.
  const OfxStatus endSt = callAction(kOfxActionEndInstanceChanged, &bracket, nullptr);
  if (!failed && !succeeded(endSt)) {
    failed = kOfxActionEndInstanceChanged;
    st = endSt;
  }
  --actionDepth_;
  if (failed) throw HostError(plugin()->identifier() + ": " + failed + " for " + name + " failed with " +
                              statusName(st));
  // The raised depth kept callEntry from flushing during the three actions, so the writes they
  // caused are reported here.
  flushPluginEdits();
}

void Instance::paramWrittenByPlugin(Param& param, double time) {
  if (!live_) return;  // writes made while the instance is being created
  {
    std::lock_guard<std::mutex> lock(editMutex_);
    // The name is stored, not the Param, together with the time of the write. Repeated writes are
    // queued separately.
    pendingEdits_.emplace_back(param.name(), time);
  }
  // Inside an action the edit waits for the outermost callEntry or bracket. Outside one nothing
  // else would pick it up, so it is flushed at once.
  if (actionDepth_ == 0) flushPluginEdits();
}

// Reports queued parameter writes to the plug-in and then to the observers, in rounds, until a
// round finds the queue empty. Each round takes what the round before it caused, so writes made in
// reply to a report are reported as well.
void Instance::flushPluginEdits() {
  // Observers run below at depth zero, and a write they cause would enter this method again. The
  // flag turns that away, and the loop collects the write in its next round.
  static thread_local bool s_Flushing = false;
  if (s_Flushing || actionDepth_ > 0 || !live_) return;
  s_Flushing = true;
  // A plug-in that keeps answering its own writes with more writes is cut
  // off rather than looping for ever.
  for (int round = 0;; ++round) {
    std::vector<std::pair<std::string, double>> edits;
    {
      std::lock_guard<std::mutex> lock(editMutex_);
      // The queue is swapped out under the lock and handled without it. The plug-in may write
      // parameters while it is being told, and paramWrittenByPlugin takes the same mutex.
      edits.swap(pendingEdits_);
    }
    if (edits.empty()) break;
    // Rounds 0 to 999 are reported. The edits taken in round 1000 are dropped with an error
    // message.
    if (round == 1000) {
      host().addMessage({kOfxMessageError, "", plugin()->identifier() +
                                                   ": parameter writes kept triggering each other; stopped"});
      break;
    }
    try {
      PropertySet bracket;
      bracket.addString(kOfxPropChangeReason, {kOfxChangePluginEdited});
      // Held up for the whole bracket, so callEntry does not flush after each of the actions
      // inside it.
      ++actionDepth_;
      callAction(kOfxActionBeginInstanceChanged, &bracket, nullptr);
      for (const auto& e : edits) {
        PropertySet in;
        in.addString(kOfxPropType, {kOfxTypeParameter});
        in.addString(kOfxPropName, {e.first});
        in.addString(kOfxPropChangeReason, {kOfxChangePluginEdited});
        in.addDouble(kOfxPropTime, {e.second});
        in.addDouble(kOfxImageEffectPropRenderScale, {1.0, 1.0}, 2);
        const OfxStatus st = callAction(kOfxActionInstanceChanged, &in, nullptr);
        // A refused report is logged and the loop goes on, so one failing parameter does not keep
        // the others from being reported.
        if (!succeeded(st))
          host().addMessage({kOfxMessageError, "", plugin()->identifier() + ": " + kOfxActionInstanceChanged +
                                                       " for " + e.first + " failed with " + statusName(st)});
      }
      callAction(kOfxActionEndInstanceChanged, &bracket, nullptr);
      --actionDepth_;
    } catch (...) {
      // Restores the depth raised in the try block. The exception ends here, and the edits still
      // waiting are discarded with it.
      --actionDepth_;
      std::lock_guard<std::mutex> lock(editMutex_);
      pendingEdits_.clear();
      break;
    }
    // Observers get each name once, in order of first write. Writes to a, b and a cause three
    // reports to the plug-in but one notification listing a and b.
    std::vector<std::string> changed;
    for (const auto& e : edits)
      if (std::find(changed.begin(), changed.end(), e.first) == changed.end()) changed.push_back(e.first);
    notifyParamsChanged(changed);
  }
  s_Flushing = false;
}

void Instance::addObserver(Observer* observer) {
  // Adding an observer twice has no effect, so it is notified once per change.
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void Instance::removeObserver(Observer* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Instance::notifyParamsChanged(const std::vector<std::string>& names) {
  // Works on a copy of the list, as an observer may add or remove observers from its callback.
  for (Observer* o : std::vector<Observer*>(observers_)) o->paramsChanged(names);
}

Param& Instance::requireParam(const std::string& name) {
  Param* p = param(name);
  if (p == nullptr) throw HostError("no parameter named '" + name + "'");
  return *p;
}

// Checks that a value has as many numbers as the parameter's kind calls for. The setters call it
// before they write, so a mismatch throws with the old value still in place. Kinds that hold text
// or no value are not checked.
static void checkShape(const Param& p, const ParamValue& v) {
  if (!paramHoldsValue(p.kind())) return;
  if (paramIsStringValued(p.kind())) return;
  if (static_cast<int>(v.numbers.size()) != paramValueCount(p.kind()))
    throw HostError("parameter '" + p.name() + "' takes " + std::to_string(paramValueCount(p.kind())) +
                    " value(s), not " + std::to_string(v.numbers.size()));
}

// Applies a change made by the user. Kinds that hold no value still send the changed action, which
// is how the plug-in hears of them, but there is nothing to store or pass to observers.
void Instance::userSetValue(const std::string& name, const ParamValue& value) {
  Param& p = requireParam(name);
  checkShape(p, value);
  if (paramHoldsValue(p.kind())) p.setValue(value, time_);
  sendInstanceChanged(kOfxTypeParameter, name, kOfxChangeUserEdited, time_);
  // Observers come after the plug-in, so they see the parameters as the plug-in left them after
  // reacting.
  if (paramHoldsValue(p.kind())) notifyParamsChanged({name});
}

void Instance::userSetValueAtTime(const std::string& name, double time, const ParamValue& value) {
  Param& p = requireParam(name);
  checkShape(p, value);
  // Unlike userSetValue, this refuses kinds without a value, as a key needs something to hold.
  if (!paramHoldsValue(p.kind())) throw HostError("parameter '" + name + "' holds no value to key");
  p.setValueAtTime(time, value);
  sendInstanceChanged(kOfxTypeParameter, name, kOfxChangeUserEdited, time);
  notifyParamsChanged({name});
}

// ---- clips ----------------------------------------------------------------------

void Instance::connectClip(const std::string& name, ClipFrames frames) {
  auto it = inputs_.find(name);
  if (it == inputs_.end()) {
    // Output has no entry in inputs_, so it would otherwise be reported as an unknown clip.
    if (name == kOfxImageEffectOutputClipName) throw HostError("the Output clip cannot be connected to frames");
    throw HostError("effect has no input clip '" + name + "'");
  }
  // Read before the move on the next line, which takes the callback away. An empty frameAt
  // disconnects the clip.
  it->second.connected = static_cast<bool>(frames.frameAt);
  it->second.frames = std::move(frames);
  // No null check is needed: initialiseClips adds an input only after adopting the clip of that
  // name.
  Clip* clip = findClip(name);
  PropertySet& p = clip->props();
  p.setInt(kOfxImageClipPropConnected, it->second.connected ? 1 : 0);
  const ClipFrames& f = it->second.frames;
  // The mapped and unmapped values are the same, as the host does not retime its inputs.
  p.setDouble(kOfxImageEffectPropFrameRange, {f.firstFrame, f.lastFrame});
  p.setDouble(kOfxImageEffectPropUnmappedFrameRange, {f.firstFrame, f.lastFrame});
  p.setDouble(kOfxImageEffectPropFrameRate, f.frameRate);
  p.setDouble(kOfxImageEffectPropUnmappedFrameRate, f.frameRate);
  p.setString(kOfxImageEffectPropPreMultiplication, f.premultiplication);
  // Preferences come before the change report, so the plug-in sees the clip's final format when it
  // is told of the new connection.
  updateClipPreferences();
  sendInstanceChanged(kOfxTypeClip, name, kOfxChangeUserEdited, time_);
}

// Settles the components and depth of each clip in three steps: the host works out a proposal, the
// plug-in may alter it in the preferences action, and the answer is applied as far as both sides
// support it. It throws if the two share no depth or if the action fails.
void Instance::updateClipPreferences() {
  const HostOptions& opts = host().options();
  // Depths that both sides support, best first. The front one is the default for the clips, and
  // the whole list is used later to check the plug-in's answer.
  std::vector<std::string> depths;
  const std::vector<std::string> pluginDepths = props().getStrings(kOfxImageEffectPropSupportedPixelDepths);
  for (const char* d : kDepthPreference)
    if (contains(pluginDepths, d) && contains(opts.supportedPixelDepths, d)) depths.push_back(d);
  if (depths.empty()) throw HostError(plugin()->identifier() + " supports no pixel depth this host offers");
  const std::string depth = depths.front();

  // Tries the wanted layout, then RGBA, then the first of the clip's own layouts that the host
  // also supports. If none fits, the answer is None.
  auto chooseComponents = [&](const Clip& clip, const std::string& wanted) {
    const std::vector<std::string> supported = clip.props().getStrings(kOfxImageEffectPropSupportedComponents);
    for (const std::string& c : {wanted, std::string(kOfxImageComponentRGBA)})
      if (contains(supported, c) && contains(opts.supportedComponents, c)) return c;
    for (const std::string& c : supported)
      if (contains(opts.supportedComponents, c)) return c;
    return std::string(kOfxImageComponentNone);
  };

  std::map<std::string, std::string> components;
  // These stand when the effect has no clip with the standard source name, as in a generator.
  std::string sourceComponents = kOfxImageComponentRGBA;
  std::string premult = kOfxImagePreMultiplied;
  for (const auto& clip : clips()) {
    if (clip->name() == kOfxImageEffectOutputClipName) continue;
    components[clip->name()] = chooseComponents(*clip, kOfxImageComponentRGBA);
    if (clip->name() == kOfxImageEffectSimpleSourceClipName) {
      sourceComponents = components[clip->name()];
      premult = clip->props().getString(kOfxImageEffectPropPreMultiplication);
    }
  }
  // Done after the loop because Output follows the source clip's layout, which must be known
  // first. A source limited to RGB makes Output prefer RGB too.
  if (Clip* out = findClip(kOfxImageEffectOutputClipName))
    components[out->name()] = chooseComponents(*out, sourceComponents);

  // Filled with the host's proposal before the call, so a plug-in that replies default, or changes
  // one entry, leaves usable values in the rest.
  PropertySet outArgs;
  for (const auto& clip : clips()) {
    outArgs.addString(kComponentsPrefix + clip->name(), {components[clip->name()]});
    outArgs.addString(kDepthPrefix + clip->name(), {depth});
    outArgs.addDouble(kParPrefix + clip->name(), {settings_.project.pixelAspect});
  }
  outArgs.addDouble(kOfxImageEffectPropFrameRate, {settings_.project.frameRate});
  outArgs.addDouble(kOfxImagePropPixelAspectRatio, {settings_.project.pixelAspect});
  outArgs.addString(kOfxImageClipPropFieldOrder, {kOfxImageFieldNone});
  outArgs.addString(kOfxImageEffectPropPreMultiplication, {premult});
  outArgs.addInt(kOfxImageClipPropContinuousSamples, {0});
  outArgs.addInt(kOfxImageEffectFrameVarying, {0});
  requireAction(kOfxImageEffectActionGetClipPreferences,
                callAction(kOfxImageEffectActionGetClipPreferences, nullptr, &outArgs));

  // Apply what the plug-in asked for where the host can do it.
  const std::string outDepth = outArgs.getString(kDepthPrefix + std::string(kOfxImageEffectOutputClipName));
  for (const auto& clip : clips()) {
    PropertySet& p = clip->props();
    std::string c = outArgs.getString(kComponentsPrefix + clip->name());
    std::string d = outArgs.getString(kDepthPrefix + clip->name());
    // A layout the host or this clip does not support is replaced by the host's own proposal,
    // without an error.
    if (!contains(opts.supportedComponents, c) ||
        !contains(p.getStrings(kOfxImageEffectPropSupportedComponents), c))
      c = components[clip->name()];
    if (!contains(depths, d)) d = depth;
    // When the host does not allow depths to differ between clips, they all take the depth asked
    // for Output, or the default if that one is not shared.
    if (!opts.supportsMultipleClipDepths) d = contains(depths, outDepth) ? outDepth : depth;
    p.setString(kOfxImageEffectPropComponents, c);
    p.setString(kOfxImageEffectPropPixelDepth, d);
    const auto in = inputs_.find(clip->name());
    const bool connected = in != inputs_.end() && in->second.connected;
    p.setString(kOfxImageClipPropUnmappedComponents, connected ? kOfxImageComponentRGBA : c);
    p.setString(kOfxImageClipPropUnmappedPixelDepth, connected ? kOfxBitDepthFloat : d);
    // The plug-in's premultiplication answer describes its result, so the inputs keep what
    // connectClip gave them.
    if (clip->name() == kOfxImageEffectOutputClipName)
      p.setString(kOfxImageEffectPropPreMultiplication, outArgs.getString(kOfxImageEffectPropPreMultiplication));
  }
}

// Returns an input frame at the current render scale and in the clip's chosen format, from the
// cache when the same clip and time were asked for before. Null means the clip is not connected or
// has no frame at that time.
std::shared_ptr<PixelBuffer> Instance::preparedFrame(Clip& clip, double time) {
  const auto key = std::make_pair(clip.name(), time);
  {
    std::lock_guard<std::mutex> lock(imageMutex_);
    auto it = prepared_.find(key);
    if (it != prepared_.end()) return it->second;
  }
  const auto in = inputs_.find(clip.name());
  if (in == inputs_.end() || !in->second.connected) return nullptr;
  // The lock is not held while the frame is fetched and converted, so threads asking for other
  // frames need not wait.
  std::shared_ptr<const PixelBuffer> frame = in->second.frames.frameAt(time);
  if (!frame) return nullptr;
  std::shared_ptr<const PixelBuffer> scaled = frame;
  // Scaling happens in the source's own format, before the conversion, so the format change is
  // applied to fewer pixels when shrinking.
  if (scaleX_ != 1.0 || scaleY_ != 1.0) scaled = scalePixels(*frame, scaleX_, scaleY_);
  auto ready = std::make_shared<PixelBuffer>(scaled->bounds(), clip.props().getString(kOfxImageEffectPropPixelDepth),
                                             clip.props().getString(kOfxImageEffectPropComponents));
  convertPixels(*scaled, *ready);
  std::lock_guard<std::mutex> lock(imageMutex_);
  // Two threads may have prepared the same frame. emplace keeps the first one stored and returns
  // it, so both callers share one buffer.
  return prepared_.emplace(key, ready).first->second;
}

// Returns the source's own buffer without a copy when the scale is full and the format already
// matches the clip's. It is const because the source still shares it. Null means that
// preparedFrame has to be tried, not that the frame is missing.
std::shared_ptr<const PixelBuffer> Instance::frameAsItIs(Clip& clip, double time) {
  if (scaleX_ != 1.0 || scaleY_ != 1.0) return nullptr;
  const auto in = inputs_.find(clip.name());
  if (in == inputs_.end() || !in->second.connected) return nullptr;
  std::shared_ptr<const PixelBuffer> frame = in->second.frames.frameAt(time);
  if (!frame || frame->depth() != clip.props().getString(kOfxImageEffectPropPixelDepth) ||
      frame->components() != clip.props().getString(kOfxImageEffectPropComponents))
    return nullptr;
  return frame;
}

// Wraps the pixels of a clip in an Image with the properties a plug-in expects. The region
// argument is ignored, and the whole frame is offered. The Image stays in images_ until
// releaseImage or the destructor drops it.
OfxStatus Instance::clipGetImage(Clip& clip, double time, const OfxRectD*, OfxPropertySetHandle* image) {
  std::shared_ptr<PixelBuffer> pixels;
  if (clip.name() == kOfxImageEffectOutputClipName) {
    // output_ is set just while the render action runs; at other times it is null and the request
    // fails below.
    pixels = output_;
  } else {
    try {
      pixels = preparedFrame(clip, time);
    } catch (const std::bad_alloc&) {
      // The call comes from the plug-in through a C interface, so exceptions are turned into
      // statuses and must not pass through.
      return kOfxStatErrMemory;
    } catch (...) {
      return kOfxStatFailed;
    }
  }
  if (!pixels) return kOfxStatFailed;

  auto img = std::make_unique<Image>(this, pixels);
  PropertySet& p = img->props();
  const OfxRectI b = pixels->bounds();
  p.addString(kOfxPropType, {kOfxTypeImage});
  p.addString(kOfxImageEffectPropPixelDepth, {pixels->depth()});
  p.addString(kOfxImageEffectPropComponents, {pixels->components()});
  p.addString(kOfxImageEffectPropPreMultiplication, {clip.props().getString(kOfxImageEffectPropPreMultiplication)});
  p.addDouble(kOfxImageEffectPropRenderScale, {scaleX_, scaleY_}, 2);
  p.addDouble(kOfxImagePropPixelAspectRatio, {clip.props().getDouble(kOfxImagePropPixelAspectRatio)});
  void* data = pixels->data();
  if (metalImages_ != nullptr) {
    try {
      // With Metal the data property holds the buffer made for these pixels, not an address in CPU
      // memory.
      data = metalImages_->bufferFor(pixels);
    } catch (const std::bad_alloc&) {
      return kOfxStatErrMemory;
    }
  }
  p.addPointer(kOfxImagePropData);
  p.setPointer(kOfxImagePropData, data);
  p.addInt(kOfxImagePropBounds, {b.x1, b.y1, b.x2, b.y2}, 4);
  p.addInt(kOfxImagePropRegionOfDefinition, {b.x1, b.y1, b.x2, b.y2}, 4);
  p.addInt(kOfxImagePropRowBytes, {static_cast<int>(pixels->rowBytes())});
  p.addString(kOfxImagePropField, {kOfxImageFieldNone});
  p.addString(kOfxImagePropUniqueIdentifier, {clip.name() + "@" + std::to_string(time)});
  *image = img->handle();
  std::lock_guard<std::mutex> lock(imageMutex_);
  // std::move is just a cast, so get() still yields the key before the assignment takes ownership.
  images_[img.get()] = std::move(img);
  return kOfxStatOK;
}

OfxStatus Instance::releaseImage(Image& image) {
  std::lock_guard<std::mutex> lock(imageMutex_);
  auto it = images_.find(&image);
  if (it == images_.end()) return kOfxStatErrBadHandle;
  // Erasing destroys the Image, which removes its handle from the registry. The reference must not
  // be used afterwards.
  images_.erase(it);
  return kOfxStatOK;
}

// Counts the images handed out and not yet released, which a caller can use to spot a plug-in that
// keeps some.
int Instance::liveImageCount() const {
  std::lock_guard<std::mutex> lock(imageMutex_);
  return static_cast<int>(images_.size());
}

OfxStatus Instance::clipGetRegionOfDefinition(Clip& clip, double time, OfxRectD* bounds) {
  if (clip.name() == kOfxImageEffectOutputClipName) {
    *bounds = defaultRegionOfDefinition(time);
    return kOfxStatOK;
  }
  *bounds = OfxRectD{0.0, 0.0, 0.0, 0.0};
  const auto in = inputs_.find(clip.name());
  // An input without a connection or a frame reports an empty region with an OK status, not an
  // error.
  if (in == inputs_.end() || !in->second.connected) return kOfxStatOK;
  std::shared_ptr<const PixelBuffer> frame = in->second.frames.frameAt(time);
  if (!frame) return kOfxStatOK;
  const OfxRectI b = frame->bounds();
  const double par = clip.props().getDouble(kOfxImagePropPixelAspectRatio);
  *bounds = OfxRectD{b.x1 * par, static_cast<double>(b.y1), b.x2 * par, static_cast<double>(b.y2)};
  return kOfxStatOK;
}

// The region used when the plug-in does not give one: the union of the connected inputs that are
// not optional, or the project area if there are none. Output is not in inputs_, so the call below
// cannot lead back here.
OfxRectD Instance::defaultRegionOfDefinition(double time) {
  bool any = false;
  OfxRectD u{0, 0, 0, 0};
  for (const auto& clip : clips()) {
    const auto in = inputs_.find(clip->name());
    if (in == inputs_.end() || !in->second.connected) continue;
    if (clip->props().getInt(kOfxImageClipPropOptional) != 0) continue;
    OfxRectD r;
    clipGetRegionOfDefinition(*clip, time, &r);
    // The first region is taken as it is. A union with the initial zeros would pull the origin
    // into a region lying elsewhere.
    if (!any) {
      u = r;
      any = true;
    } else {
      u = OfxRectD{std::min(u.x1, r.x1), std::min(u.y1, r.y1), std::max(u.x2, r.x2), std::max(u.y2, r.y2)};
    }
  }
  if (any) return u;
  const ProjectSettings& proj = settings_.project;
  return OfxRectD{proj.offsetX, proj.offsetY, proj.offsetX + proj.width, proj.offsetY + proj.height};
}

OfxRectD Instance::regionOfDefinition(double time, double sx, double sy) {
  PropertySet in;
  in.addDouble(kOfxPropTime, {time});
  in.addDouble(kOfxImageEffectPropRenderScale, {sx, sy}, 2);
  const OfxRectD def = defaultRegionOfDefinition(time);
  PropertySet out;
  // The default is offered in the out arguments, so a plug-in can read it and change only what
  // differs.
  out.addDouble(kOfxImageEffectPropRegionOfDefinition, {def.x1, def.y1, def.x2, def.y2}, 4);
  const OfxStatus st = callAction(kOfxImageEffectActionGetRegionOfDefinition, &in, &out);
  requireAction(kOfxImageEffectActionGetRegionOfDefinition, st);
  if (st == kOfxStatReplyDefault) return def;
  const std::vector<double> r = out.getDoubles(kOfxImageEffectPropRegionOfDefinition);
  // Plug-ins may answer with infinite sides, which could not be allocated; these are cut to the
  // project.
  return clipInfiniteSides(OfxRectD{r[0], r[1], r[2], r[3]}, settings_.project);
}

std::map<std::string, std::vector<OfxRangeD>> Instance::framesNeeded(double time) {
  PropertySet in;
  in.addDouble(kOfxPropTime, {time});
  PropertySet out;
  // Each input starts with a single range holding just the requested time, which stands if the
  // plug-in leaves it alone.
  for (const auto& entry : inputs_) out.addDouble(kFrameRangePrefix + entry.first, {time, time}, 0);
  const OfxStatus st = callAction(kOfxImageEffectActionGetFramesNeeded, &in, &out);
  requireAction(kOfxImageEffectActionGetFramesNeeded, st);
  std::map<std::string, std::vector<OfxRangeD>> needed;
  for (const auto& entry : inputs_) {
    const std::vector<double> r = out.getDoubles(kFrameRangePrefix + entry.first);
    std::vector<OfxRangeD>& ranges = needed[entry.first];
    // The numbers come in pairs of first and last, so {1, 3, 7, 9} gives two ranges. An odd number
    // at the end is ignored.
    for (size_t i = 0; i + 1 < r.size(); i += 2) ranges.push_back(OfxRangeD{r[i], r[i + 1]});
  }
  return needed;
}

// Converts a canonical region to pixels at a render scale, rounding outwards so that partly
// covered pixels are included. With scale 0.5 and aspect ratio 2, x2 = 1921 gives 480.25 and so
// 481. A ratio that is not positive counts as 1, and an inverted region becomes empty.
OfxRectI Instance::toPixels(const OfxRectD& r, double sx, double sy) const {
  const double par = settings_.project.pixelAspect > 0.0 ? settings_.project.pixelAspect : 1.0;
  OfxRectI p{clampCoordinate(std::floor(r.x1 * sx / par)), clampCoordinate(std::floor(r.y1 * sy)),
             clampCoordinate(std::ceil(r.x2 * sx / par)), clampCoordinate(std::ceil(r.y2 * sy))};
  if (p.x2 < p.x1) p.x2 = p.x1;
  if (p.y2 < p.y1) p.y2 = p.y1;
  return p;
}

bool Instance::rendersWithMetal() const {
  // The host and the plug-in must both want Metal. The plug-in states it as the string "true", not
  // as a number.
  return host().options().metalRender && props().getString(kPropMetalRenderSupported) == "true";
}

// Builds the arguments of the render action. A null metalQueue means a CPU render; the enabled
// flag follows from it, so the two cannot disagree.
PropertySet Instance::renderArgs(double time, double sx, double sy, const OfxRectI& w, void* metalQueue) const {
  PropertySet in;
  in.addDouble(kOfxPropTime, {time});
  in.addString(kOfxImageEffectPropFieldToRender, {kOfxImageFieldNone});
  in.addInt(kOfxImageEffectPropRenderWindow, {w.x1, w.y1, w.x2, w.y2}, 4);
  in.addDouble(kOfxImageEffectPropRenderScale, {sx, sy}, 2);
  in.addInt(kOfxImageEffectPropSequentialRenderStatus, {0});
  in.addInt(kOfxImageEffectPropInteractiveRenderStatus, {settings_.interactive ? 1 : 0});
  in.addInt(kOfxImageEffectPropRenderQualityDraft, {0});
  // Metal is the one GPU path this host offers.
  in.addInt(kPropOpenGLEnabled, {0});
  in.addInt(kPropMetalEnabled, {metalQueue != nullptr ? 1 : 0});
  in.addPointer(kPropMetalCommandQueue);
  in.setPointer(kPropMetalCommandQueue, metalQueue);
  in.addInt(kPropOpenCLEnabled, {0});
  in.addPointer(kPropOpenCLCommandQueue);
  in.addInt(kPropCudaEnabled, {0});
  in.addPointer(kPropCudaStream);
  return in;
}

IdentityAnswer Instance::isIdentity(double time, double sx, double sy) {
  // Asks about the whole output at this scale, even when the render itself is limited to a smaller
  // window.
  const OfxRectI window = toPixels(regionOfDefinition(time, sx, sy), sx, sy);
  PropertySet in;
  in.addDouble(kOfxPropTime, {time});
  in.addString(kOfxImageEffectPropFieldToRender, {kOfxImageFieldNone});
  in.addInt(kOfxImageEffectPropRenderWindow, {window.x1, window.y1, window.x2, window.y2}, 4);
  in.addDouble(kOfxImageEffectPropRenderScale, {sx, sy}, 2);
  PropertySet out;
  out.addString(kOfxPropName, {""});
  out.addDouble(kOfxPropTime, {time});
  const OfxStatus st = callAction(kOfxImageEffectActionIsIdentity, &in, &out);
  requireAction(kOfxImageEffectActionIsIdentity, st);
  IdentityAnswer a;
  // kOfxStatOK means the output equals the named clip at the returned time. kOfxStatReplyDefault
  // passes requireAction too, but means a real render is needed, so the answer is left as
  // constructed.
  if (st == kOfxStatOK) {
    a.identity = true;
    a.clip = out.getString(kOfxPropName);
    a.time = out.getDouble(kOfxPropTime);
  }
  return a;
}

// Shared by the begin and end actions, so that both describe the sequence in the same terms.
static PropertySet sequenceArgs(double first, double last, double step, double sx, double sy, bool interactive,
                                void* metalQueue) {
  PropertySet in;
  in.addDouble(kOfxImageEffectPropFrameRange, {first, last}, 2);
  in.addDouble(kOfxImageEffectPropFrameStep, {step});
  in.addInt(kOfxPropIsInteractive, {interactive ? 1 : 0});
  in.addDouble(kOfxImageEffectPropRenderScale, {sx, sy}, 2);
  in.addInt(kOfxImageEffectPropSequentialRenderStatus, {0});
  in.addInt(kOfxImageEffectPropInteractiveRenderStatus, {interactive ? 1 : 0});
  in.addInt(kPropOpenGLEnabled, {0});
  in.addInt(kPropMetalEnabled, {metalQueue != nullptr ? 1 : 0});
  in.addPointer(kPropMetalCommandQueue);
  in.setPointer(kPropMetalCommandQueue, metalQueue);
  in.addInt(kPropOpenCLEnabled, {0});
  in.addPointer(kPropOpenCLCommandQueue);
  in.addInt(kPropCudaEnabled, {0});
  in.addPointer(kPropCudaStream);
  return in;
}

// Opens a run of renders and throws if the plug-in refuses. The caller closes it with
// endSequenceRender, passing the same range and scale.
void Instance::beginSequenceRender(double first, double last, double step, double sx, double sy) {
  PropertySet in = sequenceArgs(first, last, step, sx, sy, settings_.interactive,
                                rendersWithMetal() ? host().metalQueue().queue() : nullptr);
  requireAction(kOfxImageEffectActionBeginSequenceRender,
                callAction(kOfxImageEffectActionBeginSequenceRender, &in, nullptr));
}

void Instance::endSequenceRender(double first, double last, double step, double sx, double sy) {
  PropertySet in = sequenceArgs(first, last, step, sx, sy, settings_.interactive,
                                rendersWithMetal() ? host().metalQueue().queue() : nullptr);
  requireAction(kOfxImageEffectActionEndSequenceRender,
                callAction(kOfxImageEffectActionEndSequenceRender, &in, nullptr));
}

// Without a place for a shared frame, render returns a buffer of its own, which the caller may
// modify.
std::shared_ptr<PixelBuffer> Instance::render(const RenderRequest& req) { return render(req, nullptr); }

std::shared_ptr<const PixelBuffer> Instance::renderForReading(const RenderRequest& req) {
  std::shared_ptr<const PixelBuffer> frame;
  std::shared_ptr<PixelBuffer> output = render(req, &frame);
  // Here the result is the input's own frame and render returned null. It is shared with the
  // source, hence the const return type.
  if (frame) return frame;
  return output;
}

std::shared_ptr<PixelBuffer> Instance::render(const RenderRequest& req, std::shared_ptr<const PixelBuffer>* asIs) {
  // Written as !(x > 0) so that NaN is refused as well, which x <= 0 would let through.
  if (!(req.scaleX > 0.0) || !(req.scaleY > 0.0) || req.scaleX > 1.0 || req.scaleY > 1.0)
    throw HostError("render scale must lie in (0, 1], got " + std::to_string(req.scaleX) + " x " +
                    std::to_string(req.scaleY));
  time_ = req.time;
  {
    std::lock_guard<std::mutex> lock(imageMutex_);
    prepared_.clear();  // prepared at another scale
  }
  scaleX_ = req.scaleX;
  scaleY_ = req.scaleY;
  // Puts the members back on each way out, including a throw, so that calls outside a render see
  // full scale and no output. The caller's reference keeps the output buffer itself alive.
  struct ScaleReset {
    Instance* self;
    ~ScaleReset() {
      self->scaleX_ = 1.0;
      self->scaleY_ = 1.0;
      self->output_.reset();
      self->metalImages_ = nullptr;
      std::lock_guard<std::mutex> lock(self->imageMutex_);
      self->prepared_.clear();
    }
  } reset{this};

  const OfxRectI bounds = toPixels(regionOfDefinition(req.time, req.scaleX, req.scaleY), req.scaleX, req.scaleY);
  // Multiplied as doubles because two sides of up to 2^21 would overflow an int. A region of 16384
  // x 16384 is exactly the limit and still passes.
  const double pixels = static_cast<double>(bounds.x2 - bounds.x1) * static_cast<double>(bounds.y2 - bounds.y1);
  if (pixels > kMaxPixels)
    throw HostError(plugin()->identifier() + ": region of definition of " + std::to_string(bounds.x2 - bounds.x1) +
                    " x " + std::to_string(bounds.y2 - bounds.y1) + " pixels is too large to render");
  Clip* outClip = findClip(kOfxImageEffectOutputClipName);
  const std::string depth = outClip->props().getString(kOfxImageEffectPropPixelDepth);
  const std::string components = outClip->props().getString(kOfxImageEffectPropComponents);
  // Nothing to draw, so an empty buffer is returned without asking the plug-in to render.
  if (bounds.x2 <= bounds.x1 || bounds.y2 <= bounds.y1) return std::make_shared<PixelBuffer>(bounds, depth, components);

  const IdentityAnswer identity = isIdentity(req.time, req.scaleX, req.scaleY);
  if (identity.identity) {
    Clip* from = findClip(identity.clip);
    // An identity must point at another clip; Output cannot be its own source.
    if (from == nullptr || from == outClip)
      throw HostError(plugin()->identifier() + ": identity names no input clip ('" + identity.clip + "')");
    // A frame already in the clip's format is copied as it is: one copy, not
    // two; none where the caller only reads and the frame is the output.
    std::shared_ptr<const PixelBuffer> frame = frameAsItIs(*from, identity.time);
    if (asIs && frame && frame->depth() == depth && frame->components() == components) {
      const OfxRectI b = frame->bounds();
      // The frame can stand in for the output only if it covers exactly the same pixels, as the
      // caller relies on the bounds.
      if (b.x1 == bounds.x1 && b.y1 == bounds.y1 && b.x2 == bounds.x2 && b.y2 == bounds.y2) {
        *asIs = frame;
        return nullptr;
      }
    }
    // The frame needs scaling or conversion, or there is none. If this gives null too, the new
    // output stays cleared.
    if (!frame) frame = preparedFrame(*from, identity.time);
    auto output = std::make_shared<PixelBuffer>(bounds, depth, components);
    if (frame) convertPixels(*frame, *output);
    return output;
  }
  auto output = std::make_shared<PixelBuffer>(bounds, depth, components);

  OfxRectI window = bounds;
  // Effects that cannot render tiles get the full bounds, whatever window was requested.
  if (req.hasWindow && props().getInt(kOfxImageEffectPropSupportsTiles) != 0) {
    window = OfxRectI{std::max(bounds.x1, req.window.x1), std::max(bounds.y1, req.window.y1),
                      std::min(bounds.x2, req.window.x2), std::min(bounds.y2, req.window.y2)};
    // A window beside the output would come out inverted. With bounds 0 to 100 and a request of
    // 200 to 300, x1 is 200 and x2 is 100, so x2 is raised to 200 and the window is empty.
    if (window.x2 < window.x1) window.x2 = window.x1;
    if (window.y2 < window.y1) window.y2 = window.y1;
  }
  const bool metal = rendersWithMetal();
  // Only an explicit "false" stops a CPU render; other values let it go ahead.
  if (!metal && props().getString(kPropCPURenderSupported) == "false")
    throw HostError(plugin()->identifier() + " renders only on a GPU, and this host renders on the CPU");
  std::unique_ptr<MetalImages> gpuImages;
  if (metal) gpuImages = std::make_unique<MetalImages>(host().metalQueue());
  // These must be set before the action: clipGetImage hands out output_ and uses metalImages_ when
  // the plug-in calls back. metalImages_ only borrows the object that gpuImages owns.
  output_ = output;
  renderTime_ = req.time;
  metalImages_ = gpuImages.get();
  PropertySet in = renderArgs(req.time, req.scaleX, req.scaleY, window,
                              metal ? static_cast<void*>(host().metalQueue().queue()) : nullptr);
  const OfxStatus st = callAction(kOfxImageEffectActionRender, &in, nullptr);
  // The effect need not wait for its GPU work; the host does before it
  // reads the output, or lets its buffers go.
  if (gpuImages) gpuImages->finish(*output);
  // Checked after the GPU wait, so pending work has finished even when the render failed.
  // kOfxStatReplyDefault is an error here, as there is no default picture to fall back on.
  if (st != kOfxStatOK)
    throw HostError(plugin()->identifier() + ": render at time " + formatNumber(req.time) + " failed with " +
                    statusName(st));
  return output;
}

}  // namespace host
}  // namespace ostrel
