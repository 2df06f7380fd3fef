/*
 * Sets up the default properties of effect descriptors and clips, and implements the parts of Clip
 * and Effect that hosts and plug-ins reach through opaque handles. Each object carries a tag that
 * its fromHandle checks before handing back a typed pointer. An Effect owns its clips: defineClip
 * refuses a repeated name, builds the clip with its defaults, stores it through adoptClip and then
 * applies the host's rejected properties. The image calls defined here simply answer with an error
 * status.
 */
#include "ostrel/host/Effect.h"

#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {

const char* const kPropOpenGLRenderSupported = "OfxImageEffectPropOpenGLRenderSupported";
const char* const kPropMetalRenderSupported = "OfxImageEffectPropMetalRenderSupported";
const char* const kPropOpenCLRenderSupported = "OfxImageEffectPropOpenCLRenderSupported";
const char* const kPropCudaRenderSupported = "OfxImageEffectPropCudaRenderSupported";
const char* const kPropCudaStreamSupported = "OfxImageEffectPropCudaStreamSupported";
const char* const kPropCPURenderSupported = "OfxImageEffectPropCPURenderSupported";
const char* const kPropOpenGLEnabled = "OfxImageEffectPropOpenGLEnabled";
const char* const kPropMetalEnabled = "OfxImageEffectPropMetalEnabled";
const char* const kPropOpenCLEnabled = "OfxImageEffectPropOpenCLEnabled";
const char* const kPropCudaEnabled = "OfxImageEffectPropCudaEnabled";
const char* const kPropMetalCommandQueue = "OfxImageEffectPropMetalCommandQueue";
const char* const kPropOpenCLCommandQueue = "OfxImageEffectPropOpenCLCommandQueue";
const char* const kPropCudaStream = "OfxImageEffectPropCudaStream";
const char* const kPropColourManagementStyle = "OfxImageEffectPropColourManagementStyle";

namespace {
// Distinct values let fromHandle turn down a clip handle passed as an effect handle, and the
// reverse.
constexpr unsigned kEffectMagic = 0x45464354u;  // "EFCT"
constexpr unsigned kClipMagic = 0x434c4950u;    // "CLIP"
}  // namespace

// These values stand until something overwrites them. The contexts and pixel depths start without
// a value, whereas the labels start as one empty string.
void declareEffectDescriptorProperties(PropertySet& p, const std::string& bundlePath) {
  p.addString(kOfxPropType, {kOfxTypeImageEffect});
  p.addString(kOfxPluginPropFilePath, {bundlePath});
  p.addString(kOfxPropLabel, {""});
  p.addString(kOfxPropShortLabel, {""});
  p.addString(kOfxPropLongLabel, {""});
  p.addInt(kOfxPropVersion, {}, 0);
  p.addString(kOfxPropVersionLabel, {""});
  p.addString(kOfxPropPluginDescription, {""});
  p.addString(kOfxImageEffectPluginPropGrouping, {""});
  p.addString(kOfxPropIcon, {"", ""}, 2);
  p.addString(kOfxImageEffectPropSupportedContexts, {}, 0);
  p.addString(kOfxImageEffectPropSupportedPixelDepths, {}, 0);
  p.addInt(kOfxImageEffectPluginPropSingleInstance, {0});
  p.addString(kOfxImageEffectPluginRenderThreadSafety, {kOfxImageEffectRenderInstanceSafe});
  p.addInt(kOfxImageEffectPluginPropHostFrameThreading, {0});
  p.addInt(kOfxImageEffectPropSupportsMultiResolution, {1});
  p.addInt(kOfxImageEffectPropSupportsTiles, {1});
  p.addInt(kOfxImageEffectPropTemporalClipAccess, {0});
  p.addInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, {1});
  p.addInt(kOfxImageEffectPropSupportsMultipleClipDepths, {0});
  p.addInt(kOfxImageEffectPropSupportsMultipleClipPARs, {0});
  p.addString(kOfxImageEffectPropClipPreferencesSlaveParam, {}, 0);
  p.addPointer(kOfxImageEffectPluginPropOverlayInteractV1);
  p.addPointer(kOfxImageEffectPluginPropOverlayInteractV2);
  // Render support is held as the strings "true" and "false", unlike the 0 or 1 integers above. An
  // effect starts out as CPU only.
  p.addString(kPropOpenGLRenderSupported, {"false"});
  p.addString(kPropMetalRenderSupported, {"false"});
  p.addString(kPropOpenCLRenderSupported, {"false"});
  p.addString(kPropCudaRenderSupported, {"false"});
  p.addString(kPropCudaStreamSupported, {"false"});
  p.addString(kPropCPURenderSupported, {"true"});
  p.addString(kOfxImageEffectPropNoSpatialAwareness, {"false"});
  p.addString(kPropColourManagementStyle, {"OfxImageEffectColourManagementNone"});
}

