#include "PipelineCache.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "ErrorText.h"
#include "KernelSource.h"
#include "ScopedAutoreleasePool.h"

namespace ostrel {

namespace {

constexpr char kLibraryFileName[] = "OstrelCRT.metallib";

// Pipelines members in kKernelNames order.
MTL::ComputePipelineState* Pipelines::* const kMembers[kKernelCount] = {
    &Pipelines::crtMainPipeline,       &Pipelines::glowExtractPipeline,
    &Pipelines::glowBlurHPipeline,     &Pipelines::glowBlurVPipeline,
    &Pipelines::glowDownPipeline,      &Pipelines::glowCompositePipeline,
    &Pipelines::cameraPassPipeline,    &Pipelines::avgLumaPipeline};

// A queue's pipelines with the device they were built on, held so that no
// other device can take its address while the entry stands.
struct CacheEntry {
    MTL::Device* device = nullptr;
    Pipelines pipelines;
};


void releaseAll(const Pipelines& pipelines) {
    for (MTL::ComputePipelineState* Pipelines::*member : kMembers)
        if (MTL::ComputePipelineState* state = pipelines.*member) state->release();
}

// Entries are never removed while the plug-in is loaded; the references they
// hold go with the map when the plug-in's statics are destroyed (unload or
// process exit), so a plug-in loaded again does not leak its first set.
struct PipelineQueueMap {
    std::unordered_map<const MTL::CommandQueue*, CacheEntry> entries;
    ~PipelineQueueMap() {
        for (auto& e : entries) {
            releaseAll(e.second.pipelines);
            e.second.device->release();
        }
    }
};

PipelineQueueMap s_PipelineQueueMap;
std::mutex s_PipelineQueueMutex;

bool dladdrModulePath(std::string* path) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&bundleResourcePath), &info) == 0 || !info.dli_fname ||
        !*info.dli_fname)
        return false;
    *path = info.dli_fname;
    return true;
}

std::atomic<gputest::ModulePathLookup> s_ModulePath{&dladdrModulePath};

// Path-string rules of the platform's path components: trailing slashes do
// not count; "/a/b" loses "b", "/a" becomes "/", "a" becomes "".
std::string deletingLastPathComponent(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string appendingPathComponent(const std::string& path, const std::string& component) {
    if (path.empty()) return component;
    return path.back() == '/' ? path + component : path + "/" + component;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

NS::String* nsString(const char* utf8) { return NS::String::string(utf8, NS::UTF8StringEncoding); }

// The library file when it is there and loads (its error is not reported),
// else the kernel source compiled with default options.
MTL::Library* loadLibrary(MTL::Device* device, NS::Error** error) {
    const std::optional<std::string> path = bundleResourcePath(kLibraryFileName);
    if (path && fileExists(*path)) {
        NS::Error* fileError = nullptr;
        if (MTL::Library* library = device->newLibrary(NS::URL::fileURLWithPath(nsString(path->c_str())),
                                                       &fileError))
            return library;
    }
    MTL::CompileOptions* options = MTL::CompileOptions::alloc()->init();
    MTL::Library* library = device->newLibrary(nsString(kKernelSource), options, error);
    options->release();
    return library;
}


std::optional<Pipelines> buildPipelines(MTL::Device* device) {
    NS::Error* error = nullptr;
    MTL::Library* library = loadLibrary(device, &error);
    if (!library) {
        std::fprintf(stderr, "OstrelCRT: failed to load metal library, %s\n", errorText(error));
        return std::nullopt;
    }
    Pipelines built;
    bool complete = true;
    for (int i = 0; i < kKernelCount; ++i) {
        MTL::Function* function = library->newFunction(nsString(kKernelNames[i]));
        if (!function) {
            std::fprintf(stderr, "OstrelCRT: missing kernel %s\n", kKernelNames[i]);
            complete = false;
            break;
        }
        NS::Error* pipelineError = nullptr;
        MTL::ComputePipelineState* state = device->newComputePipelineState(function, &pipelineError);
        function->release();
        if (!state) {
            std::fprintf(stderr, "OstrelCRT: pipeline %s failed, %s\n", kKernelNames[i],
                         errorText(pipelineError));
            complete = false;
            break;
        }
        built.*kMembers[i] = state;
    }
    library->release();
    if (!complete) {
        releaseAll(built);
        return std::nullopt;
    }
    return built;
}

}  // namespace

std::optional<std::string> bundleResourcePath(const std::string& fileName) {
    std::string binary;
    const gputest::ModulePathLookup lookup = s_ModulePath.load();
    if (!lookup(&binary)) return std::nullopt;
    const std::string contents = deletingLastPathComponent(deletingLastPathComponent(binary));
    return appendingPathComponent(appendingPathComponent(contents, "Resources"), fileName);
}

std::optional<Pipelines> pipelinesForQueue(MTL::CommandQueue* queue) {
    MTL::Device* device = queue->device();
    ScopedAutoreleasePool pool;
    std::lock_guard<std::mutex> lock(s_PipelineQueueMutex);
    const auto found = s_PipelineQueueMap.entries.find(queue);
    if (found != s_PipelineQueueMap.entries.end() && found->second.device == device)
        return found->second.pipelines;

    const std::optional<Pipelines> built = buildPipelines(device);
    if (!built) return std::nullopt;
    // A queue that took the address of a released one from another device:
    // its entry is replaced. That queue is gone, so nothing uses its states.
    if (found != s_PipelineQueueMap.entries.end()) {
        releaseAll(found->second.pipelines);
        found->second.device->release();
        s_PipelineQueueMap.entries.erase(found);
    }
    try {
        s_PipelineQueueMap.entries.emplace(queue, CacheEntry{device, *built});
    } catch (...) {
        releaseAll(*built);
        throw;
    }
    device->retain();
    return built;
}

namespace gputest {
void setModulePathLookup(ModulePathLookup lookup) {
    s_ModulePath.store(lookup ? lookup : &dladdrModulePath);
}
}  // namespace gputest

}  // namespace ostrel
