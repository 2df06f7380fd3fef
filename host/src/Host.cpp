/*
 * Implements the host object that plug-ins talk to: its properties, the suites it hands out, its
 * message log and its lazily created Metal queue. The constructor fills the properties from the
 * options, then enters the host in a process-wide registry that the C entry point searches to get
 * from a handle back to a Host. If the handle is not found there, the host set for the current
 * thread by a ThreadScope is used. The registry, the messages and the Metal queue each have their
 * own mutex.
 */
#include "ostrel/host/Host.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>

#include "Suites.h"
#include "ofxMessage.h"
#include "ostrel/host/Effect.h"
#include "ostrel/host/MetalRender.h"

namespace ostrel {
namespace host {

namespace {

// Guards s_Hosts. s_CurrentHost needs no lock because each thread has its own.
std::mutex s_HostRegistryMutex;
std::set<const Host*> s_Hosts;
thread_local Host* s_CurrentHost = nullptr;

const void* fetchSuiteEntry(OfxPropertySetHandle hostHandle, const char* name, int version) {
  Host* host = Host::fromHandle(hostHandle);
  if (host == nullptr) host = Host::current();
  // The name is checked here because Host::fetchSuite builds a string from it, which must not be
  // done from null.
  if (host == nullptr || name == nullptr) return nullptr;
  return host->fetchSuite(name, version);
}

void declareHostProperties(PropertySet& p, const HostOptions& o) {
  p.addString(kOfxPropType, {kOfxTypeImageEffectHost});
  // The version is two integers, major 1 and minor 4.
  p.addInt(kOfxPropAPIVersion, {1, 4}, 0);
  p.addString(kOfxPropName, {o.name});
  p.addString(kOfxPropLabel, {o.label});
  p.addInt(kOfxPropVersion, o.version, 0);
  p.addString(kOfxPropVersionLabel, {o.versionLabel});
  p.addPointer(kOfxPropHostOSHandle);
  p.addInt(kOfxImageEffectHostPropIsBackground, {o.isBackground ? 1 : 0});
  p.addInt(kOfxImageEffectPropSupportsOverlays, {o.supportsOverlays ? 1 : 0});
  p.addInt(kOfxImageEffectPropSupportsMultiResolution, {o.supportsMultiResolution ? 1 : 0});
  p.addInt(kOfxImageEffectPropSupportsTiles, {o.supportsTiles ? 1 : 0});
  p.addInt(kOfxImageEffectPropTemporalClipAccess, {o.temporalClipAccess ? 1 : 0});
  p.addString(kOfxImageEffectPropSupportedComponents, o.supportedComponents, 0);
  p.addString(kOfxImageEffectPropSupportedContexts, o.supportedContexts, 0);
  p.addString(kOfxImageEffectPropSupportedPixelDepths, o.supportedPixelDepths, 0);
  p.addInt(kOfxImageEffectPropSupportsMultipleClipDepths, {o.supportsMultipleClipDepths ? 1 : 0});
  p.addInt(kOfxImageEffectPropSupportsMultipleClipPARs, {o.supportsMultipleClipPARs ? 1 : 0});
  p.addInt(kOfxImageEffectPropSetableFrameRate, {0});
  p.addInt(kOfxImageEffectPropSetableFielding, {0});
  p.addInt(kOfxImageEffectInstancePropSequentialRender, {0});
  p.addString(kOfxImageEffectHostPropNativeOrigin, {kOfxHostNativeOriginBottomLeft});
  p.addInt(kOfxParamHostPropSupportsCustomInteract, {0});
  p.addInt(kOfxParamHostPropSupportsStringAnimation, {0});
  p.addInt(kOfxParamHostPropSupportsChoiceAnimation, {1});
  p.addInt(kOfxParamHostPropSupportsStrChoiceAnimation, {0});
  p.addInt(kOfxParamHostPropSupportsStrChoice, {0});
  p.addInt(kOfxParamHostPropSupportsBooleanAnimation, {1});
  p.addInt(kOfxParamHostPropSupportsCustomAnimation, {0});
  p.addInt("OfxParamHostPropSupportsParametricAnimation", {0});
  p.addInt(kOfxParamHostPropMaxParameters, {o.maxParameters});
  p.addInt(kOfxParamHostPropMaxPages, {o.maxPages});
  p.addInt(kOfxParamHostPropPageRowColumnCount, {0, 0}, 2);
  p.addString(kPropOpenGLRenderSupported, {"false"});
  // Metal is the one GPU interface that follows the options; OpenGL, OpenCL and CUDA are reported
  // as "false" whatever they say.
  p.addString(kPropMetalRenderSupported, {o.metalRender ? "true" : "false"});
  p.addString(kPropOpenCLRenderSupported, {"false"});
  p.addString(kPropCudaRenderSupported, {"false"});
  p.addString(kPropCudaStreamSupported, {"false"});
  p.addInt(kOfxImageEffectPropRenderQualityDraft, {0});
}

}  // namespace

std::string statusName(OfxStatus status) {
  switch (status) {
    case kOfxStatOK: return "kOfxStatOK";
    case kOfxStatFailed: return "kOfxStatFailed";
    case kOfxStatErrFatal: return "kOfxStatErrFatal";
    case kOfxStatErrUnknown: return "kOfxStatErrUnknown";
    case kOfxStatErrMissingHostFeature: return "kOfxStatErrMissingHostFeature";
    case kOfxStatErrUnsupported: return "kOfxStatErrUnsupported";
    case kOfxStatErrExists: return "kOfxStatErrExists";
    case kOfxStatErrFormat: return "kOfxStatErrFormat";
    case kOfxStatErrMemory: return "kOfxStatErrMemory";
    case kOfxStatErrBadHandle: return "kOfxStatErrBadHandle";
    case kOfxStatErrBadIndex: return "kOfxStatErrBadIndex";
    case kOfxStatErrValue: return "kOfxStatErrValue";
    case kOfxStatReplyYes: return "kOfxStatReplyYes";
    case kOfxStatReplyNo: return "kOfxStatReplyNo";
    case kOfxStatReplyDefault: return "kOfxStatReplyDefault";
    case kOfxStatUnlicensed: return "kOfxStatUnlicensed";
    case kOfxStatErrImageFormat: return "kOfxStatErrImageFormat";
    // A code outside the list keeps its number, so 42 becomes "status 42".
    default: return "status " + std::to_string(status);
  }
}

Host::Host(HostOptions options) : options_(std::move(options)) {
  // Reads options_, which the initialiser list has already filled; the options parameter has been
  // moved from.
  declareHostProperties(props_, options_);
  ofxHost_.host = props_.handle();
  ofxHost_.fetchSuite = &fetchSuiteEntry;
  std::lock_guard<std::mutex> lock(s_HostRegistryMutex);
  // Registered last, so a lookup from another thread cannot find a host whose handle and entry
  // point are not yet set.
  s_Hosts.insert(this);
}

// Removes the host from the registry before its members go. Pointers obtained earlier do not keep
// it alive, so their users must be done by now.
Host::~Host() {
  std::lock_guard<std::mutex> lock(s_HostRegistryMutex);
  s_Hosts.erase(this);
}

MetalQueue& Host::metalQueue() {
  std::lock_guard<std::mutex> lock(metalMutex_);
  // The queue is created on first use, and the lock makes simultaneous first callers share one.
  // The host keeps ownership, so the reference must not outlive it.
  if (!metal_) metal_ = std::make_unique<MetalQueue>(options_.gpuThreads);
  return *metal_;
}

Host* Host::fromHandle(OfxPropertySetHandle hostHandle) {
  std::lock_guard<std::mutex> lock(s_HostRegistryMutex);
  for (const Host* h : s_Hosts) {
    // Compares the handle with registered ones and never dereferences it, so an unknown value just
    // gives null.
    if (h->ofxHost_.host == hostHandle) return const_cast<Host*>(h);
  }
  return nullptr;
}

Host* Host::current() { return s_CurrentHost; }

// Remembers the previous host so that scopes can nest. They must end in reverse order and on the
// thread that opened them, or the wrong host is restored.
Host::ThreadScope::ThreadScope(Host* host) : previous_(s_CurrentHost) { s_CurrentHost = host; }
Host::ThreadScope::~ThreadScope() { s_CurrentHost = previous_; }

const void* Host::fetchSuite(const char* name, int version) const {
  // Checked before the version, so a suite named here is refused in every version. The name must
  // not be null.
  if (options_.missingSuites.count(name) != 0) return nullptr;
  const std::string n = name;
  if (version == 1) {
    if (n == kOfxPropertySuite) return propertySuite();
    if (n == kOfxParameterSuite) return parameterSuite();
    if (n == kOfxImageEffectSuite) return imageEffectSuite();
    if (n == kOfxMemorySuite) return memorySuite();
    if (n == kOfxMultiThreadSuite) return multiThreadSuite();
    if (n == kOfxMessageSuite) return messageSuiteV1();
    // Without overlay support, the interact and draw suites are withheld together.
    if (n == kOfxInteractSuite && options_.supportsOverlays) return interactSuite();
    if (n == kOfxDrawSuite && options_.supportsOverlays) return drawSuite();
  }
  // The message suite is the one served in two versions; other names at version 2 fall through to
  // null.
  if (version == 2 && n == kOfxMessageSuite) return messageSuiteV2();
  return nullptr;
}

unsigned Host::cpuCount() const {
  if (options_.cpuCount > 0) return options_.cpuCount;
  // The standard library may return 0 when the count is unknown, so the answer is raised to at
  // least 1.
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

std::vector<HostMessage> Host::messages() const {
  std::lock_guard<std::mutex> lock(messageMutex_);
  // Returns a copy made under the lock, so the caller can walk it while other threads add
  // messages.
  return messages_;
}

void Host::clearMessages() {
  std::lock_guard<std::mutex> lock(messageMutex_);
  messages_.clear();
}

void Host::addMessage(HostMessage message) {
  std::lock_guard<std::mutex> lock(messageMutex_);
  // Log messages are stored like the others but not printed.
  if (echoMessages_ && message.type != kOfxMessageLog) {
    // "OfxMessageWarning" is shown as "warning".
    std::string kind = message.type.rfind("OfxMessage", 0) == 0 ? message.type.substr(10) : message.type;
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::fprintf(stderr, "%s: %s\n", kind.c_str(), message.text.c_str());
  }
  // Moved only after the echo has read it. Printing under the same lock keeps the echoed lines in
  // the order of the list.
  messages_.push_back(std::move(message));
}

}  // namespace host
}  // namespace ostrel
