// Placeholder bodies so that users can link while the stand-in is written.
#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <MetalStandIn/StandIn.hpp>
#include <cstdio>
#include <cstdlib>

namespace {
// Ends the process instead of returning a made-up value. noreturn also lets the bodies below that
// owe a result compile without a return statement.
[[noreturn]] void notYet(const char* what) {
    std::fprintf(stderr, "Metal stand-in: %s is not written yet\n", what);
    std::abort();
}
}  // namespace
// Stands where a function body would, so __func__ is expanded inside each function and gives that
// function's name. The name comes without its class: CommandQueue::label and CommandBuffer::label
// both print "label", and overloads look alike too.
#define NY { notYet(__func__); }

namespace NS {
// The constructor and destructor have real bodies, so objects of derived classes can be built and
// destroyed directly. The count stays at 1, because retain and release abort before changing it.
Object::Object() : retainCount_(1) {}
Object::~Object() = default;
// The definitions that follow are ordinary external symbols. A program can hold only one
// definition of each, so a function that gets its body in another source of the same link has to
// leave this list.
Object* Object::retain() NY
void Object::release() NY
Object* Object::autorelease() NY
UInteger Object::retainCount() const NY
String* String::string(const char*, StringEncoding) NY
String* String::alloc() NY
String* String::init(const char*, StringEncoding) NY
const char* String::utf8String() const NY
UInteger String::length() const NY
bool String::isEqualToString(const String*) const NY
URL* URL::fileURLWithPath(const String*) NY
const char* URL::fileSystemRepresentation() const NY
Integer Error::code() const NY
String* Error::localizedDescription() const NY
AutoreleasePool* AutoreleasePool::alloc() NY
AutoreleasePool* AutoreleasePool::init() NY
void AutoreleasePool::drain() NY
}  // namespace NS

namespace MTL {
// Aborts rather than returning null, so a caller's fallback for a missing device is not reached:
// the process ends inside the call.
Device* CreateSystemDefaultDevice() NY
NS::String* Device::name() const NY
NS::UInteger Device::maxBufferLength() const NY
CommandQueue* Device::newCommandQueue() NY
Buffer* Device::newBuffer(NS::UInteger, ResourceOptions) NY
Library* Device::newLibrary(const NS::String*, const CompileOptions*, NS::Error**) NY
Library* Device::newLibrary(const NS::URL*, NS::Error**) NY
ComputePipelineState* Device::newComputePipelineState(const Function*, NS::Error**) NY
Device* CommandQueue::device() const NY
NS::String* CommandQueue::label() const NY
void CommandQueue::setLabel(const NS::String*) NY
CommandBuffer* CommandQueue::commandBuffer() NY
Device* Resource::device() const NY
StorageMode Resource::storageMode() const NY
NS::UInteger Buffer::length() const NY
void* Buffer::contents() NY
CompileOptions* CompileOptions::alloc() NY
CompileOptions* CompileOptions::init() NY
Device* Function::device() const NY
NS::String* Function::name() const NY
Device* Library::device() const NY
Function* Library::newFunction(const NS::String*) NY
Device* ComputePipelineState::device() const NY
NS::UInteger ComputePipelineState::threadExecutionWidth() const NY
NS::UInteger ComputePipelineState::maxTotalThreadsPerThreadgroup() const NY
Device* CommandEncoder::device() const NY
void CommandEncoder::endEncoding() NY
void ComputeCommandEncoder::setComputePipelineState(const ComputePipelineState*) NY
void ComputeCommandEncoder::setBuffer(const Buffer*, NS::UInteger, NS::UInteger) NY
void ComputeCommandEncoder::setBytes(const void*, NS::UInteger, NS::UInteger) NY
void ComputeCommandEncoder::dispatchThreadgroups(Size, Size) NY
Device* CommandBuffer::device() const NY
CommandQueue* CommandBuffer::commandQueue() const NY
NS::String* CommandBuffer::label() const NY
void CommandBuffer::setLabel(const NS::String*) NY
CommandBufferStatus CommandBuffer::status() const NY
ComputeCommandEncoder* CommandBuffer::computeCommandEncoder() NY
void CommandBuffer::addCompletedHandler(const HandlerFunction&) NY
void CommandBuffer::commit() NY
void CommandBuffer::waitUntilCompleted() NY

namespace StandIn {
// Really stores its three arguments, so Bindings can be constructed, while the accessors below
// abort as soon as a slot is looked at.
Bindings::Bindings(const char* k, std::uint32_t m, const Slot* s) : kernelName_(k), indicesRead_(m), slots_(s) {}
const void* Bindings::at(NS::UInteger, NS::UInteger) const NY
void* Bindings::mutableAt(NS::UInteger, NS::UInteger) const NY
NS::UInteger Bindings::length(NS::UInteger) const NY
void installKernelProgram(const KernelProgram&) {}
// Empty instead of aborting, like its install counterpart: a program can register and withdraw its
// kernels and carry on, but nothing is recorded. The first sign of trouble comes later, from a
// call that does abort.
void uninstallKernelProgram(const KernelProgram&) {}
MTL::Device* newDevice(const char*) NY
void setThreadExecutionWidth(MTL::Device*, NS::UInteger) NY
void setThreadPoolSize(unsigned) {}
// The setter above drops its argument quietly, yet asking for the size aborts, so a size that was
// set cannot be read back.
unsigned threadPoolSize() NY
void setQueueAddressReuse(bool) NY
void setQueuePaused(MTL::CommandQueue*, bool) NY
void waitUntilIdle(MTL::CommandQueue*) NY
std::size_t liveObjects(ObjectKind) NY
Counters counters() NY
void resetCounters() NY
void setCompileFailure(bool) NY
void setPipelineFailure(const char*) NY
void setBufferFailureAt(std::uint64_t) NY
void setCompileDelay(std::chrono::milliseconds) NY
void resetFaults() NY
std::string libraryFileText(const std::vector<std::string>&) NY
bool writeLibraryFile(const std::string&, const std::vector<std::string>&, std::string*) NY
}  // namespace StandIn
}  // namespace MTL
