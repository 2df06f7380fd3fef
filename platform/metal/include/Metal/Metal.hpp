// The subset of Metal that the GPU renderer calls, in metal-cpp's names and
// signatures, run on the CPU: devices, command queues, buffers, libraries,
// functions, compute pipeline states, command buffers and compute encoders.
//
// The stand-in validates what real Metal leaves undefined or reports only in
// its validation layer, and aborts with a message naming the fault: encoding
// after endEncoding, committing an unfinished encoder, an index a kernel
// reads left unbound, a buffer or pipeline of another device, setBytes of
// more than 4096 bytes, a bound buffer released before its command buffer
// ran. Bound resources are not retained by command buffers (as with
// commandBufferWithUnretainedReferences): the caller keeps them alive until
// completion. Stand-in-only controls live in <MetalStandIn/StandIn.hpp>.
#pragma once

#include <Foundation/Foundation.hpp>
#include <functional>

namespace MTL {

using ResourceOptions = NS::UInteger;
enum : ResourceOptions {
    ResourceStorageModeShared = 0,
    ResourceStorageModeManaged = 16,
    ResourceStorageModePrivate = 32,
    ResourceStorageModeMemoryless = 48,
};

enum StorageMode : NS::UInteger {
    StorageModeShared = 0,
    StorageModeManaged = 1,
    StorageModePrivate = 2,
    StorageModeMemoryless = 3,
};

enum CommandBufferStatus : NS::UInteger {
    CommandBufferStatusNotEnqueued = 0,
    CommandBufferStatusEnqueued = 1,
    CommandBufferStatusCommitted = 2,
    CommandBufferStatusScheduled = 3,
    CommandBufferStatusCompleted = 4,
    CommandBufferStatusError = 5,
};

struct Size {
    Size() = default;
    Size(NS::UInteger w, NS::UInteger h, NS::UInteger d) : width(w), height(h), depth(d) {}
    static Size Make(NS::UInteger w, NS::UInteger h, NS::UInteger d) { return Size(w, h, d); }

    NS::UInteger width = 0;
    NS::UInteger height = 0;
    NS::UInteger depth = 0;
};

class Device;
class CommandQueue;
class CommandBuffer;
class ComputeCommandEncoder;
class Buffer;
class Library;
class Function;
class CompileOptions;
class ComputePipelineState;

using HandlerFunction = std::function<void(CommandBuffer*)>;

// Owned (+1): the caller releases it.
Device* CreateSystemDefaultDevice();

class Device : public NS::Referencing<Device> {
public:
    NS::String* name() const;
    NS::UInteger maxBufferLength() const;

    CommandQueue* newCommandQueue();
    // Shared storage starts zeroed; private storage holds quiet NaNs, as
    // memory no pass has written yet. Null when the length is 0, above
    // maxBufferLength or the memory cannot be had.
    Buffer* newBuffer(NS::UInteger length, ResourceOptions options);
    // Compiles only the exact text of an installed kernel program.
    Library* newLibrary(const NS::String* source, const CompileOptions* options, NS::Error** error);
    // A library file written by the stand-in's build step.
    Library* newLibrary(const NS::URL* url, NS::Error** error);
    ComputePipelineState* newComputePipelineState(const Function* function, NS::Error** error);

protected:
    Device() = default;
};

class CommandQueue : public NS::Referencing<CommandQueue> {
public:
    Device* device() const;
    NS::String* label() const;
    void setLabel(const NS::String* label);
    // Autoreleased; it keeps the queue alive until it has completed.
    CommandBuffer* commandBuffer();

protected:
    CommandQueue() = default;
};

class Resource : public NS::Referencing<Resource> {
public:
    Device* device() const;
    StorageMode storageMode() const;

protected:
    Resource() = default;
};

class Buffer : public NS::Referencing<Buffer, Resource> {
public:
    NS::UInteger length() const;
    // The CPU's view of shared storage; null for private storage.
    void* contents();

protected:
    Buffer() = default;
};

class CompileOptions : public NS::Referencing<CompileOptions> {
public:
    static CompileOptions* alloc();
    CompileOptions* init();

protected:
    CompileOptions() = default;
};

class Function : public NS::Referencing<Function> {
public:
    Device* device() const;
    NS::String* name() const;

protected:
    Function() = default;
};

class Library : public NS::Referencing<Library> {
public:
    Device* device() const;
    // Owned; null when the library has no function of that name.
    Function* newFunction(const NS::String* functionName);

protected:
    Library() = default;
};

class ComputePipelineState : public NS::Referencing<ComputePipelineState> {
public:
    Device* device() const;
    NS::UInteger threadExecutionWidth() const;
    NS::UInteger maxTotalThreadsPerThreadgroup() const;

protected:
    ComputePipelineState() = default;
};

class CommandEncoder : public NS::Referencing<CommandEncoder> {
public:
    Device* device() const;
    // Nothing may be encoded after it; the command buffer may then commit.
    void endEncoding();

protected:
    CommandEncoder() = default;
};

class ComputeCommandEncoder : public NS::Referencing<ComputeCommandEncoder, CommandEncoder> {
public:
    // Bindings persist from one dispatch to the next.
    void setComputePipelineState(const ComputePipelineState* state);
    // A null buffer unbinds the index.
    void setBuffer(const Buffer* buffer, NS::UInteger offset, NS::UInteger index);
    // Copies the bytes at the call; at most 4096 of them.
    void setBytes(const void* bytes, NS::UInteger length, NS::UInteger index);
    // Runs after commit, in encoding order, each threadgroup on a thread of
    // the stand-in's pool.
    void dispatchThreadgroups(Size threadgroupsPerGrid, Size threadsPerThreadgroup);

protected:
    ComputeCommandEncoder() = default;
};

class CommandBuffer : public NS::Referencing<CommandBuffer> {
public:
    Device* device() const;
    CommandQueue* commandQueue() const;
    NS::String* label() const;
    void setLabel(const NS::String* label);
    CommandBufferStatus status() const;

    // Autoreleased. One encoder at a time; the previous one must have ended.
    ComputeCommandEncoder* computeCommandEncoder();
    // Runs once, on a worker thread, after the work; then it is destroyed,
    // releasing what it captured. Only before commit.
    void addCompletedHandler(const HandlerFunction& handler);
    // The queue runs its command buffers in commit order.
    void commit();
    // Returns once the work is done and the handlers have run and gone.
    void waitUntilCompleted();

protected:
    CommandBuffer() = default;
};

}  // namespace MTL
