// The effect and clip descriptors, and the mapping of the C API's texts.

#include "ofxsImageEffect.h"

#include "ofxsLibrary.h"

#include "ofxGPURender.h"

#include <cstring>
#include <stdexcept>

namespace OFX {

// Translates between the C API's texts and the library's enums, and describes an effect and its
// clips to the host. The descriptors keep hardly any state of their own: a setter writes straight
// into the host's property set, and list properties grow by appending. Reading a depth or
// component text accepts unknown names as custom, but writing custom back throws, since no
// standard name exists for it. Clip descriptors are created through the effect descriptor, which
// owns them, as it does the overlay descriptor. Whether an overlay is announced depends on the
// host description, so the load action has to come first.
ContextEnum mapToContextEnum(const std::string& s) {
  if (s == kOfxImageEffectContextGenerator) return eContextGenerator;
  if (s == kOfxImageEffectContextFilter) return eContextFilter;
  if (s == kOfxImageEffectContextTransition) return eContextTransition;
  if (s == kOfxImageEffectContextPaint) return eContextPaint;
  if (s == kOfxImageEffectContextGeneral) return eContextGeneral;
  if (s == kOfxImageEffectContextRetimer) return eContextRetimer;
  throw std::invalid_argument("unknown image effect context: " + s);
}

// The inverse of mapToContextEnum. eContextNone has no text and throws, which stops an unset
// context from reaching the host.
const char* mapContextEnumToStr(ContextEnum context) {
  switch (context) {
    case eContextGenerator: return kOfxImageEffectContextGenerator;
    case eContextFilter: return kOfxImageEffectContextFilter;
    case eContextTransition: return kOfxImageEffectContextTransition;
    case eContextPaint: return kOfxImageEffectContextPaint;
    case eContextGeneral: return kOfxImageEffectContextGeneral;
    case eContextRetimer: return kOfxImageEffectContextRetimer;
    case eContextNone: break;
  }
  throw std::invalid_argument("no image effect context");
}

// An empty text counts as no depth, while an unfamiliar one becomes custom, so callers can tell
// absence from a format they do not handle.
BitDepthEnum mapStrToBitDepthEnum(const std::string& str) {
  if (str.empty() || str == kOfxBitDepthNone) return eBitDepthNone;
  if (str == kOfxBitDepthByte) return eBitDepthUByte;
  if (str == kOfxBitDepthShort) return eBitDepthUShort;
  if (str == kOfxBitDepthHalf) return eBitDepthHalf;
  if (str == kOfxBitDepthFloat) return eBitDepthFloat;
  return eBitDepthCustom;
}

// Custom throws because the original text is not kept in the enum; reading an unknown depth and
// writing it back is therefore impossible through this pair.
const char* mapBitDepthEnumToStr(BitDepthEnum bitDepth) {
  switch (bitDepth) {
    case eBitDepthNone: return kOfxBitDepthNone;
    case eBitDepthUByte: return kOfxBitDepthByte;
    case eBitDepthUShort: return kOfxBitDepthShort;
    case eBitDepthHalf: return kOfxBitDepthHalf;
    case eBitDepthFloat: return kOfxBitDepthFloat;
    case eBitDepthCustom: break;
  }
  throw std::invalid_argument("a custom bit depth has no standard name");
}

// Follows the same rule as the depths: empty is none, unknown is custom.
PixelComponentEnum mapStrToPixelComponentEnum(const std::string& str) {
  if (str.empty() || str == kOfxImageComponentNone) return ePixelComponentNone;
  if (str == kOfxImageComponentRGBA) return ePixelComponentRGBA;
  if (str == kOfxImageComponentRGB) return ePixelComponentRGB;
  if (str == kOfxImageComponentAlpha) return ePixelComponentAlpha;
  return ePixelComponentCustom;
}

const char* mapPixelComponentEnumToStr(PixelComponentEnum pixelComponent) {
  switch (pixelComponent) {
    case ePixelComponentNone: return kOfxImageComponentNone;
    case ePixelComponentRGBA: return kOfxImageComponentRGBA;
    case ePixelComponentRGB: return kOfxImageComponentRGB;
    case ePixelComponentAlpha: return kOfxImageComponentAlpha;
    case ePixelComponentCustom: break;
  }
  throw std::invalid_argument("custom components have no standard name");
}

// Every text other than the two tested counts as a user edit, including an empty or unknown one;
// unlike the context mapping, this never throws on an unexpected value.
InstanceChangeReason mapToInstanceChangedReason(const std::string& s) {
  if (s == kOfxChangePluginEdited) return eChangePluginEdit;
  if (s == kOfxChangeTime) return eChangeTime;
  return eChangeUserEdit;
}

////////////////////////////////////////////////////////////////////////////////

namespace {

// The current dimension is the index of the next free slot: an empty list writes at 0, one with
// two entries at 2. There is no check for duplicates, so a value added twice is listed twice.
void appendString(PropertySet& props, const char* property, const std::string& value) {
  props.propSetString(property, value, props.propGetDimension(property));
}

// Properties of newer versions of the standard: a host that predates them
// does not know them, and that must not fail the description.
void setIfKnown(PropertySet& props, const char* property, bool v) {
  // Only the unknown-property exception is swallowed; any other failure still reaches the caller.
  // The value is a text, not an int, in the same form the host description compares with for
  // Metal.
  try {
    props.propSetString(property, v ? "true" : "false");
  } catch (const Exception::PropertyUnknownToHost&) {
  }
}

}  // namespace

ClipDescriptor::ClipDescriptor(const std::string& name, OfxPropertySetHandle props)
    : _clipName(name), _clipProps(props) {}

// Custom components throw here. Use the string overload for them, which passes any name on
// unchanged.
void ClipDescriptor::addSupportedComponent(PixelComponentEnum v) {
  addSupportedComponent(std::string(mapPixelComponentEnumToStr(v)));
}

void ClipDescriptor::addSupportedComponent(const std::string& comp) {
  appendString(_clipProps, kOfxImageEffectPropSupportedComponents, comp);
}

// Flags are int properties in the C API, so this and the similar setters write 1 or 0.
void ClipDescriptor::setTemporalClipAccess(bool v) {
  _clipProps.propSetInt(kOfxImageEffectPropTemporalClipAccess, v ? 1 : 0);
}

void ClipDescriptor::setSupportsTiles(bool v) {
  _clipProps.propSetInt(kOfxImageEffectPropSupportsTiles, v ? 1 : 0);
}

void ClipDescriptor::setIsMask(bool v) { _clipProps.propSetInt(kOfxImageClipPropIsMask, v ? 1 : 0); }

////////////////////////////////////////////////////////////////////////////////

ImageEffectDescriptor::ImageEffectDescriptor(OfxImageEffectHandle handle)
    : _effectHandle(handle), _effectProps(Private::fetchEffectProps(handle)) {
  OfxParamSetHandle paramSet = nullptr;
  throwSuiteStatusException(Private::effectSuite().getParamSet(handle, &paramSet));
  // The base class needs this handle before any parameter can be defined, so it is set during
  // construction.
  setParamSetHandle(paramSet);
}

ImageEffectDescriptor::~ImageEffectDescriptor() = default;

void ImageEffectDescriptor::setLabel(const std::string& label) {
  _effectProps.propSetString(kOfxPropLabel, label);
}

// Sets all three labels, whereas setLabel changes the main one and leaves the short and long ones
// alone.
void ImageEffectDescriptor::setLabels(const std::string& label, const std::string& shortLabel,
                                      const std::string& longLabel) {
  _effectProps.propSetString(kOfxPropLabel, label);
  _effectProps.propSetString(kOfxPropShortLabel, shortLabel);
  _effectProps.propSetString(kOfxPropLongLabel, longLabel);
}

void ImageEffectDescriptor::setPluginGrouping(const std::string& group) {
  _effectProps.propSetString(kOfxImageEffectPluginPropGrouping, group);
}

void ImageEffectDescriptor::setPluginDescription(const std::string& description) {
  _effectProps.propSetString(kOfxPropPluginDescription, description);
}

// Call once for each context; the calls add up rather than replace one another. eContextNone
// throws before the list is touched.
void ImageEffectDescriptor::addSupportedContext(ContextEnum v) {
  appendString(_effectProps, kOfxImageEffectPropSupportedContexts, mapContextEnumToStr(v));
}

// Accumulates in the same way as the contexts. A custom depth throws, as it has no name to list.
void ImageEffectDescriptor::addSupportedBitDepth(BitDepthEnum v) {
  appendString(_effectProps, kOfxImageEffectPropSupportedPixelDepths, mapBitDepthEnumToStr(v));
}

void ImageEffectDescriptor::setSingleInstance(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPluginPropSingleInstance, v ? 1 : 0);
}

