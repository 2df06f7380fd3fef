// The bundle's exported entry points, the plug-in records and the dispatch of
// every action to the factories, descriptors and effect instances.
//
// The entry points live in this file on purpose: every factory's main entry
// refers to mainEntryStr, so linking the library statically always brings
// OfxGetNumberOfPlugins and OfxGetPlugin into the plug-in binary.

#include "ofxsImageEffect.h"

#include "ofxsLibrary.h"

#include "ofxGPURender.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace OFX {

namespace Private {

// Joins the parts with no separator: id "org.sample.blur" with version 2.1 gives
// "org.sample.blur21". The result has the form of the keys in Registry::byUID, which mainEntryStr
// searches with the string it receives.
std::string makePluginUID(const std::string& id, unsigned int maj, unsigned int min) {
  return id + std::to_string(maj) + std::to_string(min);
}

// A non-empty uid means an earlier factory has already filled it in, so the second one is stopped
// by an exception before it can replace the value.
void checkFactoryUIDUnset(const std::string& uid) {
  if (!uid.empty()) throw std::logic_error("a second factory of one plug-in class was made");
}

namespace {

////////////////////////////////////////////////////////////////////////////////
// Registration

struct Registered {
  // Not owned: nothing here deletes the factory, so it must outlive the registry.
  PluginFactory* factory;
  // The host receives the address of this member from OfxGetPlugin, so it must stay in place for
  // as long as the host uses the plug-in.
  OfxPlugin record;
};

// Two views of the same factories: plugins gives the host its numbering through the exported
// functions, while byUID lets mainEntryStr find the factory an action is meant for. The unique_ptr
// keeps each record on the heap, so growing the vector or moving the whole registry moves only
// pointers.
struct Registry {
  std::vector<std::unique_ptr<Registered>> plugins;  // records keep their addresses
  std::map<std::string, PluginFactory*> byUID;
};

// Asks the plug-in code for its factories and fills both views in the order received. Null entries
// are skipped without leaving a gap: the list A, null, B gives A index 0 and B index 1.
Registry buildRegistry() {
  PluginFactoryArray factories;
  OFX::Plugin::getPluginIDs(factories);
  Registry registry;
  for (PluginFactory* factory : factories) {
    if (!factory) continue;
    // emplace leaves an existing key alone and reports false. The exception then discards the
    // whole registry, so one duplicate keeps all the plug-ins of the binary from being offered,
    // and not just the second one.
    if (!registry.byUID.emplace(factory->getUID(), factory).second)
      throw std::logic_error("two plug-ins share one unique id");
    // OfxPlugin{} zeroes the record before the assignments below, so a member they leave out would
    // be null or 0 rather than garbage.
    std::unique_ptr<Registered> entry(new Registered{factory, OfxPlugin{}});
    entry->record.pluginApi = kOfxImageEffectPluginApi;
    entry->record.apiVersion = kOfxImageEffectPluginApiVersion;
    // Only the pointer is stored, so the string behind getID must live, unchanged, as long as the
    // record.
    entry->record.pluginIdentifier = factory->getID().c_str();
    entry->record.pluginVersionMajor = factory->getMajorVersion();
    entry->record.pluginVersionMinor = factory->getMinorVersion();
    entry->record.setHost = &OFX::Private::setHost;
    // The host calls this function directly with its actions; it belongs to the factory, which is
    // how a call can be traced back to one plug-in although the host passes no plug-in name.
    entry->record.mainEntry = factory->getMainEntry();
    registry.plugins.push_back(std::move(entry));
  }
  return registry;
}

// Built on the first call of either entry point. Initialisation of a
// function-local static is safe against concurrent first calls, and one
// that throws is tried again on the next call.
Registry& registry() {
  static Registry r = buildRegistry();
  return r;
}

////////////////////////////////////////////////////////////////////////////////
// Descriptors: one per plug-in and context (eContextNone for describe),
// kept until the plug-in is unloaded, as the host may use what they publish.

std::mutex gDescriptorsLock;
// Outer key: the factory's unique id; inner key: the context. Both levels are read and changed
// only with gDescriptorsLock held.
std::map<std::string, std::map<ContextEnum, std::unique_ptr<ImageEffectDescriptor>>> gDescriptors;

// Takes ownership of desc and replaces the descriptor of an earlier describe for the same plug-in
// and context, if there was one.
void keepDescriptor(const std::string& uid, ContextEnum context,
                    std::unique_ptr<ImageEffectDescriptor> desc) {
  // Declared before the lock on purpose: locals are destroyed in reverse order, so the old
  // descriptor is deleted after the mutex is released and its destructor cannot hold up or
  // re-enter the locked section.
  std::unique_ptr<ImageEffectDescriptor> previous;
  std::lock_guard<std::mutex> lock(gDescriptorsLock);
  previous = std::move(gDescriptors[uid][context]);
  gDescriptors[uid][context] = std::move(desc);
}

// Removes the descriptors of one plug-in and leaves those of the others. A plug-in that was loaded
// but never described has no entry, and the call then does nothing.
void dropDescriptors(const std::string& uid) {
  // Outlives the lock for the same reason as in keepDescriptor: the descriptors are deleted once
  // the mutex is free.
  std::map<ContextEnum, std::unique_ptr<ImageEffectDescriptor>> dropped;
  std::lock_guard<std::mutex> lock(gDescriptorsLock);
  auto it = gDescriptors.find(uid);
  if (it == gDescriptors.end()) return;
  dropped = std::move(it->second);
  gDescriptors.erase(it);
}

////////////////////////////////////////////////////////////////////////////////
// Action arguments

OfxPointD getPointD(const PropertySet& props, const char* property) {
  return OfxPointD{props.propGetDouble(property, 0), props.propGetDouble(property, 1)};
}

// The four integers are read in the order x1, y1, x2, y2, the same order setRectD writes.
OfxRectI getRectI(const PropertySet& props, const char* property) {
  return OfxRectI{props.propGetInt(property, 0), props.propGetInt(property, 1),
                  props.propGetInt(property, 2), props.propGetInt(property, 3)};
}

// The index is the last argument of propSetDouble, after the value. Swapping the two would still
// compile, because int and double convert into each other.
void setRectD(PropertySet& props, const char* property, const OfxRectD& r) {
  props.propSetDouble(property, r.x1, 0);
  props.propSetDouble(property, r.y1, 1);
  props.propSetDouble(property, r.x2, 2);
  props.propSetDouble(property, r.y2, 3);
}

void setRangeD(PropertySet& props, const std::string& property, const OfxRangeD& r) {
  props.propSetDouble(property, r.min, 0);
  props.propSetDouble(property, r.max, 1);
}

// Anything other than the three names below, an empty string included, counts as eFieldNone.
FieldEnum fieldToRender(const PropertySet& inArgs) {
  const std::string field = inArgs.propGetString(kOfxImageEffectPropFieldToRender, false);
  if (field == kOfxImageFieldBoth) return eFieldBoth;
  if (field == kOfxImageFieldLower) return eFieldLower;
  if (field == kOfxImageFieldUpper) return eFieldUpper;
  return eFieldNone;
}

// The GPU flags and queues are OpenFX 1.5 properties: a host without them renders on the CPU.
RenderArguments renderArguments(const PropertySet& inArgs) {
  RenderArguments args;
  args.time = inArgs.propGetDouble(kOfxPropTime);
  args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
  args.renderWindow = getRectI(inArgs, kOfxImageEffectPropRenderWindow);
  args.fieldToRender = fieldToRender(inArgs);
  args.isEnabledOpenCLRender = inArgs.propGetInt(kOfxImageEffectPropOpenCLEnabled, false) != 0;
  args.isEnabledCudaRender = inArgs.propGetInt(kOfxImageEffectPropCudaEnabled, false) != 0;
  args.isEnabledMetalRender = inArgs.propGetInt(kOfxImageEffectPropMetalEnabled, false) != 0;
  // Each queue or stream is read only when its flag is set and is null otherwise, so an effect
  // does not see a pointer for an API the host did not enable for this render.
  args.pOpenCLCmdQ = args.isEnabledOpenCLRender
                         ? inArgs.propGetPointer(kOfxImageEffectPropOpenCLCommandQueue, false)
                         : nullptr;
  args.pCudaStream =
      args.isEnabledCudaRender ? inArgs.propGetPointer(kOfxImageEffectPropCudaStream, false) : nullptr;
  args.pMetalCmdQ = args.isEnabledMetalRender
                        ? inArgs.propGetPointer(kOfxImageEffectPropMetalCommandQueue, false)
                        : nullptr;
  args.sequentialRenderStatus =
      inArgs.propGetInt(kOfxImageEffectPropSequentialRenderStatus, false) != 0;
  args.interactiveRenderStatus =
      inArgs.propGetInt(kOfxImageEffectPropInteractiveRenderStatus, false) != 0;
  args.renderQualityDraft = inArgs.propGetInt(kOfxImageEffectPropRenderQualityDraft, false) != 0;
  return args;
}

// Common to parameter and clip changes; which of the two it was, and the name, are read separately
// in instanceAction.
InstanceChangedArgs instanceChangedArgs(const PropertySet& inArgs) {
  InstanceChangedArgs args;
  args.reason = mapToInstanceChangedReason(inArgs.propGetString(kOfxPropChangeReason));
  args.time = inArgs.propGetDouble(kOfxPropTime);
  args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
  return args;
}

// Handed to the effect during the frames-needed action. Each call writes straight to the host's
// out arguments, and done() later tells instanceAction whether the effect set anything.
class FramesNeededSetterImpl final : public FramesNeededSetter {
  PropertySet _outArgs;
  bool _done = false;

