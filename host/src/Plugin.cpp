/*
 * Loads an OpenFX bundle from disk and readies one of its plug-ins for use. Plugin::load opens the
 * bundle, checks the exported functions and the plug-in record, hands over the host, sends the
 * load action and then runs describe. That step builds one general descriptor and one more for
 * each context that both sides support. Actions reach the plug-in's entry point through callEntry.
 * Setup problems surface as HostError, and the destructor sends the unload action before the
 * descriptors go.
 */
#include "ostrel/host/Plugin.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace ostrel {
namespace host {

namespace {

using GetNumberOfPluginsFn = int (*)();
using GetPluginFn = OfxPlugin* (*)(int);
using SetHostFn = OfxStatus (*)(const OfxHost*);

const char kBundleSuffix[] = ".ofx.bundle";
const char kBinaryFolder[] = "Contents/Linux-x86-64/";

bool endsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The root path "/" keeps its slash.
std::string stripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

bool isDirectory(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// kOfxStatReplyDefault counts as success: a plug-in answers with it when it does not handle an
// action.
bool succeeded(OfxStatus st) { return st == kOfxStatOK || st == kOfxStatReplyDefault; }

}  // namespace

// ---- Bundle -----------------------------------------------------------------

std::string bundleBinaryPath(const std::string& bundlePath) {
  // "/opt/Glow.ofx.bundle/" becomes "/opt/Glow.ofx.bundle/Contents/Linux-x86-64/Glow.ofx": the
  // binary carries the folder's name without the bundle suffix.
  const std::string path = stripTrailingSlashes(bundlePath);
  const size_t slash = path.find_last_of('/');
  std::string folder = slash == std::string::npos ? path : path.substr(slash + 1);
  if (endsWith(folder, kBundleSuffix)) folder.resize(folder.size() - (sizeof kBundleSuffix - 1));
  return path + "/" + kBinaryFolder + folder + ".ofx";
}

std::shared_ptr<Bundle> Bundle::open(const std::string& bundlePath) {
  const std::string path = stripTrailingSlashes(bundlePath);
  if (!endsWith(path, kBundleSuffix))
    throw HostError("'" + bundlePath + "' is not an OpenFX bundle (a folder named <name>.ofx.bundle)");
  if (!isDirectory(path)) throw HostError("OpenFX bundle '" + bundlePath + "' does not exist");
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr)
    throw HostError("OpenFX bundle '" + bundlePath + "' cannot be resolved");