void ImageEffectDescriptor::setHostFrameThreading(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPluginPropHostFrameThreading, v ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsMultiResolution(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPropSupportsMultiResolution, v ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsTiles(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPropSupportsTiles, v ? 1 : 0);
}

void ImageEffectDescriptor::setTemporalClipAccess(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPropTemporalClipAccess, v ? 1 : 0);
}

void ImageEffectDescriptor::setRenderTwiceAlways(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPluginPropFieldRenderTwiceAlways, v ? 1 : 0);
}

void ImageEffectDescriptor::setSupportsMultipleClipPARs(bool v) {
  _effectProps.propSetInt(kOfxImageEffectPropSupportsMultipleClipPARs, v ? 1 : 0);
}

// Goes through setIfKnown, so on a host without this property the call has no effect and the
// description goes on.
void ImageEffectDescriptor::setSupportsMetalRender(bool v) {
  setIfKnown(_effectProps, kOfxImageEffectPropMetalRenderSupported, v);
}

void ImageEffectDescriptor::setNoSpatialAwareness(bool v) {
  setIfKnown(_effectProps, kOfxImageEffectPropNoSpatialAwareness, v);
}

// Defining a name again returns the existing descriptor without calling the host a second time, so
// settings made through either pointer land on the same clip. The effect descriptor keeps
// ownership.
ClipDescriptor* ImageEffectDescriptor::defineClip(const std::string& name) {
  auto it = _definedClips.find(name);
  if (it != _definedClips.end()) return it->second.get();
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(Private::effectSuite().clipDefine(_effectHandle, name.c_str(), &props));
  // Guards against a host that reports success but supplies no property set, which the setters
  // would otherwise be writing to.
  if (!props) throw Exception::Suite(kOfxStatFailed);
  std::unique_ptr<ClipDescriptor> clip(new ClipDescriptor(name, props));
  ClipDescriptor* result = clip.get();
  _definedClips.emplace(name, std::move(clip));
  return result;
}

// Takes ownership of desc in every case, even if the host has no overlays and nothing is
// announced, and destroys a different descriptor held before.
void ImageEffectDescriptor::setOverlayInteractDescriptor(EffectOverlayDescriptor* desc) {
  _overlayDescriptor.reset(desc);
  // The flag comes from gHostDescription, which loadAction fills.
  if (!desc || !getImageEffectHostDescription()->supportsOverlays) return;
  OfxPluginEntryPoint* entry = desc->getMainEntry();
  if (!entry) return;
  // The property holds the entry point as a pointer value.
  void* entryValue = nullptr;
  // The standard does not guarantee a cast between function and data pointers, so the bits are
  // copied instead. The assertion stops the build on a platform where the sizes differ and the
  // copy would be wrong.
  static_assert(sizeof(entry) == sizeof(entryValue), "function and data pointers differ in size");
  std::memcpy(&entryValue, &entry, sizeof(entryValue));
  _effectProps.propSetPointer(kOfxImageEffectPluginPropOverlayInteractV2, entryValue);
}

}  // namespace OFX
