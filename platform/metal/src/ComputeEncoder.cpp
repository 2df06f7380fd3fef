// Compute encoders: bindings that persist between dispatches, checked when
// a dispatch is encoded and recorded with it.
#include <Metal/Metal.hpp>

#include "Commands.h"
#include "Fail.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

// Whole grid positions fit the 32-bit coordinates kernels receive.
bool fitsCoordinates(NS::UInteger groups, NS::UInteger threads) {
    // Dividing avoids the overflow that groups * threads could run into; threads must not be zero,
    // which dispatch checks first. With a width of 8 threads, 2^29 groups pass, and the last
    // position is 2^32 - 1.
    return groups <= (NS::UInteger(1) << 32) / threads;
}

unsigned long ul(NS::UInteger v) { return static_cast<unsigned long>(v); }

}  // namespace

ComputeEncoderImpl::ComputeEncoderImpl(CommandBufferImpl* commandBuffer)
    : commandBuffer_(commandBuffer) {
    commandBuffer_->openEncoder(this);
    // Held until the destructor, because setBytes, dispatch and end all go through the command
    // buffer.
    commandBuffer_->retain();
}

ComputeEncoderImpl::~ComputeEncoderImpl() {
    // Ending is the caller's duty: the destructor does not call end() itself, it aborts.
    if (!ended_) fail("a compute encoder was released without endEncoding");
    commandBuffer_->release();
}

void ComputeEncoderImpl::requireOpen(const char* call) const {
    if (ended_) fail("%s on a compute encoder after endEncoding", call);
}

void ComputeEncoderImpl::requireIndex(NS::UInteger index, const char* call) {
    if (index >= kBufferIndexCount)
        fail("%s at buffer index %lu; indices run from 0 to %lu", call, ul(index),
             ul(kBufferIndexCount - 1));
}

void ComputeEncoderImpl::setPipeline(const PipelineImpl* pipeline) {
    requireOpen("setComputePipelineState");
    if (!pipeline) fail("setComputePipelineState without a pipeline state");
    if (pipeline->device() != device())
        fail("the pipeline state of kernel %s belongs to another device than the encoder's queue",
             pipeline->kernel()->name.c_str());
    pipeline_ = pipeline;
}

void ComputeEncoderImpl::setBuffer(const BufferImpl* buffer, NS::UInteger offset, NS::UInteger index) {
    requireOpen("setBuffer");
    requireIndex(index, "setBuffer");
    Binding& b = bindings_[index];
    // The slot is emptied first, since runDispatch looks at bytes before buffer: bytes left from
    // an earlier setBytes would hide the new buffer. With a null buffer the slot stays empty,
    // which unbinds the index.
    b = Binding();
    if (!buffer) return;
    if (buffer->device() != device())
        fail("setBuffer at index %lu with a buffer of another device than the encoder's queue", ul(index));
    // An offset equal to the length passes and leaves 0 bytes to the kernel. One more would make
    // length - offset in runDispatch wrap round to a huge unsigned value.
    if (offset > buffer->length())
        fail("setBuffer at index %lu with offset %lu beyond the buffer's %lu bytes", ul(index),
             ul(offset), ul(buffer->length()));
    b.buffer = buffer;
    // Noted now because the buffer may be gone when the dispatch runs; runDispatch hands it to
    // bufferAlive before it touches the storage.
    b.serial = buffer->serial();
    b.offset = offset;
}

void ComputeEncoderImpl::setBytes(const void* bytes, NS::UInteger length, NS::UInteger index) {
    requireOpen("setBytes");
    requireIndex(index, "setBytes");
    if (length > kMaxSetBytesLength)
        fail("setBytes of %lu bytes at index %lu; at most %lu are allowed", ul(length), ul(index),
             ul(kMaxSetBytesLength));
    // Unlike a null buffer in setBuffer, null bytes do not unbind the index; they abort.
    if (!bytes || length == 0) fail("setBytes at index %lu without bytes", ul(index));
    Binding& b = bindings_[index];
    b = Binding();
    b.bytes = commandBuffer_->keepBytes(bytes, length);
}

