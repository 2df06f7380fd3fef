#ifndef OFXS_IMAGE_EFFECT_H
#define OFXS_IMAGE_EFFECT_H

// OpenFX Support library: image effects.
//
// Registration: the plug-in defines OFX::Plugin::getPluginIDs, which appends
// its factories (each an OFX::PluginFactoryHelper<T>) to the library's list.
// The library exports OfxGetNumberOfPlugins and OfxGetPlugin, builds one
// OfxPlugin record per factory and dispatches every action it receives to
// the factory, the descriptors and the effect instances below.

#include "ofxsInteract.h"
#include "ofxsParam.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OFX {

class ClipDescriptor;
class ImageEffectDescriptor;
class Image;
class Clip;
class ImageEffect;

namespace Private {
/** @brief The library's dispatch of every action for the plug-in with unique id plugname. */
OfxStatus mainEntryStr(const char* actionRaw, const void* handleRaw,
                       OfxPropertySetHandle inArgsRaw, OfxPropertySetHandle outArgsRaw,
                       const char* plugname);
}  // namespace Private

enum ContextEnum {
  eContextNone,
  eContextGenerator,
  eContextFilter,
  eContextTransition,
  eContextPaint,
  eContextGeneral,
  eContextRetimer,
};

enum BitDepthEnum {
  eBitDepthNone,
  eBitDepthUByte,
  eBitDepthUShort,
  eBitDepthHalf,
  eBitDepthFloat,
  eBitDepthCustom,
};

enum PixelComponentEnum {
  ePixelComponentNone,
  ePixelComponentRGBA,
  ePixelComponentRGB,
  ePixelComponentAlpha,
  ePixelComponentCustom,
};

enum FieldEnum { eFieldNone, eFieldBoth, eFieldLower, eFieldUpper, eFieldSingle, eFieldDoubled };

enum PreMultiplicationEnum { eImageOpaque, eImagePreMultiplied, eImageUnPreMultiplied };

/** @brief Context text ("OfxImageEffectContextFilter") to enum; an unknown text throws std::invalid_argument. */
ContextEnum mapToContextEnum(const std::string& s);
/** @brief Enum to the C API's text; eContextNone throws std::invalid_argument. */
const char* mapContextEnumToStr(ContextEnum context);
/** @brief Bit depth text to enum; an unknown non-empty text gives eBitDepthCustom, "" eBitDepthNone. */
BitDepthEnum mapStrToBitDepthEnum(const std::string& str);
/** @brief Enum to the C API's text; eBitDepthCustom throws std::invalid_argument. */
const char* mapBitDepthEnumToStr(BitDepthEnum bitDepth);
/** @brief Components text to enum; an unknown non-empty text gives ePixelComponentCustom. */
PixelComponentEnum mapStrToPixelComponentEnum(const std::string& str);
/** @brief Enum to the C API's text; ePixelComponentCustom throws std::invalid_argument. */
const char* mapPixelComponentEnumToStr(PixelComponentEnum pixelComponent);
InstanceChangeReason mapToInstanceChangedReason(const std::string& s);

////////////////////////////////////////////////////////////////////////////////
// Registration

/** @brief One effect of the bundle, as the library sees it.
 *
 * The library never deletes a factory through this interface, so the
 * destructor is protected and not virtual; declare the concrete factory
 * final.
 */
class PluginFactory {
 public:
  virtual void load() {}
  virtual void unload() {}
  virtual void describe(OFX::ImageEffectDescriptor& desc) = 0;
  virtual void describeInContext(OFX::ImageEffectDescriptor& desc, ContextEnum context) = 0;
  virtual ImageEffect* createInstance(OfxImageEffectHandle handle, ContextEnum context) = 0;
  virtual const std::string& getID() const = 0;
  virtual const std::string& getUID() const = 0;
  virtual unsigned int getMajorVersion() const = 0;
  virtual unsigned int getMinorVersion() const = 0;
  virtual OfxPluginEntryPoint* getMainEntry() = 0;

 protected:
  PluginFactory() = default;
  ~PluginFactory() = default;
};

namespace Private {
/** @brief The unique id of an effect: identifier + major + minor in decimal, no separators. */
std::string makePluginUID(const std::string& id, unsigned int maj, unsigned int min);

/** @brief Throws std::logic_error when a second factory of one class is made (uid not empty). */
void checkFactoryUIDUnset(const std::string& uid);
}  // namespace Private

