// Effect instances, their clips and the images fetched from them.

#include "ofxsImageEffect.h"

#include "ofxsLibrary.h"

#include <cstdint>

namespace OFX {

namespace {

// Wraps the host's handles for a running effect: its clips, the images fetched from them and the
// preferences it sets on them. An effect looks a clip up by name and keeps it for its own
// lifetime, and the clip then asks the host for an image at a given time. An image copies its
// layout out of the host's property set once, when built, and computes pixel addresses from that
// copy. Images belong to the caller and hand their handle back to the host when destroyed. The
// effect's action handlers are defaults that do nothing or decline, for a derived class to
// override.
int componentCount(PixelComponentEnum c) {
  switch (c) {
    case ePixelComponentRGBA: return 4;
    case ePixelComponentRGB: return 3;
    case ePixelComponentAlpha: return 1;
    default: return 0;
  }
}

// Gives 0 for no depth or a custom one. That makes the pixel size 0, and getPixelAddress then
// refuses to compute an address.
int bytesPerComponent(BitDepthEnum d) {
  switch (d) {
    case eBitDepthUByte: return 1;
    case eBitDepthUShort:
    case eBitDepthHalf: return 2;
    case eBitDepthFloat: return 4;
    default: return 0;
  }
}

// A missing or unrecognised text becomes eFieldNone rather than an error.
FieldEnum mapStrToFieldEnum(const std::string& s) {
  if (s == kOfxImageFieldBoth) return eFieldBoth;
  if (s == kOfxImageFieldLower) return eFieldLower;
  if (s == kOfxImageFieldUpper) return eFieldUpper;
  if (s == kOfxImageFieldSingle) return eFieldSingle;
  if (s == kOfxImageFieldDoubled) return eFieldDoubled;
  return eFieldNone;
}

// Anything but the two known texts, including a property the host lacks, counts as opaque.
PreMultiplicationEnum mapStrToPreMultiplication(const std::string& s) {
  if (s == kOfxImagePreMultiplied) return eImagePreMultiplied;
  if (s == kOfxImageUnPreMultiplied) return eImageUnPreMultiplied;
  return eImageOpaque;
}

const char* mapPreMultiplicationToStr(PreMultiplicationEnum v) {
  switch (v) {
    case eImagePreMultiplied: return kOfxImagePreMultiplied;
    case eImageUnPreMultiplied: return kOfxImageUnPreMultiplied;
    case eImageOpaque: break;
  }
  return kOfxImageOpaque;
}

// The property holds four ints in the order x1, y1, x2, y2. With throwOnFailure false the caller
// should have checked the dimension first, as the region of definition does.
OfxRectI getRectI(const PropertySet& props, const char* property, bool throwOnFailure) {
  OfxRectI r;
  r.x1 = props.propGetInt(property, 0, throwOnFailure);
  r.y1 = props.propGetInt(property, 1, throwOnFailure);
  r.x2 = props.propGetInt(property, 2, throwOnFailure);
  r.y2 = props.propGetInt(property, 3, throwOnFailure);
  return r;
}

// An optional double of up to two dimensions, with a fallback for hosts without it.
OfxPointD getOptionalPoint(const PropertySet& props, const char* property, double fallback) {
  // Both values must be present. With one or none, the fallback is used for x and y alike, so a
  // half-read point never results.
  if (props.propGetDimension(property, false) < 2) return OfxPointD{fallback, fallback};
  return OfxPointD{props.propGetDouble(property, 0, false), props.propGetDouble(property, 1, false)};
}

}  // namespace

////////////////////////////////////////////////////////////////////////////////
// Images

ImageBase::ImageBase(OfxPropertySetHandle props)
    : _imageProps(props),
      _pixelComponents(ePixelComponentNone),
      _pixelComponentCount(0),
      _rowBytes(0),
      _pixelBytes(0),
      _pixelDepth(eBitDepthNone),
      _preMultiplication(eImageOpaque),
      _regionOfDefinition{0, 0, 0, 0},
      _bounds{0, 0, 0, 0},
      _pixelAspectRatio(1.0),
      _field(eFieldNone),
      _renderScale{1.0, 1.0} {
  // Depth, components, row bytes and bounds are read with the default failure handling, since no
  // pixel can be located without them. The later properties have fallbacks.
  _pixelDepth = mapStrToBitDepthEnum(_imageProps.propGetString(kOfxImageEffectPropPixelDepth));
  _pixelComponents =
      mapStrToPixelComponentEnum(_imageProps.propGetString(kOfxImageEffectPropComponents));
  _pixelComponentCount = componentCount(_pixelComponents);
  // Float RGBA gives 4 * 4 = 16 bytes and 16-bit RGB gives 3 * 2 = 6. Custom components or a
  // custom depth give 0.
  _pixelBytes = _pixelComponentCount * bytesPerComponent(_pixelDepth);
  // Kept signed and taken as the host gives it: it may exceed width times pixel size when rows are
  // padded.
  _rowBytes = _imageProps.propGetInt(kOfxImagePropRowBytes);
  _bounds = getRectI(_imageProps, kOfxImagePropBounds, true);
  // A host that does not pass all four values gets the bounds as the region of definition, so
  // _bounds has to be set before this.
  if (_imageProps.propGetDimension(kOfxImagePropRegionOfDefinition, false) == 4)
    _regionOfDefinition = getRectI(_imageProps, kOfxImagePropRegionOfDefinition, false);
  else
    _regionOfDefinition = _bounds;
  // Otherwise the ratio keeps the 1.0 from the initialiser list, meaning square pixels.
  if (_imageProps.propGetDimension(kOfxImagePropPixelAspectRatio, false) > 0)
    _pixelAspectRatio = _imageProps.propGetDouble(kOfxImagePropPixelAspectRatio, false);
  _field = mapStrToFieldEnum(_imageProps.propGetString(kOfxImagePropField, false));
  _uniqueID = _imageProps.propGetString(kOfxImagePropUniqueIdentifier, false);
  _renderScale = getOptionalPoint(_imageProps, kOfxImageEffectPropRenderScale, 1.0);
  _preMultiplication = mapStrToPreMultiplication(
      _imageProps.propGetString(kOfxImageEffectPropPreMultiplication, false));
}

ImageBase::~ImageBase() = default;

Image::Image(OfxPropertySetHandle props) : ImageBase(props), _pixelData(nullptr) {
  _pixelData = _imageProps.propGetPointer(kOfxImagePropData);
}

Image::~Image() {
  // Tests the raw pointer instead of calling effectSuite(), which throws when the suite is gone;
  // an exception leaving a destructor would end the program. After the last unload nothing is
  // released here.
  if (Private::gEffectSuite) Private::gEffectSuite->clipReleaseImage(_imageProps.propSetHandle());
}

// Shares the const overload's checks and arithmetic. The cast back only restores the access this
// non-const object already had.
void* Image::getPixelAddress(int x, int y) {
  return const_cast<void*>(static_cast<const Image*>(this)->getPixelAddress(x, y));
}

// Returns null instead of an address for missing data, an unknown pixel size or a point outside
// the bounds, so callers must test the result.
const void* Image::getPixelAddress(int x, int y) const {
  if (!_pixelData || _pixelBytes == 0) return nullptr;
  // The bounds are half-open: with x1 = 0 and x2 = 1920, x = 1919 is the last valid column and
  // 1920 gives null.
  if (x < _bounds.x1 || x >= _bounds.x2 || y < _bounds.y1 || y >= _bounds.y2) return nullptr;
  // 64-bit offsets: rows times row bytes overflows an int for large images.
  const std::int64_t offset =
      (static_cast<std::int64_t>(y) - _bounds.y1) * _rowBytes +
      (static_cast<std::int64_t>(x) - _bounds.x1) * _pixelBytes;
  // Coordinates are relative to the bounds, not to zero. With x1 = 10, y1 = 20, 8000 row bytes and
  // 16 pixel bytes, pixel (12, 23) lies at 3 * 8000 + 2 * 16 = 24032.
  return static_cast<const char*>(_pixelData) + offset;
}

////////////////////////////////////////////////////////////////////////////////
// Clips

Clip::Clip(ImageEffect* effect, const std::string& name, OfxImageClipHandle handle,
           OfxPropertySetHandle props)
    : _clipName(name), _clipProps(props), _clipHandle(handle), _effect(effect) {}

// Asked of the property set on each call; the clip stores no copy that could go stale.
BitDepthEnum Clip::getPixelDepth() const {
  return mapStrToBitDepthEnum(_clipProps.propGetString(kOfxImageEffectPropPixelDepth));
}

PixelComponentEnum Clip::getPixelComponents() const {
  return mapStrToPixelComponentEnum(_clipProps.propGetString(kOfxImageEffectPropComponents));
}

bool Clip::isConnected() const { return _clipProps.propGetInt(kOfxImageClipPropConnected) != 0; }

OfxRangeD Clip::getFrameRange() const {
  return OfxRangeD{_clipProps.propGetDouble(kOfxImageEffectPropFrameRange, 0),
                   _clipProps.propGetDouble(kOfxImageEffectPropFrameRange, 1)};
}

OfxRectD Clip::getRegionOfDefinition(double t) {
  OfxRectD rod{0.0, 0.0, 0.0, 0.0};
  throwSuiteStatusException(Private::effectSuite().clipGetRegionOfDefinition(_clipHandle, t, &rod));
  return rod;
}

// The caller owns the returned image and must delete it, which releases the host's handle. Null
// means there is no image at this time, while other failures throw.
Image* Clip::fetchImage(double t) {
  OfxPropertySetHandle imageHandle = nullptr;
  const OfxStatus stat = Private::effectSuite().clipGetImage(_clipHandle, t, nullptr, &imageHandle);
  // Has to come before the general status check, so that a plain failure is reported as no image
  // and not as an exception.
  if (stat == kOfxStatFailed) return nullptr;
  throwSuiteStatusException(stat);
  if (!imageHandle) return nullptr;
  try {
    return new Image(imageHandle);
  } catch (...) {
    // The image never reached its owner, so it is released here.
    Private::effectSuite().clipReleaseImage(imageHandle);
    throw;
  }
}

////////////////////////////////////////////////////////////////////////////////
// Clip preferences

void ClipPreferencesSetter::setClipComponents(Clip& clip, PixelComponentEnum comps) {
  // The property name ends in the clip's name: for a clip called Source it is
  // OfxImageClipPropComponents_Source. Custom components have no standard name and throw here,
  // before anything is written.
  _outArgs.propSetString("OfxImageClipPropComponents_" + clip.name(),
                         mapPixelComponentEnumToStr(comps));
  // Set after the write, so it stays unchanged if the host rejects the value.
  _doneSomething = true;
}

void ClipPreferencesSetter::setClipBitDepth(Clip& clip, BitDepthEnum bitDepth) {
  _outArgs.propSetString("OfxImageClipPropDepth_" + clip.name(), mapBitDepthEnumToStr(bitDepth));
  _doneSomething = true;
}

void ClipPreferencesSetter::setOutputPremultiplication(PreMultiplicationEnum v) {
  _outArgs.propSetString(kOfxImageEffectPropPreMultiplication, mapPreMultiplicationToStr(v));
  _doneSomething = true;
}

////////////////////////////////////////////////////////////////////////////////
// The effect instance

ImageEffect::ImageEffect(OfxImageEffectHandle handle)
    : _effectHandle(handle), _effectProps(Private::fetchEffectProps(handle)), _context(eContextNone) {
  OfxParamSetHandle paramSet = nullptr;
  throwSuiteStatusException(Private::effectSuite().getParamSet(handle, &paramSet));
  setParamSetHandle(paramSet);
  // An unknown context text throws, so no instance is ever built with a context the library cannot
  // name.
  _context = mapToContextEnum(_effectProps.propGetString(kOfxImageEffectPropContext));
}

ImageEffect::~ImageEffect() = default;

// Each name is resolved by the host once and later calls return the same object. The effect owns
// it, so the pointer must not be deleted or kept beyond the effect.
Clip* ImageEffect::fetchClip(const std::string& name) {
  auto it = _fetchedClips.find(name);
  if (it != _fetchedClips.end()) return it->second.get();
  OfxImageClipHandle clipHandle = nullptr;
  OfxPropertySetHandle props = nullptr;
  throwSuiteStatusException(
      Private::effectSuite().clipGetHandle(_effectHandle, name.c_str(), &clipHandle, &props));
  if (!clipHandle || !props) throw Exception::Suite(kOfxStatFailed);
  std::unique_ptr<Clip> clip(new Clip(this, name, clipHandle, props));
  // Taken before the move, which leaves the unique_ptr empty.
  Clip* result = clip.get();
  _fetchedClips.emplace(name, std::move(clip));
  return result;
}

bool ImageEffect::abort() const { return Private::effectSuite().abort(_effectHandle) != 0; }

void ImageEffect::purgeCaches() {}
void ImageEffect::syncPrivateData() {}
void ImageEffect::beginSequenceRender(const BeginSequenceRenderArguments&) {}
void ImageEffect::endSequenceRender(const EndSequenceRenderArguments&) {}
// False means the effect has to render. An override that returns true names the clip and time to
// use through the two references.
bool ImageEffect::isIdentity(const IsIdentityArguments&, Clip*&, double&) { return false; }
// False leaves the rectangle untouched and the choice of region to the host.
bool ImageEffect::getRegionOfDefinition(const RegionOfDefinitionArguments&, OfxRectD&) { return false; }
void ImageEffect::getRegionsOfInterest(const RegionsOfInterestArguments&, RegionOfInterestSetter&) {}
void ImageEffect::getFramesNeeded(const FramesNeededArguments&, FramesNeededSetter&) {}
void ImageEffect::getClipPreferences(ClipPreferencesSetter&) {}
void ImageEffect::beginEdit() {}
void ImageEffect::endEdit() {}
void ImageEffect::beginChanged(InstanceChangeReason) {}
void ImageEffect::changedParam(const InstanceChangedArgs&, const std::string&) {}
void ImageEffect::changedClip(const InstanceChangedArgs&, const std::string&) {}
void ImageEffect::endChanged(InstanceChangeReason) {}
// Without an override there is no blending: the first value holds for the whole interval.
std::string ImageEffect::interpolateCustomParam(const InterpolateCustomArgs& args,
                                                const std::string&) {
  return args.value1;
}
bool ImageEffect::getTimeDomain(OfxRangeD&) { return false; }
std::string ImageEffect::getOutputColourspace(const GetOutputColourspaceArguments&) {
  return std::string();
}

}  // namespace OFX