void ComputeEncoderImpl::dispatch(MTL::Size groups, MTL::Size threads) {
    requireOpen("dispatchThreadgroups");
    if (!pipeline_) fail("dispatchThreadgroups before setComputePipelineState");
    const KernelInfo& kernel = *pipeline_->kernel();
    // runDispatch walks x and y and reads no depth, so other depths have to stop here.
    if (groups.depth != 1 || threads.depth != 1)
        fail("kernel %s dispatched with a depth other than 1, which is not modelled", kernel.name.c_str());
    // Zero has to be ruled out before fitsCoordinates divides by these sizes. Group counts are not
    // tested for zero, so an empty grid is still recorded and counted.
    if (threads.width == 0 || threads.height == 0 ||
        threads.width * threads.height > kMaxThreadsPerThreadgroup)
        fail("kernel %s dispatched with threadgroups of %lu x %lu threads; 1 to %lu are allowed",
             kernel.name.c_str(), ul(threads.width), ul(threads.height), ul(kMaxThreadsPerThreadgroup));
    if (!fitsCoordinates(groups.width, threads.width) || !fitsCoordinates(groups.height, threads.height))
        fail("kernel %s dispatched over a grid beyond 32-bit coordinates", kernel.name.c_str());
    // Bit i of indicesRead stands for buffer index i: a mask of binary 101 demands bindings at 0
    // and 2, while index 1 may stay empty.
    for (NS::UInteger i = 0; i < kBufferIndexCount; ++i)
        if ((kernel.indicesRead >> i & 1u) && !bindings_[i].buffer && !bindings_[i].bytes)
            fail("kernel %s reads buffer index %lu, which is not bound", kernel.name.c_str(), ul(i));
    Dispatch d;
    d.kernel = pipeline_->kernel();
    d.threadgroups = groups;
    d.threadsPerGroup = threads;
    // The bindings are copied, so a later setBuffer or setBytes affects later dispatches and not
    // this one.
    for (NS::UInteger i = 0; i < kBufferIndexCount; ++i) d.bindings[i] = bindings_[i];
    commandBuffer_->record(std::move(d));
    count(Event::Dispatch);
}

void ComputeEncoderImpl::end() {
    requireOpen("endEncoding");
    // From here on a second endEncoding fails in requireOpen, as do further bindings and
    // dispatches.
    ended_ = true;
    commandBuffer_->closeEncoder(this);
}

}  // namespace detail
}  // namespace StandIn

using StandIn::detail::ComputeEncoderImpl;
using StandIn::detail::impl;

namespace {
// The downcast is unchecked and relies on the object having been made as a ComputeEncoderImpl.
ComputeEncoderImpl* encoder(CommandEncoder* e) { return static_cast<ComputeEncoderImpl*>(e); }
}  // namespace

Device* CommandEncoder::device() const {
    return static_cast<const ComputeEncoderImpl*>(this)->device();
}
void CommandEncoder::endEncoding() { encoder(this)->end(); }

void ComputeCommandEncoder::setComputePipelineState(const ComputePipelineState* state) {
    encoder(this)->setPipeline(state ? impl(state) : nullptr);
}
void ComputeCommandEncoder::setBuffer(const Buffer* buffer, NS::UInteger offset, NS::UInteger index) {
    encoder(this)->setBuffer(buffer ? impl(buffer) : nullptr, offset, index);
}
void ComputeCommandEncoder::setBytes(const void* bytes, NS::UInteger length, NS::UInteger index) {
    encoder(this)->setBytes(bytes, length, index);
}
void ComputeCommandEncoder::dispatchThreadgroups(Size threadgroupsPerGrid, Size threadsPerThreadgroup) {
    encoder(this)->dispatch(threadgroupsPerGrid, threadsPerThreadgroup);
}

}  // namespace MTL