/** @brief Holds a factory class's identity and its main entry.
 *
 * The unique id is shared by the whole class FACTORY: it must be empty when
 * the factory is constructed, so at most one factory of a class is ever made
 * in a process (a second one throws std::logic_error).
 */
template <class FACTORY>
class FactoryMainEntryHelper {
 protected:
  const std::string& getHelperID() const { return _id; }
  unsigned int getHelperMajorVersion() const { return _maj; }
  unsigned int getHelperMinorVersion() const { return _min; }
  const std::string& getHelperUID() const { return _uid; }

  FactoryMainEntryHelper(const std::string& id, unsigned int maj, unsigned int min)
      : _id(id), _maj(maj), _min(min) {
    OFX::Private::checkFactoryUIDUnset(_uid);
    _uid = OFX::Private::makePluginUID(id, maj, min);
  }

  static OfxStatus mainEntry(const char* action, const void* handle, OfxPropertySetHandle in,
                             OfxPropertySetHandle out) {
    return OFX::Private::mainEntryStr(action, handle, in, out, _uid.c_str());
  }

  static std::string _uid;
  std::string _id;
  unsigned int _maj;
  unsigned int _min;
};

template <class FACTORY>
std::string FactoryMainEntryHelper<FACTORY>::_uid;

/** @brief Base of a plug-in's factory: derive `class F final : public PluginFactoryHelper<F>`. */
template <class FACTORY>
class PluginFactoryHelper : public FactoryMainEntryHelper<FACTORY>, public PluginFactory {
 public:
  PluginFactoryHelper(const std::string& id, unsigned int maj, unsigned int min)
      : FactoryMainEntryHelper<FACTORY>(id, maj, min) {}
  OfxPluginEntryPoint* getMainEntry() override { return FactoryMainEntryHelper<FACTORY>::mainEntry; }
  const std::string& getID() const override { return FactoryMainEntryHelper<FACTORY>::getHelperID(); }
  const std::string& getUID() const override { return FactoryMainEntryHelper<FACTORY>::getHelperUID(); }
  unsigned int getMajorVersion() const override {
    return FactoryMainEntryHelper<FACTORY>::getHelperMajorVersion();
  }
  unsigned int getMinorVersion() const override {
    return FactoryMainEntryHelper<FACTORY>::getHelperMinorVersion();
  }

 protected:
  ~PluginFactoryHelper() = default;
};

typedef std::vector<PluginFactory*> PluginFactoryArray;

/** @brief The plug-in's side of registration. */
namespace Plugin {
/** @brief Defined by the plug-in: append the bundle's factories to ids. The
 *  library calls it once, on the first call of either exported entry point. */
void getPluginIDs(OFX::PluginFactoryArray& ids);
}  // namespace Plugin

////////////////////////////////////////////////////////////////////////////////
// Host

/** @brief What the host reported about itself on load. */
struct ImageEffectHostDescription {
  std::string hostName;
  std::string hostLabel;
  bool supportsOverlays = false;
  bool supportsCustomInteract = false;
  bool supportsMetalRender = false;
};

/** @brief The host's description; valid after the load action. */
ImageEffectHostDescription* getImageEffectHostDescription();

/** @brief Fetches a suite from the host; a missing suite throws
 *  Exception::Suite(kOfxStatErrMissingHostFeature) unless optional, when it gives null. */
const void* fetchSuite(const char* suiteName, int suiteVersion, bool optional = false);

////////////////////////////////////////////////////////////////////////////////
// Description

/** @brief A clip being described. Owned by its ImageEffectDescriptor. */
class ClipDescriptor {
 protected:
  std::string _clipName;
  PropertySet _clipProps;

  ClipDescriptor(const std::string& name, OfxPropertySetHandle props);
  friend class ImageEffectDescriptor;

 public:
  ClipDescriptor(const ClipDescriptor&) = delete;
  ClipDescriptor& operator=(const ClipDescriptor&) = delete;

  const std::string& getName() const { return _clipName; }
  PropertySet& getPropertySet() { return _clipProps; }

