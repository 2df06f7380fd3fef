// Libraries (compiled from source or loaded from a library file), their
// functions, and compute pipeline states built from those.
#include <Metal/Metal.hpp>
#include <algorithm>
#include <thread>

#include "Fail.h"
#include "KernelRegistry.h"
#include "LibraryFile.h"
#include "Objects.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

// Error codes in the spirit of MTLLibraryError.
constexpr NS::Integer kErrorCompileFailure = 3;
// Covers a missing URL as well as a file that could not be read.
constexpr NS::Integer kErrorFileNotFound = 6;
// For a file that was read, but whose text does not parse or whose kernels are not installed
// together.
constexpr NS::Integer kErrorDamagedFile = 5;
constexpr NS::Integer kErrorPipelineFailure = 1;

}  // namespace

// Null for an unknown name. The shared pointer keeps the record alive independently of this
// library and of the registry.
std::shared_ptr<const KernelInfo> LibraryImpl::find(const std::string& name) const {
    const auto k = std::find_if(kernels_.begin(), kernels_.end(),
                                [&](const auto& info) { return info->name == name; });
    return k == kernels_.end() ? nullptr : *k;
}

// The name is read from kernel_ because the parameter has been moved from by then. This needs
// kernel_ to be declared before name_, since members are initialized in order of declaration.
FunctionImpl::FunctionImpl(DeviceImpl* device, std::shared_ptr<const KernelInfo> kernel)
    : device_(device), kernel_(std::move(kernel)), name_(newString(kernel_->name)) {}

FunctionImpl::~FunctionImpl() { name_->release(); }

FunctionImpl* impl(const MTL::Function* f) {
    return static_cast<FunctionImpl*>(const_cast<MTL::Function*>(f));
}

PipelineImpl* impl(const MTL::ComputePipelineState* p) {
    return static_cast<PipelineImpl*>(const_cast<MTL::ComputePipelineState*>(p));
}

namespace {
LibraryImpl* impl(const MTL::Library* l) { return static_cast<LibraryImpl*>(const_cast<MTL::Library*>(l)); }
}  // namespace

}  // namespace detail
}  // namespace StandIn

using namespace StandIn::detail;

// The count and the delay come before the checks, so a compile that fails is counted and takes its
// time too. The options are ignored.
Library* Device::newLibrary(const NS::String* source, const CompileOptions*, NS::Error** error) {
    count(Event::SourceCompile);
    const std::chrono::milliseconds delay = compileDelay();
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    // An injected failure comes ahead of the null check, so it is the one reported when both
    // apply.
    if (compileFails()) {
        reportError(error, kErrorCompileFailure, "program_source: error: the compiler failed (injected)");
        return nullptr;
    }
    if (!source) {
        reportError(error, kErrorCompileFailure, "program_source: error: no source text");
        return nullptr;
    }
    Kernels kernels;
    std::string message;
    if (!compileSource(impl(source)->text(), &kernels, &message)) {
        reportError(error, kErrorCompileFailure, message);
        return nullptr;
    }
    // The caller owns the library. It shares the kernel records, so it can still make functions
    // after the program is uninstalled, but running them aborts.
    return new LibraryImpl(impl(this), std::move(kernels));
}

Library* Device::newLibrary(const NS::URL* url, NS::Error** error) {
    count(Event::MetallibLoad);
    if (!url) {
        reportError(error, kErrorFileNotFound, "no library file URL");
        return nullptr;
    }
    const std::string& path = static_cast<const URLImpl*>(url)->path();
    std::string text, reason;
    // Reading is kept apart from parsing so that an unreadable file and a damaged one get
    // different error codes.
    if (!readLibraryFile(path, &text, &reason)) {
        reportError(error, kErrorFileNotFound, "library file not loaded: " + reason);
        return nullptr;
    }
    std::vector<std::string> names;
    Kernels kernels;
    // Names are resolved only if parsing succeeded, and whichever step fails leaves its
    // explanation in reason. A well-formed file is also called damaged when no single installed
    // program has all its kernels.
    if (!parseLibraryFile(text, &names, &reason) || !resolveKernelNames(names, &kernels, &reason)) {
        reportError(error, kErrorDamagedFile, "library file " + path + " is damaged: " + reason);
        return nullptr;
    }
    return new LibraryImpl(impl(this), std::move(kernels));
}

ComputePipelineState* Device::newComputePipelineState(const Function* function, NS::Error** error) {
    count(Event::PipelineBuild);
    // A missing function or a foreign device is a programming error and aborts; a failed build is
    // an ordinary outcome, returned as null with an error.
    if (!function) fail("a compute pipeline state was asked for without a function");
    FunctionImpl* f = impl(function);
    if (f->device() != impl(this))
        fail("a pipeline state for kernel %s was asked of a device other than its function's",
             f->kernel()->name.c_str());
    if (pipelineFails(f->kernel()->name)) {
        reportError(error, kErrorPipelineFailure,
                    "Compiler encountered an internal error building " + f->kernel()->name +
                        " (injected)");
        return nullptr;
    }
    // The width is taken from the device at build time, so setThreadExecutionWidth has to be
    // called before the pipeline is built.
    return new PipelineImpl(impl(this), f->kernel(), impl(this)->threadExecutionWidth());
}

CompileOptions* CompileOptions::alloc() { return new CompileOptionsImpl; }
// Hands back the object from alloc, so the usual alloc()->init() chain yields one object to
// release.
CompileOptions* CompileOptions::init() { return this; }

Device* Library::device() const { return impl(this)->device(); }

// A null or unknown name gives null without an error object. Each successful call makes a new
// function, which the caller owns.
Function* Library::newFunction(const NS::String* functionName) {
    if (!functionName) return nullptr;
    std::shared_ptr<const KernelInfo> kernel = impl(this)->find(impl(functionName)->text());
    // The kernel is tested before it is moved into the function, which keeps the record alive even
    // if the library is released.
    return kernel ? new FunctionImpl(impl(this)->device(), std::move(kernel)) : nullptr;
}

Device* Function::device() const { return impl(this)->device(); }
NS::String* Function::name() const { return impl(this)->name(); }

Device* ComputePipelineState::device() const { return impl(this)->device(); }
NS::UInteger ComputePipelineState::threadExecutionWidth() const {
    return impl(this)->threadExecutionWidth();
}
// The same limit for all pipelines, and the one dispatch enforces on width * height, so a
// threadgroup sized by this value is accepted.
NS::UInteger ComputePipelineState::maxTotalThreadsPerThreadgroup() const {
    return StandIn::kMaxThreadsPerThreadgroup;
}

}  // namespace MTL