 public:
  explicit FramesNeededSetterImpl(PropertySet outArgs) : _outArgs(outArgs) {}
  bool done() const { return _done; }
  void setFramesNeeded(const Clip& clip, const OfxRangeD& range) override {
    // The property name ends in the clip's name: for a clip called "Source" it is
    // "OfxImageClipPropFrameRange_Source". A second call for the same clip overwrites the first
    // range.
    setRangeD(_outArgs, "OfxImageClipPropFrameRange_" + clip.name(), range);
    _done = true;
  }
};

// The counterpart of FramesNeededSetterImpl for regions: one rectangle per clip, under a property
// name that ends in the clip's name.
class RegionOfInterestSetterImpl final : public RegionOfInterestSetter {
  PropertySet _outArgs;
  bool _done = false;

 public:
  explicit RegionOfInterestSetterImpl(PropertySet outArgs) : _outArgs(outArgs) {}
  bool done() const { return _done; }
  void setRegionOfInterest(const Clip& clip, const OfxRectD& RoI) override {
    const std::string property = "OfxImageClipPropRoI_" + clip.name();
    setRectD(_outArgs, property.c_str(), RoI);
    _done = true;
  }
};

////////////////////////////////////////////////////////////////////////////////
// Dispatch

OfxStatus describe(PluginFactory& factory, OfxImageEffectHandle handle) {
  std::unique_ptr<ImageEffectDescriptor> desc(new ImageEffectDescriptor(handle));
  factory.describe(*desc);
  // Reached only when the factory did not throw. After an exception the new descriptor is deleted,
  // and one kept from an earlier describe stays as it was.
  keepDescriptor(factory.getUID(), eContextNone, std::move(desc));
  return kOfxStatOK;
}

OfxStatus describeInContext(PluginFactory& factory, OfxImageEffectHandle handle,
                            const PropertySet& inArgs) {
  const ContextEnum context = mapToContextEnum(inArgs.propGetString(kOfxImageEffectPropContext));
  std::unique_ptr<ImageEffectDescriptor> desc(new ImageEffectDescriptor(handle));
  factory.describeInContext(*desc, context);
  // Stored beside the eContextNone descriptor of describe, so a plug-in that supports three
  // contexts can end up with four.
  keepDescriptor(factory.getUID(), context, std::move(desc));
  return kOfxStatOK;
}

// The context comes from the properties of the new instance itself, not from the in arguments,
// which is why dispatch does not pass those on.
OfxStatus createInstance(PluginFactory& factory, OfxImageEffectHandle handle) {
  PropertySet props = fetchEffectProps(handle);
  const ContextEnum context = mapToContextEnum(props.propGetString(kOfxImageEffectPropContext));
  std::unique_ptr<ImageEffect> instance(factory.createInstance(handle, context));
  if (!instance) throw Exception::Suite(kOfxStatFailed);
  // From here on the host's handle leads to the object; destroyInstance clears the same property.
  props.propSetPointer(kOfxPropInstanceData, instance.get());
  // Ownership is given up only after the property is set. If propSetPointer throws, the unique_ptr
  // still deletes the instance; releasing first would leak it.
  instance.release();
  return kOfxStatOK;
}

OfxStatus destroyInstance(OfxImageEffectHandle handle) {
  ImageEffect* instance = retrieveImageEffectPointer(handle);
  if (!instance) return kOfxStatErrBadHandle;
  // The pointer is cleared before the object is deleted, so that the handle does not lead to a
  // dead instance while the destructor runs or afterwards.
  fetchEffectProps(handle).propSetPointer(kOfxPropInstanceData, nullptr, false);
  delete instance;
  return kOfxStatOK;
}

// Render succeeds with kOfxStatOK; the other actions whose operation returns
// nothing keep the library's default reply, kOfxStatReplyDefault, and the
// effect can answer them otherwise only by throwing.
OfxStatus instanceAction(ImageEffect& effect, const std::string& action, PropertySet inArgs,
                         PropertySet outArgs) {
  if (action == kOfxImageEffectActionRender) {
    effect.render(renderArguments(inArgs));
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionIsIdentity) {
    IsIdentityArguments args;
    args.time = inArgs.propGetDouble(kOfxPropTime);
    args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
    args.renderWindow = getRectI(inArgs, kOfxImageEffectPropRenderWindow);
    args.fieldToRender = fieldToRender(inArgs);
    Clip* clip = nullptr;
    // Starts as the time of the render, so an effect that only names a clip passes through the
    // frame at that same time.
    double time = args.time;
    if (!effect.isIdentity(args, clip, time)) return kOfxStatReplyDefault;
    // Claiming identity without naming a clip leaves nothing to pass through, so it is reported to
    // the host as a failure.
    if (!clip) throw Exception::Suite(kOfxStatFailed);
    outArgs.propSetString(kOfxPropName, clip->name());
    outArgs.propSetDouble(kOfxPropTime, time);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionGetFramesNeeded) {
    FramesNeededArguments args;
    args.time = inArgs.propGetDouble(kOfxPropTime);
    FramesNeededSetterImpl setter(outArgs);
    effect.getFramesNeeded(args, setter);
    // An effect that sets no range leaves the choice to the host: the default reply tells it to
    // apply its own rule. The regions of interest and clip preferences below work the same way.
    return setter.done() ? kOfxStatOK : kOfxStatReplyDefault;
  }
  if (action == kOfxActionInstanceChanged) {
    const std::string type = inArgs.propGetString(kOfxPropType);
    const std::string name = inArgs.propGetString(kOfxPropName);
    const InstanceChangedArgs args = instanceChangedArgs(inArgs);
    // A type that is neither parameter nor clip reaches no handler and still gets the default
    // reply.
    if (type == kOfxTypeParameter)
      effect.changedParam(args, name);
    else if (type == kOfxTypeClip)
      effect.changedClip(args, name);
    return kOfxStatReplyDefault;
  }
  if (action == kOfxActionBeginInstanceChanged || action == kOfxActionEndInstanceChanged) {
    const InstanceChangeReason reason =
        mapToInstanceChangedReason(inArgs.propGetString(kOfxPropChangeReason));
    if (action == kOfxActionBeginInstanceChanged)
      effect.beginChanged(reason);
    else
      effect.endChanged(reason);
    return kOfxStatReplyDefault;
  }
  if (action == kOfxImageEffectActionGetRegionOfDefinition) {
    RegionOfDefinitionArguments args;
    args.time = inArgs.propGetDouble(kOfxPropTime);
    args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
    OfxRectD rod{0.0, 0.0, 0.0, 0.0};
    // The rectangle is sent only when the effect returns true; otherwise the zeros it was
    // initialised with stay here and the host works out the region itself.
    if (!effect.getRegionOfDefinition(args, rod)) return kOfxStatReplyDefault;
    setRectD(outArgs, kOfxImageEffectPropRegionOfDefinition, rod);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionGetRegionsOfInterest) {
    RegionsOfInterestArguments args;
    args.time = inArgs.propGetDouble(kOfxPropTime);
    args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
    args.regionOfInterest = OfxRectD{inArgs.propGetDouble(kOfxImageEffectPropRegionOfInterest, 0),
                                     inArgs.propGetDouble(kOfxImageEffectPropRegionOfInterest, 1),
                                     inArgs.propGetDouble(kOfxImageEffectPropRegionOfInterest, 2),
                                     inArgs.propGetDouble(kOfxImageEffectPropRegionOfInterest, 3)};
    // Writes go to the out arguments at once, so regions set before an exception have already
    // reached the host's property set when the failure status is returned.
    RegionOfInterestSetterImpl setter(outArgs);
    effect.getRegionsOfInterest(args, setter);
    return setter.done() ? kOfxStatOK : kOfxStatReplyDefault;
  }
  if (action == kOfxImageEffectActionGetClipPreferences) {
    ClipPreferencesSetter setter(outArgs);
    effect.getClipPreferences(setter);
    return setter.didSomething() ? kOfxStatOK : kOfxStatReplyDefault;
  }
  if (action == kOfxImageEffectActionGetTimeDomain) {
    OfxRangeD range{0.0, 0.0};
    // As with the region of definition, false means the effect has no answer of its own and the
    // zero range is not sent.
    if (!effect.getTimeDomain(range)) return kOfxStatReplyDefault;
    setRangeD(outArgs, kOfxImageEffectPropFrameRange, range);
    return kOfxStatOK;
  }
  if (action == kOfxImageEffectActionBeginSequenceRender) {
    BeginSequenceRenderArguments args;
    args.frameRange = OfxRangeD{inArgs.propGetDouble(kOfxImageEffectPropFrameRange, 0),
                                inArgs.propGetDouble(kOfxImageEffectPropFrameRange, 1)};
    args.frameStep = inArgs.propGetDouble(kOfxImageEffectPropFrameStep, false);
    args.isInteractive = inArgs.propGetInt(kOfxPropIsInteractive, false) != 0;
    args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
    effect.beginSequenceRender(args);
    return kOfxStatReplyDefault;
  }
  if (action == kOfxImageEffectActionEndSequenceRender) {
    EndSequenceRenderArguments args;
    args.isInteractive = inArgs.propGetInt(kOfxPropIsInteractive, false) != 0;
    args.renderScale = getPointD(inArgs, kOfxImageEffectPropRenderScale);
    effect.endSequenceRender(args);
    return kOfxStatReplyDefault;
  }
  if (action == kOfxActionPurgeCaches) {
    effect.purgeCaches();
    return kOfxStatReplyDefault;
  }
  if (action == kOfxActionSyncPrivateData) {
    effect.syncPrivateData();
    return kOfxStatReplyDefault;
  }
  if (action == kOfxActionBeginInstanceEdit) {
    effect.beginEdit();
    return kOfxStatReplyDefault;
  }
  if (action == kOfxActionEndInstanceEdit) {
    effect.endEdit();
    return kOfxStatReplyDefault;
  }
  // An action not listed above is not an error: the default reply lets the host carry on as if the
  // effect had not handled it.
  return kOfxStatReplyDefault;
}

// Sorts the actions by what they need. Load and unload use only the factory, the describe actions
// and instance creation use the raw handle, and everything after them needs an existing effect
// instance.
OfxStatus dispatch(PluginFactory& factory, const std::string& action, const void* handleRaw,
                   OfxPropertySetHandle inArgsRaw, OfxPropertySetHandle outArgsRaw) {
  OfxImageEffectHandle handle = static_cast<OfxImageEffectHandle>(const_cast<void*>(handleRaw));
  if (action == kOfxActionLoad) {
    // Comes before factory.load() because the suites are fetched here; without them, a load that
    // calls into the host would throw.
    loadAction();
    try {
      factory.load();
    } catch (...) {
      unloadAction();  // the host sends no unload after a failed load
      throw;
    }
    return kOfxStatOK;
  }
  if (action == kOfxActionUnload) {
    // The library's part of unloading is done even when the factory's fails.
    struct Finally {
      PluginFactory& factory;
      // Runs as dispatch is left, after factory.unload() has returned or thrown. Descriptors go
      // first, while the suites are still there, because unloadAction may be the one that gives
      // them up.
      ~Finally() {
        dropDescriptors(factory.getUID());
        unloadAction();
      }
    } finally{factory};
    factory.unload();
    return kOfxStatOK;
  }
  if (action == kOfxActionDescribe) return describe(factory, handle);
  if (action == kOfxImageEffectActionDescribeInContext)
    return describeInContext(factory, handle, PropertySet(inArgsRaw));
  if (action == kOfxActionCreateInstance) return createInstance(factory, handle);
  if (action == kOfxActionDestroyInstance) return destroyInstance(handle);

  // The remaining actions make sense only for an instance made by createInstance, so a handle
  // without one is answered with a bad-handle status.
  ImageEffect* effect = retrieveImageEffectPointer(handle);
  if (!effect) return kOfxStatErrBadHandle;
  return instanceAction(*effect, action, PropertySet(inArgsRaw), PropertySet(outArgsRaw));
}

}  // namespace

// The common path of all the factories' entry points. The plugname argument must equal the
// factory's getUID(), the key in byUID, and not just its identifier. No exception may travel on
// into the host, so whatever is thrown below, even while the registry is being built, becomes a
// status.
OfxStatus mainEntryStr(const char* actionRaw, const void* handleRaw, OfxPropertySetHandle inArgsRaw,
                       OfxPropertySetHandle outArgsRaw, const char* plugname) {
  try {
    if (!actionRaw || !plugname) return kOfxStatErrBadHandle;
    Registry& r = registry();
    auto it = r.byUID.find(plugname);
    if (it == r.byUID.end()) return kOfxStatErrBadHandle;
    return dispatch(*it->second, actionRaw, handleRaw, inArgsRaw, outArgsRaw);
  } catch (...) {
    return currentExceptionStatus();
  }
}

}  // namespace Private
}  // namespace OFX

extern "C" {

// A registry that cannot be built is reported as zero plug-ins, since the host's C interface has
// no way to receive an exception.
OfxExport int OfxGetNumberOfPlugins(void) {
  try {
    return static_cast<int>(OFX::Private::registry().plugins.size());
  } catch (...) {
    return 0;
  }
}

// Valid indices run from 0 to one less than OfxGetNumberOfPlugins: with two plug-ins 0 and 1 give
// a record, while -1 and 2 give null. The record belongs to the registry, so the caller must not
// free it.
OfxExport OfxPlugin* OfxGetPlugin(int nth) {
  try {
    auto& plugins = OFX::Private::registry().plugins;
    if (nth < 0 || static_cast<std::size_t>(nth) >= plugins.size()) return nullptr;
    return &plugins[static_cast<std::size_t>(nth)]->record;
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
