// The objects behind an OfxImageEffectHandle and an OfxImageClipHandle: the
// effect descriptor (describe), one descriptor per context
// (describe-in-context), and effect instances (Instance.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofxImageEffect.h"
#include "ostrel/host/Param.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {

class Effect;
class Image;
class Instance;
class Host;
class Plugin;

class Clip {
 public:
  Clip(Effect* effect, std::string name);
  const std::string& name() const { return name_; }
  Effect* effect() const { return effect_; }
  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }

  OfxImageClipHandle handle() { return reinterpret_cast<OfxImageClipHandle>(this); }
  static Clip* fromHandle(OfxImageClipHandle handle);

 private:
  unsigned magic_;
  Effect* effect_;
  std::string name_;
  PropertySet props_;
};

class Effect {
 public:
  enum class Role { Descriptor, ContextDescriptor, Instance };

  Effect(Host& host, Plugin* plugin, Role role, std::string context);
  virtual ~Effect();
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  Role role() const { return role_; }
  const std::string& context() const { return context_; }
  Host& host() const { return *host_; }
  Plugin* plugin() const { return plugin_; }
  PropertySet& props() { return props_; }
  const PropertySet& props() const { return props_; }
  ParamSet& params() { return params_; }
  const ParamSet& params() const { return params_; }

  // Clips in definition order.
  const std::vector<std::unique_ptr<Clip>>& clips() const { return clips_; }
  Clip* findClip(const std::string& name) const;
  // Null when the name is taken.
  Clip* defineClip(const std::string& name);

  virtual Instance* asInstance() { return nullptr; }

  // Instance services of the image effect suite; a descriptor answers
  // kOfxStatErrBadHandle (they are instance-only calls).
  virtual OfxStatus clipGetImage(Clip& clip, double time, const OfxRectD* region,
                                 OfxPropertySetHandle* image);
  virtual OfxStatus releaseImage(Image& image);
  virtual OfxStatus clipGetRegionOfDefinition(Clip& clip, double time, OfxRectD* bounds);
  virtual bool abortRequested() const { return false; }

  OfxImageEffectHandle handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
  static Effect* fromHandle(OfxImageEffectHandle handle);
  static Effect* fromHandle(const void* handle) {
    return fromHandle(reinterpret_cast<OfxImageEffectHandle>(const_cast<void*>(handle)));
  }

 protected:
  Clip* adoptClip(std::unique_ptr<Clip> clip);

 private:
  unsigned magic_;
  Host* host_;
  Plugin* plugin_;
  Role role_;
  std::string context_;
  PropertySet props_;
  ParamSet params_;
  std::vector<std::unique_ptr<Clip>> clips_;
};

// Property tables of the objects a plug-in describes, at their OpenFX
// defaults, with the host's options applied (unknown and rejected names).
void declareEffectDescriptorProperties(PropertySet& props, const std::string& bundlePath);
void declareClipDescriptorProperties(PropertySet& props, const std::string& name);

// Names of GPU-render properties the C headers of this project do not carry.
extern const char* const kPropOpenGLRenderSupported;
extern const char* const kPropMetalRenderSupported;
extern const char* const kPropOpenCLRenderSupported;
extern const char* const kPropCudaRenderSupported;
extern const char* const kPropCudaStreamSupported;
// "false" for an effect that renders only on a GPU path.
extern const char* const kPropCPURenderSupported;
extern const char* const kPropOpenGLEnabled;
extern const char* const kPropMetalEnabled;
extern const char* const kPropOpenCLEnabled;
extern const char* const kPropCudaEnabled;
extern const char* const kPropMetalCommandQueue;
extern const char* const kPropOpenCLCommandQueue;
extern const char* const kPropCudaStream;
extern const char* const kPropColourManagementStyle;

}  // namespace host
}  // namespace ostrel