  /** @brief Appends to "OfxImageEffectPropSupportedComponents". */
  void addSupportedComponent(PixelComponentEnum v);
  void addSupportedComponent(const std::string& comp);
  /** @brief "OfxImageEffectPropTemporalClipAccess" */
  void setTemporalClipAccess(bool v);
  /** @brief "OfxImageEffectPropSupportsTiles" */
  void setSupportsTiles(bool v);
  /** @brief "OfxImageClipPropIsMask" */
  void setIsMask(bool v);
};

/** @brief The effect being described: effect-level properties, its clips and
 *  (through ParamSetDescriptor) its parameters. Owned by the library. */
class ImageEffectDescriptor : public ParamSetDescriptor {
 protected:
  OfxImageEffectHandle _effectHandle;
  PropertySet _effectProps;
  std::map<std::string, std::unique_ptr<ClipDescriptor>> _definedClips;
  std::unique_ptr<EffectOverlayDescriptor> _overlayDescriptor;

 public:
  explicit ImageEffectDescriptor(OfxImageEffectHandle handle);
  ~ImageEffectDescriptor() override;

  OfxImageEffectHandle getHandle() const { return _effectHandle; }
  PropertySet& getPropertySet() { return _effectProps; }

  /** @brief "OfxPropLabel" */
  void setLabel(const std::string& label);
  /** @brief "OfxPropLabel", "OfxPropShortLabel", "OfxPropLongLabel" */
  void setLabels(const std::string& label, const std::string& shortLabel,
                 const std::string& longLabel);
  /** @brief "OfxImageEffectPluginPropGrouping" */
  void setPluginGrouping(const std::string& group);
  /** @brief "OfxPropPluginDescription" */
  void setPluginDescription(const std::string& description);
  /** @brief Appends to "OfxImageEffectPropSupportedContexts". */
  void addSupportedContext(ContextEnum v);
  /** @brief Appends to "OfxImageEffectPropSupportedPixelDepths". */
  void addSupportedBitDepth(BitDepthEnum v);
  /** @brief "OfxImageEffectPluginPropSingleInstance" */
  void setSingleInstance(bool v);
  /** @brief "OfxImageEffectPluginPropHostFrameThreading" */
  void setHostFrameThreading(bool v);
  /** @brief "OfxImageEffectPropSupportsMultiResolution" */
  void setSupportsMultiResolution(bool v);
  /** @brief "OfxImageEffectPropSupportsTiles" */
  void setSupportsTiles(bool v);
  /** @brief "OfxImageEffectPropTemporalClipAccess" */
  void setTemporalClipAccess(bool v);
  /** @brief "OfxImageEffectPluginPropFieldRenderTwiceAlways" */
  void setRenderTwiceAlways(bool v);
  /** @brief "OfxImageEffectPropSupportsMultipleClipPARs" */
  void setSupportsMultipleClipPARs(bool v);
  /** @brief "OfxImageEffectPropMetalRenderSupported" = "true" / "false";
   *  a host that does not know the property is left alone. */
  void setSupportsMetalRender(bool v);
  /** @brief "OfxImageEffectPropNoSpatialAwareness" = "true" / "false";
   *  a host that does not know the property is left alone. */
  void setNoSpatialAwareness(bool v);

  /** @brief Defines a clip (describe-in-context only); the descriptor owns it.
   *  Defining a name again returns the clip already defined. */
  ClipDescriptor* defineClip(const std::string& name);

  /** @brief Takes ownership of desc (deleting any earlier one) and, when the
   *  host reported overlay support on load, publishes its main entry in
   *  "OfxImageEffectPluginPropOverlayInteractV2". */
  virtual void setOverlayInteractDescriptor(EffectOverlayDescriptor* desc);
};

////////////////////////////////////////////////////////////////////////////////
// Instances: images and clips

/** @brief An image fetched from a clip. Delete it to release it to the host. */
class ImageBase {
 protected:
  PropertySet _imageProps;
  PixelComponentEnum _pixelComponents;
  int _pixelComponentCount;
  int _rowBytes;
  int _pixelBytes;
  BitDepthEnum _pixelDepth;
  PreMultiplicationEnum _preMultiplication;
  OfxRectI _regionOfDefinition;
  OfxRectI _bounds;
  double _pixelAspectRatio;
  FieldEnum _field;
  std::string _uniqueID;
  OfxPointD _renderScale;

