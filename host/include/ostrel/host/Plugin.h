// Loading an OpenFX bundle and describing the image effect it holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ofxImageEffect.h"
#include "ostrel/host/Effect.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {

// The binary of a bundle, opened with dlopen and closed when the last
// plug-in loaded from it goes.
class Bundle {
 public:
  // `bundlePath` names a "<name>.ofx.bundle" folder; the binary is
  // Contents/Linux-x86-64/<name>.ofx inside it. Throws HostError naming the
  // path at fault.
  static std::shared_ptr<Bundle> open(const std::string& bundlePath);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& bundlePath() const { return bundlePath_; }  // absolute
  const std::string& binaryPath() const { return binaryPath_; }
  void* symbol(const char* name) const;

 private:
  Bundle() = default;
  std::string bundlePath_;
  std::string binaryPath_;
  void* handle_ = nullptr;
};

// The binary path inside a bundle folder (no file-system check).
std::string bundleBinaryPath(const std::string& bundlePath);

class Instance;
struct InstanceSettings;

// One image effect of a bundle: loaded (setHost and the load action),
// described, and described in every context both it and the host support.
// Destroying it sends the unload action.
class Plugin {
 public:
  // Throws HostError naming the bundle, the record field, the action and
  // its status, or the property at fault.
  static std::unique_ptr<Plugin> load(Host& host, const std::string& bundlePath, int index = 0);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  Host& host() const { return *host_; }
  const Bundle& bundle() const { return *bundle_; }
  const std::string& identifier() const { return identifier_; }
  unsigned versionMajor() const { return major_; }
  unsigned versionMinor() const { return minor_; }
  const std::string& api() const { return api_; }
  int apiVersion() const { return apiVersion_; }

  // After describe: the effect descriptor.
  Effect& descriptor() { return *descriptor_; }
  const Effect& descriptor() const { return *descriptor_; }
  // Contexts described, in the order the plug-in lists them.
  std::vector<std::string> contexts() const;
  // The descriptor of one context (clips and parameters), or null.
  Effect* contextDescriptor(const std::string& context);
  const Effect* contextDescriptor(const std::string& context) const;

  // Sends an action to the plug-in's main entry on the calling thread,
  // with this plug-in's host as the thread's host. A C++ exception that
  // escapes the plug-in becomes kOfxStatErrFatal.
  OfxStatus callAction(const char* action, const void* handle, PropertySet* inArgs,
                       PropertySet* outArgs);
  // The same through another entry point of the plug-in (an interact's).
  OfxStatus callEntry(OfxPluginEntryPoint* entry, const char* action, const void* handle,
                      PropertySet* inArgs, PropertySet* outArgs);

  // Creates an instance of the effect in a described context (Instance.h).
  std::unique_ptr<Instance> createInstance(const std::string& context,
                                           const InstanceSettings& settings);

 private:
  Plugin() = default;
  void describe();

  Host* host_ = nullptr;
  std::shared_ptr<Bundle> bundle_;
  OfxPlugin* record_ = nullptr;
  std::string api_;
  int apiVersion_ = 0;
  std::string identifier_;
  unsigned major_ = 0;
  unsigned minor_ = 0;
  bool loaded_ = false;
  std::unique_ptr<Effect> descriptor_;
  std::vector<std::unique_ptr<Effect>> contextDescriptors_;
};

}  // namespace host
}  // namespace ostrel