  std::shared_ptr<Bundle> bundle(new Bundle());
  bundle->bundlePath_ = resolved;
  // Built from the resolved path, so a bundle reached through a symbolic link is looked up under
  // the real folder's name.
  bundle->binaryPath_ = bundleBinaryPath(bundle->bundlePath_);
  if (!isFile(bundle->binaryPath_))
    throw HostError("OpenFX bundle '" + bundlePath + "' has no binary " + bundle->binaryPath_);
  ::dlerror();
  // RTLD_NOW makes unresolved functions fail here instead of at some later call. RTLD_LOCAL keeps
  // the exports out of the global scope, which matters because OpenFX binaries export the same
  // names.
  bundle->handle_ = ::dlopen(bundle->binaryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (bundle->handle_ == nullptr) {
    // The error state was cleared before dlopen, so this text belongs to this load.
    const char* why = ::dlerror();
    throw HostError("cannot load " + bundle->binaryPath_ + ": " + (why ? why : "unknown error"));
  }
  return bundle;
}

Bundle::~Bundle() {
  // The handle is null when open threw before or during dlopen.
  if (handle_ != nullptr) ::dlclose(handle_);
}

void* Bundle::symbol(const char* name) const { return ::dlsym(handle_, name); }

// ---- Plugin -----------------------------------------------------------------

std::unique_ptr<Plugin> Plugin::load(Host& host, const std::string& bundlePath, int index) {
  std::unique_ptr<Plugin> plugin(new Plugin());
  plugin->host_ = &host;
  plugin->bundle_ = Bundle::open(bundlePath);
  const Bundle& b = *plugin->bundle_;
  const std::string& bin = b.binaryPath();

  auto getCount = reinterpret_cast<GetNumberOfPluginsFn>(b.symbol("OfxGetNumberOfPlugins"));
  auto getPlugin = reinterpret_cast<GetPluginFn>(b.symbol("OfxGetPlugin"));
  if (getCount == nullptr) throw HostError(bin + " does not export OfxGetNumberOfPlugins");
  if (getPlugin == nullptr) throw HostError(bin + " does not export OfxGetPlugin");

  // Spans the direct calls into the binary below; callEntry opens its own scope for actions.
  Host::ThreadScope scope(&host);
  // The optional OfxSetHost comes first when the binary has it.
  if (auto setHost = reinterpret_cast<SetHostFn>(b.symbol("OfxSetHost"))) {
    const OfxStatus st = setHost(host.ofxHost());
    // Only kOfxStatFailed means skip; any other status lets the load go on.
    if (st == kOfxStatFailed) throw HostError(bin + ": OfxSetHost asks the host to skip this binary");
  }
  // Asked after OfxSetHost, so a binary can settle what it offers once it knows the host.
  const int count = getCount();
  if (count <= 0) throw HostError(bin + ": OfxGetNumberOfPlugins returned " + std::to_string(count));
  if (index < 0 || index >= count)
    throw HostError(bin + " holds " + std::to_string(count) + " plug-in(s); there is no plug-in " +
                    std::to_string(index));

  // The record belongs to the binary. record_ keeps pointing at it, so the bundle must stay open
  // as long as the entry point may be called.
  OfxPlugin* rec = getPlugin(index);
  const std::string where = bin + ": plug-in " + std::to_string(index);
  if (rec == nullptr) throw HostError(where + ": OfxGetPlugin returned no record");
  if (rec->pluginApi == nullptr) throw HostError(where + ": the record names no plug-in API");
  if (std::strcmp(rec->pluginApi, kOfxImageEffectPluginApi) != 0)
    throw HostError(where + ": plug-in API \"" + rec->pluginApi + "\" is not \"" +
                    kOfxImageEffectPluginApi + "\"");
  if (rec->apiVersion != kOfxImageEffectPluginApiVersion)
    throw HostError(where + ": API version " + std::to_string(rec->apiVersion) +
                    " is not supported (this host implements version " +
                    std::to_string(kOfxImageEffectPluginApiVersion) + ")");
  if (rec->pluginIdentifier == nullptr || rec->pluginIdentifier[0] == '\0')
    throw HostError(where + ": the record has no plug-in identifier");
  if (rec->setHost == nullptr) throw HostError(where + " (" + rec->pluginIdentifier + "): setHost is null");
  if (rec->mainEntry == nullptr) throw HostError(where + " (" + rec->pluginIdentifier + "): mainEntry is null");

  plugin->record_ = rec;
  plugin->api_ = rec->pluginApi;
  plugin->apiVersion_ = rec->apiVersion;
  plugin->identifier_ = rec->pluginIdentifier;
  plugin->major_ = rec->pluginVersionMajor;
  plugin->minor_ = rec->pluginVersionMinor;

  // The host is handed over before the first action, since the plug-in may need it while loading.
  rec->setHost(host.ofxHost());
  const OfxStatus st = plugin->callAction(kOfxActionLoad, nullptr, nullptr, nullptr);
  if (!succeeded(st))
    throw HostError(plugin->identifier_ + " (" + bin + "): the load action failed with " + statusName(st));
  // Set only after a successful load action, which is the condition for the destructor to send
  // unload. If describe throws, the plug-in is destroyed with this flag on and still gets its
  // unload.
  plugin->loaded_ = true;
  plugin->describe();
  return plugin;
}

Plugin::~Plugin() {
  if (loaded_) callAction(kOfxActionUnload, nullptr, nullptr, nullptr);
  // Descriptors go before the binary that may still point into them.
  contextDescriptors_.clear();
  descriptor_.reset();
}

OfxStatus Plugin::callAction(const char* action, const void* handle, PropertySet* inArgs,
                             PropertySet* outArgs) {
  return callEntry(record_->mainEntry, action, handle, inArgs, outArgs);
}

OfxStatus Plugin::callEntry(OfxPluginEntryPoint* entry, const char* action, const void* handle,
                            PropertySet* inArgs, PropertySet* outArgs) {
  Host::ThreadScope scope(host_);
  // Exceptions must not cross the plug-in boundary: each is turned into a host message and
  // kOfxStatErrFatal, which load and describe treat like any other failed action.
  try {
    return entry(action, handle, inArgs ? inArgs->handle() : nullptr, outArgs ? outArgs->handle() : nullptr);
  } catch (...) {
    host_->addMessage({"OfxMessageError", "", identifier_ + ": an exception escaped action " + action});
    return kOfxStatErrFatal;
  }
}

void Plugin::describe() {
  const HostOptions& opts = host_->options();
  descriptor_ = std::make_unique<Effect>(*host_, this, Effect::Role::Descriptor, "");
  PropertySet& props = descriptor_->props();
  declareEffectDescriptorProperties(props, bundle_->bundlePath());
  // Done before the describe action, so the plug-in already meets the restricted property set
  // while describing itself.
  for (const std::string& name : opts.unknownEffectProperties) props.remove(name);
  for (const std::string& name : opts.rejectedProperties) props.rejectWrites(name);

  OfxStatus st = callAction(kOfxActionDescribe, descriptor_->handle(), nullptr, nullptr);
  if (!succeeded(st)) throw HostError(identifier_ + ": the describe action failed with " + statusName(st));

  // Keeps the plug-in's order and drops repeats and contexts the host lacks. A list of filter,
  // general, filter on a host with only filter leaves just one filter.
  const std::vector<std::string> listed = props.getStrings(kOfxImageEffectPropSupportedContexts);
  std::vector<std::string> contexts;
  for (const std::string& c : listed) {
    const bool hostHas = std::find(opts.supportedContexts.begin(), opts.supportedContexts.end(), c) !=
                         opts.supportedContexts.end();
    if (hostHas && std::find(contexts.begin(), contexts.end(), c) == contexts.end()) contexts.push_back(c);
  }
  if (contexts.empty()) {
    std::string names;
    for (const std::string& c : listed) names += (names.empty() ? "" : ", ") + c;
    throw HostError(identifier_ + ": supports no context this host offers (it lists: " +
                    (names.empty() ? std::string("none") : names) + ")");
  }

  for (const std::string& context : contexts) {
    auto desc = std::make_unique<Effect>(*host_, this, Effect::Role::ContextDescriptor, context);
    // Starts each context from the properties as the describe action left them.
    desc->props() = props;
    // Must precede the action below: ParamSet::define applies the list to parameters as they are
    // created.
    desc->params().setRejectedProperties(
        std::vector<std::string>(opts.rejectedProperties.begin(), opts.rejectedProperties.end()));
    PropertySet inArgs;
    inArgs.addString(kOfxImageEffectPropContext, {context});
    st = callAction(kOfxImageEffectActionDescribeInContext, desc->handle(), &inArgs, nullptr);
    if (!succeeded(st))
      throw HostError(identifier_ + ": describe-in-context (" + context + ") failed with " + statusName(st));
    const bool needsSource = context == kOfxImageEffectContextFilter;
    // An Output clip is needed in each context, a Source clip only in the filter context. The
    // descriptor joins the list after both checks, so contextDescriptor finds only contexts that
    // passed them.
    if (desc->findClip(kOfxImageEffectOutputClipName) == nullptr)
      throw HostError(identifier_ + ": context " + context + " defines no \"Output\" clip");
    if (needsSource && desc->findClip(kOfxImageEffectSimpleSourceClipName) == nullptr)
      throw HostError(identifier_ + ": context " + context + " defines no \"Source\" clip");
    contextDescriptors_.push_back(std::move(desc));
  }
}

std::vector<std::string> Plugin::contexts() const {
  std::vector<std::string> out;
  for (const auto& d : contextDescriptors_) out.push_back(d->context());
  return out;
}

// The plug-in keeps ownership, so the pointer is good only while this Plugin lives. Null means the
// context was not described.
Effect* Plugin::contextDescriptor(const std::string& context) {
  for (auto& d : contextDescriptors_)
    if (d->context() == context) return d.get();
  return nullptr;
}

const Effect* Plugin::contextDescriptor(const std::string& context) const {
  for (const auto& d : contextDescriptors_)
    if (d->context() == context) return d.get();
  return nullptr;
}

}  // namespace host
}  // namespace ostrel