 public:
  explicit ImageBase(OfxPropertySetHandle props);
  ImageBase(const ImageBase&) = delete;
  ImageBase& operator=(const ImageBase&) = delete;
  virtual ~ImageBase();

  PropertySet& getPropertySet() { return _imageProps; }
  BitDepthEnum getPixelDepth() const { return _pixelDepth; }
  PixelComponentEnum getPixelComponents() const { return _pixelComponents; }
  int getPixelComponentCount() const { return _pixelComponentCount; }
  PreMultiplicationEnum getPreMultiplication() const { return _preMultiplication; }
  const OfxPointD& getRenderScale() const { return _renderScale; }
  double getPixelAspectRatio() const { return _pixelAspectRatio; }
  /** @brief Region of definition in pixel coordinates. */
  const OfxRectI& getRegionOfDefinition() const { return _regionOfDefinition; }
  /** @brief Bounds of the pixel data in pixel coordinates: x1 <= x < x2, y1 <= y < y2. */
  const OfxRectI& getBounds() const { return _bounds; }
  /** @brief Bytes from one row to the next; negative for top-down rows. */
  int getRowBytes() const { return _rowBytes; }
  FieldEnum getField() const { return _field; }
  const std::string& getUniqueIdentifier() const { return _uniqueID; }
};

class Image : public ImageBase {
 protected:
  void* _pixelData;

 public:
  explicit Image(OfxPropertySetHandle props);
  ~Image() override;

  void* getPixelData() { return _pixelData; }
  const void* getPixelData() const { return _pixelData; }

  /** @brief The address of pixel (x, y) in pixel coordinates; null outside
   *  the bounds, without pixel data, or for custom components or depths. */
  void* getPixelAddress(int x, int y);
  const void* getPixelAddress(int x, int y) const;
};

/** @brief A clip of an effect instance. Owned by its ImageEffect. */
class Clip {
 protected:
  std::string _clipName;
  PropertySet _clipProps;
  OfxImageClipHandle _clipHandle;
  ImageEffect* _effect;

  Clip(ImageEffect* effect, const std::string& name, OfxImageClipHandle handle,
       OfxPropertySetHandle props);
  friend class ImageEffect;

 public:
  Clip(const Clip&) = delete;
  Clip& operator=(const Clip&) = delete;

  PropertySet& getPropertySet() { return _clipProps; }
  OfxImageClipHandle getHandle() const { return _clipHandle; }
  const std::string& name() const { return _clipName; }

  /** @brief The pixel depth images will be given as. */
  BitDepthEnum getPixelDepth() const;
  /** @brief The components images will be given as. */
  PixelComponentEnum getPixelComponents() const;
  bool isConnected() const;
  /** @brief "OfxImageEffectPropFrameRange" of the clip. */
  OfxRangeD getFrameRange() const;
  /** @brief The region of definition at t, canonical coordinates. */
  OfxRectD getRegionOfDefinition(double t);

  /** @brief The image at t, or null when the host has none there
   *  (kOfxStatFailed); other failures throw. The caller deletes the image. */
  Image* fetchImage(double t);
};

////////////////////////////////////////////////////////////////////////////////
// Instances: action arguments

struct RenderArguments {
  double time;
  OfxPointD renderScale;
  OfxRectI renderWindow;
  FieldEnum fieldToRender;
  bool isEnabledOpenCLRender;
  bool isEnabledCudaRender;
  bool isEnabledMetalRender;
  void* pOpenCLCmdQ;
  void* pCudaStream;
  void* pMetalCmdQ;
  bool sequentialRenderStatus;
  bool interactiveRenderStatus;
  bool renderQualityDraft;
};

struct IsIdentityArguments {
  double time;
  OfxPointD renderScale;
  OfxRectI renderWindow;
  FieldEnum fieldToRender;
};

struct BeginSequenceRenderArguments {
  OfxRangeD frameRange;
  double frameStep;
  bool isInteractive;
  OfxPointD renderScale;
};

struct EndSequenceRenderArguments {
  bool isInteractive;
  OfxPointD renderScale;
};

struct RegionOfDefinitionArguments {
  double time;
  OfxPointD renderScale;
};

struct RegionsOfInterestArguments {
  double time;
  OfxPointD renderScale;
  OfxRectD regionOfInterest;
};

