// Controls of the CPU stand-in for Metal that real Metal does not have: the
// kernel program it executes, counters, fault injection and test hooks.
// Production code never includes this, except the one translation unit that
// registers the kernel program as C++.
//
// Kernel registry. Real Metal compiles source text; the stand-in instead
// looks the text up among installed programs. A program is the exact source
// text plus, per kernel, a C++ function run once per grid position and the
// bitmask of buffer indices it reads:
//
//     const MTL::StandIn::KernelEntry kEntries[] = {
//         {"Scale", &scaleThread, (1u << 0) | (1u << 1) | (1u << 2)}, ...};
//     const MTL::StandIn::KernelProgram kProgram = {kSource, kEntries, 1};
//     const MTL::StandIn::KernelProgramRegistration s_Registration(kProgram);
//
// Device::newLibrary(source) then succeeds only when the text equals an
// installed program's source byte for byte; a library file resolves its
// kernel names against the installed programs. Installing copies the
// program (names and text), so the caller's arrays need not outlive it, but
// the kernel functions are called until it is uninstalled: a binary that may
// be unloaded (a plug-in) uninstalls before it goes, which the registration
// object does from its destructor. Installing the same text again shadows
// the earlier install until the later one is removed.
//
// A kernel function reads its bindings only through Bindings, by index, and
// only the indices of its mask; each index of the mask must be bound when
// the dispatch is encoded.
//
// One copy per process: ostrel_metal is a shared library, so objects made by
// the host and driven by a plug-in it loaded share one registry, one set of
// counters and one thread pool. The plug-in bundle carries its own copy of
// the library beside its binary for hosts that have none; when the host has
// loaded it already, the dynamic linker hands the bundle that copy.
#pragma once

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace MTL {
namespace StandIn {

// Buffer indices 0 to 30, as on Metal.
constexpr NS::UInteger kBufferIndexCount = 31;
constexpr NS::UInteger kMaxSetBytesLength = 4096;
constexpr NS::UInteger kDefaultThreadExecutionWidth = 32;
constexpr NS::UInteger kMaxThreadsPerThreadgroup = 1024;

// What one dispatch's threads can reach: the encoder's bindings at dispatch
// time. Each access aborts with a message naming the kernel and the index
// when the index is outside the kernel's mask, unbound, or shorter than
// asked.
class Bindings {
public:
    // The bound object at `index` (buffer contents + offset, or the setBytes
    // copy), at least `bytes` long.
    const void* at(NS::UInteger index, NS::UInteger bytes) const {
        return checked(index, bytes, Access::Read).data;
    }
    // As at(), for a buffer only.
    void* mutableAt(NS::UInteger index, NS::UInteger bytes) const {
        const Slot& s = checked(index, bytes, Access::Write);
        if (!s.writable) refuse(index, bytes, Access::Write);
        return s.data;
    }
    // Bytes from the binding's offset to its end.
    NS::UInteger length(NS::UInteger index) const { return checked(index, 0, Access::Measure).length; }
    const char* kernelName() const { return kernelName_; }

    // What the stand-in fills in for each dispatch.
    struct Slot {
        unsigned char* data = nullptr;
        NS::UInteger length = 0;
        bool bound = false;
        bool writable = false;
    };
    Bindings(const char* kernelName, std::uint32_t indicesRead, const Slot* slots)
        : kernelName_(kernelName), indicesRead_(indicesRead), slots_(slots) {}

private:
    enum class Access { Read, Write, Measure };

    // Inline: kernels call these for every grid position.
    const Slot& checked(NS::UInteger index, NS::UInteger bytes, Access access) const {
        if (index >= kBufferIndexCount || !(indicesRead_ >> index & 1u) || !slots_[index].bound ||
            bytes > slots_[index].length)
            refuse(index, bytes, access);
        return slots_[index];
    }
    // Aborts with the message that names what was wrong.
    [[noreturn]] void refuse(NS::UInteger index, NS::UInteger bytes, Access access) const;

    const char* kernelName_;
    std::uint32_t indicesRead_;
    const Slot* slots_;
};

// One grid position of a kernel: x is the column, y the row.
using KernelThread = void (*)(const Bindings&, std::uint32_t x, std::uint32_t y);
struct KernelEntry {
    const char* name;
    KernelThread thread;
    std::uint32_t indicesRead;  // bit i: the kernel reads buffer index i
};
struct KernelProgram {
    const char* source;
    const KernelEntry* kernels;
    std::size_t count;
};

// What "compiling" the exact source text yields.
void installKernelProgram(const KernelProgram& program);
// Removes the install made with this very program object (its kernels array).
void uninstallKernelProgram(const KernelProgram& program);

// Installs for its lifetime.
class KernelProgramRegistration {
public:
    explicit KernelProgramRegistration(const KernelProgram& program) : program_(program) {
        installKernelProgram(program_);
    }
    ~KernelProgramRegistration() { uninstallKernelProgram(program_); }
    KernelProgramRegistration(const KernelProgramRegistration&) = delete;
    KernelProgramRegistration& operator=(const KernelProgramRegistration&) = delete;

private:
    KernelProgram program_;
};

// An autorelease pool in place for the life of a scope.
class ScopedAutoreleasePool {
public:
    ScopedAutoreleasePool() : pool_(NS::AutoreleasePool::alloc()->init()) {}
    ~ScopedAutoreleasePool() { pool_->release(); }
    ScopedAutoreleasePool(const ScopedAutoreleasePool&) = delete;
    ScopedAutoreleasePool& operator=(const ScopedAutoreleasePool&) = delete;

private:
    NS::AutoreleasePool* pool_;
};

// Devices beyond the system default one, as a machine with several GPUs has.
// Owned (+1).
MTL::Device* newDevice(const char* name);
// Applies to pipeline states built on the device from now on (default 32).
void setThreadExecutionWidth(MTL::Device* device, NS::UInteger width);

// Threads that run the threadgroups of every dispatch, shared by all queues;
// 0 restores the default, std::thread::hardware_concurrency().
void setThreadPoolSize(unsigned threads);
unsigned threadPoolSize();

// While on, a released command queue's memory is kept and handed to the
// next new queue, on whatever device: a new queue at an old queue's address.
void setQueueAddressReuse(bool reuse);
// A paused queue runs none of its committed command buffers until resumed.
void setQueuePaused(MTL::CommandQueue* queue, bool paused);
// Returns once every command buffer committed to the queue so far has
// completed and the queue's worker has let go of it.
void waitUntilIdle(MTL::CommandQueue* queue);

enum class ObjectKind {
    Device,
    CommandQueue,
    Buffer,
    Library,
    Function,
    CompileOptions,
    ComputePipelineState,
    CommandBuffer,
    ComputeCommandEncoder,
    String,
    URL,
    Error,
    AutoreleasePool,
};
constexpr std::size_t kObjectKindCount = 13;
// Objects of that kind alive now (not reset: it is a fact, not a tally).
std::size_t liveObjects(ObjectKind kind);

// Events since the last reset. Every attempt counts, failed ones too.
struct Counters {
    std::uint64_t metallibLoads = 0;     // newLibrary(URL)
    std::uint64_t sourceCompiles = 0;    // newLibrary(source)
    std::uint64_t pipelineBuilds = 0;    // newComputePipelineState
    std::uint64_t buffersCreated = 0;    // newBuffer, failures included
    std::uint64_t commandBuffersCommitted = 0;
    std::uint64_t dispatches = 0;  // encoded
};
Counters counters();
void resetCounters();

// Fault injection, for tests.
// Every source compile fails while set.
void setCompileFailure(bool fail);
// Pipeline states of the kernel of this name fail to build; null clears.
void setPipelineFailure(const char* kernelName);
// The k-th newBuffer call from now on (1 = the next) fails; 0 clears.
void setBufferFailureAt(std::uint64_t k);
// Every source compile takes at least this long.
void setCompileDelay(std::chrono::milliseconds delay);
// Clears every fault, turns address reuse off and resumes paused queues.
void resetFaults();

// The library file format: the line "OstrelMetalStandInLibrary 1", then one
// kernel name a line, every line ending in a line feed. Anything else is
// damaged and does not load.
std::string libraryFileText(const std::vector<std::string>& kernelNames);
// Writes the file whole or not at all; false with *error set on failure.
bool writeLibraryFile(const std::string& path, const std::vector<std::string>& kernelNames,
                      std::string* error);

}  // namespace StandIn
}  // namespace MTL