void declareClipDescriptorProperties(PropertySet& p, const std::string& name) {
  p.addString(kOfxPropType, {kOfxTypeClip});
  p.addString(kOfxPropName, {name});
  // All the labels start as the clip's name, so a clip that never sets one still has text to show.
  p.addString(kOfxPropLabel, {name});
  p.addString(kOfxPropShortLabel, {name});
  p.addString(kOfxPropLongLabel, {name});
  p.addString(kOfxImageEffectPropSupportedComponents, {}, 0);
  p.addInt(kOfxImageEffectPropTemporalClipAccess, {0});
  p.addInt(kOfxImageClipPropOptional, {0});
  p.addString(kOfxImageClipPropFieldExtraction, {kOfxImageFieldDoubled});
  p.addInt(kOfxImageClipPropIsMask, {0});
  p.addInt(kOfxImageEffectPropSupportsTiles, {1});
}

// ---- Clip -------------------------------------------------------------------

Clip::Clip(Effect* effect, std::string name)
    : magic_(kClipMagic), effect_(effect), name_(std::move(name)) {
  // Uses name_ and not the parameter, whose contents were moved away in the initialiser list.
  declareClipDescriptorProperties(props_, name_);
}

Clip* Clip::fromHandle(OfxImageClipHandle handle) {
  auto* c = reinterpret_cast<Clip*>(handle);
  // The tag is read through the pointer, so the handle must be null or point to readable memory.
  if (c == nullptr || c->magic_ != kClipMagic) return nullptr;
  return c;
}

// ---- Effect -----------------------------------------------------------------

Effect::Effect(Host& host, Plugin* plugin, Role role, std::string context)
    : magic_(kEffectMagic), host_(&host), plugin_(plugin), role_(role), context_(std::move(context)) {}

// The members are destroyed after this body, and by then the tag no longer matches what fromHandle
// expects.
Effect::~Effect() { magic_ = 0; }

Effect* Effect::fromHandle(OfxImageEffectHandle handle) {
  auto* e = reinterpret_cast<Effect*>(handle);
  if (e == nullptr || e->magic_ != kEffectMagic) return nullptr;
  return e;
}

// Ignores its arguments and leaves the output handle unwritten, so a caller must look at the
// status before using it.
OfxStatus Effect::clipGetImage(Clip&, double, const OfxRectD*, OfxPropertySetHandle*) {
  return kOfxStatErrBadHandle;
}

OfxStatus Effect::releaseImage(Image&) { return kOfxStatErrBadHandle; }

// The rectangle is left as it was, as with the image handle above.
OfxStatus Effect::clipGetRegionOfDefinition(Clip&, double, OfxRectD*) { return kOfxStatErrBadHandle; }

// Compares names exactly, including case. The returned pointer is still owned by clips_, and null
// means no such clip.
Clip* Effect::findClip(const std::string& name) const {
  for (const auto& c : clips_)
    if (c->name() == name) return c.get();
  return nullptr;
}

Clip* Effect::defineClip(const std::string& name) {
  // A duplicate leaves the first clip as it is; null tells the caller that nothing was added.
  if (findClip(name) != nullptr) return nullptr;
  Clip* clip = adoptClip(std::make_unique<Clip>(this, name));
  // Comes after construction, when the clip's default properties have already been declared.
  for (const std::string& r : host_->options().rejectedProperties) clip->props().rejectWrites(r);
  return clip;
}

// Takes ownership without checking for a duplicate name or applying rejected properties;
// defineClip does both around this call.
Clip* Effect::adoptClip(std::unique_ptr<Clip> clip) {
  clips_.push_back(std::move(clip));
  // The parameter is empty after the move, so the pointer is read back from the list. Growing the
  // list moves the owners and not the clips, so earlier pointers stay valid.
  return clips_.back().get();
}

}  // namespace host
}  // namespace ostrel