/** @brief Receives the regions of interest of getRegionsOfInterest. */
class RegionOfInterestSetter {
 public:
  virtual void setRegionOfInterest(const Clip& clip, const OfxRectD& RoI) = 0;

 protected:
  ~RegionOfInterestSetter() = default;
};

struct FramesNeededArguments {
  double time;
};

/** @brief Receives the frames needed of getFramesNeeded: min <= time <= max. */
class FramesNeededSetter {
 public:
  virtual void setFramesNeeded(const Clip& clip, const OfxRangeD& range) = 0;

 protected:
  ~FramesNeededSetter() = default;
};

/** @brief Receives the clip preferences of getClipPreferences. */
class ClipPreferencesSetter {
  PropertySet _outArgs;
  bool _doneSomething;

 public:
  explicit ClipPreferencesSetter(PropertySet outArgs) : _outArgs(outArgs), _doneSomething(false) {}
  bool didSomething() const { return _doneSomething; }
  void setClipComponents(Clip& clip, PixelComponentEnum comps);
  void setClipBitDepth(Clip& clip, BitDepthEnum bitDepth);
  void setOutputPremultiplication(PreMultiplicationEnum v);
};

struct InstanceChangedArgs {
  InstanceChangeReason reason;
  double time;
  OfxPointD renderScale;
};

struct InterpolateCustomArgs {
  double time;
  std::string value1;
  std::string value2;
  double keytime1;
  double keytime2;
  double amount;
};

struct GetOutputColourspaceArguments {
  std::vector<std::string> preferredColourspaces;
};

////////////////////////////////////////////////////////////////////////////////
// Instances: the effect

/** @brief An effect instance; the plug-in derives its instance from this.
 *
 * The library deletes the instance on the destroy-instance action. Every
 * action left at its default here gives the host kOfxStatReplyDefault.
 */
class ImageEffect : public ParamSet {
 private:
  OfxImageEffectHandle _effectHandle;
  PropertySet _effectProps;
  ContextEnum _context;
  std::map<std::string, std::unique_ptr<Clip>> _fetchedClips;

 public:
  explicit ImageEffect(OfxImageEffectHandle handle);
  ~ImageEffect() override;

  PropertySet& getPropertySet() { return _effectProps; }
  OfxImageEffectHandle getHandle() const { return _effectHandle; }
  ContextEnum getContext() const { return _context; }

  /** @brief The clip of that name; the effect owns it. A name the host does
   *  not know throws the host's status. */
  Clip* fetchClip(const std::string& name);

  /** @brief Whether the host wants the current render to stop. */
  bool abort() const;

  virtual void purgeCaches();
  virtual void syncPrivateData();
  virtual void render(const RenderArguments& args) = 0;
  virtual void beginSequenceRender(const BeginSequenceRenderArguments& args);
  virtual void endSequenceRender(const EndSequenceRenderArguments& args);
  /** @brief Return true and fill identityClip and identityTime when the
   *  effect passes a clip through unchanged at the arguments' time. */
  virtual bool isIdentity(const IsIdentityArguments& args, Clip*& identityClip,
                          double& identityTime);
  virtual bool getRegionOfDefinition(const RegionOfDefinitionArguments& args, OfxRectD& rod);
  virtual void getRegionsOfInterest(const RegionsOfInterestArguments& args,
                                    RegionOfInterestSetter& rois);
  virtual void getFramesNeeded(const FramesNeededArguments& args, FramesNeededSetter& frames);
  virtual void getClipPreferences(ClipPreferencesSetter& clipPreferences);
  virtual void beginEdit();
  virtual void endEdit();
  virtual void beginChanged(InstanceChangeReason reason);
  virtual void changedParam(const InstanceChangedArgs& args, const std::string& paramName);
  virtual void changedClip(const InstanceChangedArgs& args, const std::string& clipName);
  virtual void endChanged(InstanceChangeReason reason);
  virtual std::string interpolateCustomParam(const InterpolateCustomArgs& args,
                                             const std::string& paramName);
  virtual bool getTimeDomain(OfxRangeD& range);
  /** @brief Return the output's colourspace, or "" to leave it to the host. */
  virtual std::string getOutputColourspace(const GetOutputColourspaceArguments& args);
};

}  // namespace OFX

#endif  // OFXS_IMAGE_EFFECT_H
