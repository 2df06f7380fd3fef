// Command buffers: recorded while encoding, run by the queue's worker after
// commit, then their completion handlers, once each.
#include <Metal/Metal.hpp>

#include "Commands.h"
#include "Fail.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

const char* labelText(const StringImpl* label) { return label ? label->text().c_str() : "(unlabelled)"; }

}  // namespace

// The reference keeps the queue, and so its worker, alive for as long as any of its command
// buffers exists.
CommandBufferImpl::CommandBufferImpl(QueueImpl* queue) : queue_(queue) { queue_->retain(); }

// Dropping the queue may destroy it. When the worker held the last reference to this command
// buffer, that happens on the worker's own thread, a case QueueWorker::stop() handles.
CommandBufferImpl::~CommandBufferImpl() {
    if (label_) label_->release();
    queue_->release();
}

CommandBufferImpl* impl(const MTL::CommandBuffer* c) {
    return static_cast<CommandBufferImpl*>(const_cast<MTL::CommandBuffer*>(c));
}

// Takes over the caller's reference to the new label, so it is not retained here; null just clears
// the old one.
void CommandBufferImpl::setLabel(StringImpl* label) {
    if (label_) label_->release();
    label_ = label;
}

// The pointer serves only as an identity for closeEncoder() to compare; it is neither retained nor
// dereferenced.
void CommandBufferImpl::openEncoder(const void* encoder) {
    if (status() != CommandBufferStatusNotEnqueued)
        fail("an encoder was asked of command buffer %s after commit", labelText(label_));
    if (openEncoder_)
        fail("an encoder was asked of command buffer %s before the previous one ended encoding",
             labelText(label_));
    openEncoder_ = encoder;
}

void CommandBufferImpl::closeEncoder(const void* encoder) {
    // An encoder that is not the open one changes nothing, so a late call cannot close its
    // successor.
    if (openEncoder_ == encoder) openEncoder_ = nullptr;
}

const std::vector<unsigned char>* CommandBufferImpl::keepBytes(const void* bytes, NS::UInteger length) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    // bytes_ is a deque, so appending never moves the vectors already in it and the pointers held
    // by earlier bindings stay good.
    bytes_.emplace_back(p, p + length);
    return &bytes_.back();
}

void CommandBufferImpl::addHandler(const HandlerFunction& handler) {
    if (status() != CommandBufferStatusNotEnqueued)
        fail("a completed handler was added to command buffer %s after commit", labelText(label_));
    handlers_.push_back(handler);
}

void CommandBufferImpl::commit() {
    if (status() != CommandBufferStatusNotEnqueued)
        fail("command buffer %s was committed twice", labelText(label_));
    if (openEncoder_)
        fail("command buffer %s was committed before its encoder ended encoding", labelText(label_));
    status_.store(CommandBufferStatusCommitted);
    count(Event::Commit);
    // This reference belongs to the worker and must be taken before submit(), since the worker may
    // run the command buffer and release it at once. It also lets the caller's autorelease pool
    // drain before the work is done.
    retain();
    queue_->worker()->submit(this);
}

void CommandBufferImpl::wait() {
    if (status() == CommandBufferStatusNotEnqueued)
        fail("waiting for command buffer %s, which was never committed, would never return",
             labelText(label_));
    std::unique_lock<std::mutex> lock(completion_->mutex);
    // The predicate is tested before sleeping, so a wait that begins after completion returns
    // immediately.
    completion_->cv.wait(lock, [&] { return completion_->done; });
}

// Runs on the queue's worker thread. The status turns Completed before the handlers run, so a
// handler sees the finished state, whereas wait() returns only after every handler has run and
// been destroyed.
void CommandBufferImpl::execute() {
    status_.store(CommandBufferStatusScheduled);
    for (const Dispatch& d : dispatches_) runDispatch(d);
    status_.store(CommandBufferStatusCompleted);
    for (HandlerFunction& handler : handlers_) {
        // Inside a pool, as a dispatch queue's blocks are.
        ScopedAutoreleasePool pool;
        handler(this);
        // Destroyed at once: what it captured is let go before anyone
        // waiting hears of the completion.
        handler = nullptr;
    }
    handlers_.clear();
    // Dispatches go before the bytes, because their bindings point into bytes_.
    dispatches_.clear();
    bytes_.clear();
    // The release below may destroy this object, so the completion is held by a local copy and no
    // member is touched afterwards. Signalling after the release means that a woken waiter finds
    // the worker's reference already gone.
    const std::shared_ptr<Completion> completion = completion_;
    release();  // the worker's reference; may be the last
    {
        std::lock_guard<std::mutex> lock(completion->mutex);
        completion->done = true;
    }
    completion->cv.notify_all();
}

}  // namespace detail
}  // namespace StandIn

using StandIn::detail::impl;

Device* CommandBuffer::device() const { return impl(this)->queue()->device(); }
CommandQueue* CommandBuffer::commandQueue() const { return impl(this)->queue(); }
NS::String* CommandBuffer::label() const { return impl(this)->label(); }

void CommandBuffer::setLabel(const NS::String* label) {
    impl(this)->setLabel(label ? StandIn::detail::newString(StandIn::detail::textOf(label)) : nullptr);
}

CommandBufferStatus CommandBuffer::status() const { return impl(this)->status(); }

ComputeCommandEncoder* CommandBuffer::computeCommandEncoder() {
    // The encoder is autoreleased, so the caller does not own it and must retain it to keep it
    // beyond the current pool.
    return (new StandIn::detail::ComputeEncoderImpl(impl(this)))->autorelease();
}

void CommandBuffer::addCompletedHandler(const HandlerFunction& handler) { impl(this)->addHandler(handler); }
void CommandBuffer::commit() { impl(this)->commit(); }
void CommandBuffer::waitUntilCompleted() { impl(this)->wait(); }

}  // namespace MTL
