// Command queues: each runs its committed command buffers one after the
// other, in commit order, on a thread of its own.
#include <Metal/Metal.hpp>
#include <algorithm>

#include "Commands.h"
#include "Fail.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

// Queue memory kept back while address reuse is on.
struct QueueMemory {
    std::mutex mutex;
    bool reuse = false;
    std::vector<void*> released;
};

// Allocated once and never deleted, so a queue released while the process is exiting still finds a
// valid mutex and list.
QueueMemory& queueMemory() {
    static QueueMemory* m = new QueueMemory;
    return *m;
}

// Workers of paused queues, for resetFaults.
struct PausedWorkers {
    std::mutex mutex;
    std::vector<std::weak_ptr<QueueWorker>> workers;
};

PausedWorkers& pausedWorkers() {
    static PausedWorkers* p = new PausedWorkers;
    return *p;
}

}  // namespace

// Turning reuse off also frees the blocks kept so far. They are swapped out under the lock and
// deleted after it is dropped.
void setAddressReuse(bool reuse) {
    QueueMemory& m = queueMemory();
    std::vector<void*> freed;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.reuse = reuse;
        if (!reuse) freed.swap(m.released);
    }
    for (void* p : freed) ::operator delete(p);
}

// Takes the whole list first and resumes afterwards, so the list's mutex is never held while a
// worker's mutex is taken. Workers that have gone since fail to lock and are skipped.
void resumeAllQueues() {
    std::vector<std::weak_ptr<QueueWorker>> workers;
    {
        PausedWorkers& p = pausedWorkers();
        std::lock_guard<std::mutex> lock(p.mutex);
        workers.swap(p.workers);
    }
    for (const auto& w : workers)
        if (std::shared_ptr<QueueWorker> worker = w.lock()) worker->setPaused(false);
}

// Hands out the block released last: after queues at A and then B are released, the next queue
// lands at B and the one after at A. Every block fits, since QueueImpl is final and all of them
// have its size.
void* QueueImpl::operator new(std::size_t size) {
    QueueMemory& m = queueMemory();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.reuse && !m.released.empty()) {
            void* p = m.released.back();
            m.released.pop_back();
            return p;
        }
    }
    return ::operator new(size);
}

// The destructor has already run, so what is kept is raw memory and not a live queue.
void QueueImpl::operator delete(void* p) {
    QueueMemory& m = queueMemory();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.reuse) {
            m.released.push_back(p);
            return;
        }
    }
    ::operator delete(p);
}

QueueImpl::QueueImpl(DeviceImpl* device)
    : device_(device), worker_(std::make_shared<QueueWorker>()) {}

QueueImpl::~QueueImpl() {
    // No command buffer can be pending here, since each one retains the queue until it is
    // destroyed.
    worker_->stop();
    if (label_) label_->release();
}

void QueueImpl::setLabel(StringImpl* label) {
    if (label_) label_->release();
    label_ = label;
}

QueueImpl* impl(const MTL::CommandQueue* q) {
    return static_cast<QueueImpl*>(const_cast<MTL::CommandQueue*>(q));
}

// The thread starts with the first submission, so a queue that never commits anything has none.
// The count rises under the same lock as the push, so waitUntilIdle() cannot miss a command
// buffer.
void QueueWorker::submit(CommandBufferImpl* commandBuffer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(commandBuffer);
        ++inFlight_;
        // The thread holds the worker, so it may outlive the queue.
        if (!thread_.joinable()) thread_ = std::thread(&QueueWorker::serve, shared_from_this());
    }
    wake_.notify_one();
}

void QueueWorker::setPaused(bool paused) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        paused_ = paused;
    }
    if (paused) {
        PausedWorkers& p = pausedWorkers();
        std::lock_guard<std::mutex> lock(p.mutex);
        // Only a weak reference, so the list does not keep a worker alive. A worker paused twice
        // is listed twice, which is harmless because resuming it again changes nothing.
        p.workers.push_back(weak_from_this());
    }
    wake_.notify_one();
}

void QueueWorker::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (paused_ && !pending_.empty())
        fail("waiting for a paused queue that holds command buffers would never return");
    // An empty pending_ would not do, as the command buffer being run has already been taken off
    // it; inFlight_ still counts that one.
    idle_.wait(lock, [&] { return inFlight_ == 0; });
}

void QueueWorker::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Moved out so that the join happens without the mutex, which serve() needs in order to
        // see stopping_ and leave.
        thread.swap(thread_);
    }
    wake_.notify_one();
    if (!thread.joinable()) return;
    // The last command buffer may take the queue with it on this very thread.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

// Owning self keeps the mutex and the condition variables alive after the thread has been detached
// and the queue is gone.
void QueueWorker::serve(std::shared_ptr<QueueWorker> self) {
    for (;;) {
        CommandBufferImpl* next = nullptr;
        {
            std::unique_lock<std::mutex> lock(self->mutex_);
            // Wakes to run work when not paused, or to leave when stopping with nothing pending. A
            // paused worker with an empty list can therefore still be stopped.
            self->wake_.wait(lock, [&] {
                return (!self->paused_ && !self->pending_.empty()) ||
                       (self->stopping_ && self->pending_.empty());
            });
            if (self->pending_.empty()) return;
            next = self->pending_.front();
            self->pending_.pop_front();
        }
        // Runs without the lock, so a completion handler may commit further command buffers to
        // this queue. The pointer must not be used afterwards, as execute() may have destroyed the
        // object.
        next->execute();  // lets go of the reference
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            // Lowered only after execute() has returned, so an idle queue has also run its
            // handlers and dropped the worker's reference.
            --self->inFlight_;
        }
        self->idle_.notify_all();
    }
}

}  // namespace detail

void setQueuePaused(MTL::CommandQueue* queue, bool paused) {
    detail::impl(queue)->worker()->setPaused(paused);
}

void waitUntilIdle(MTL::CommandQueue* queue) { detail::impl(queue)->worker()->waitUntilIdle(); }

}  // namespace StandIn

using StandIn::detail::impl;

CommandQueue* Device::newCommandQueue() { return new StandIn::detail::QueueImpl(StandIn::detail::impl(this)); }

Device* CommandQueue::device() const { return impl(this)->device(); }

NS::String* CommandQueue::label() const { return impl(this)->label(); }

void CommandQueue::setLabel(const NS::String* label) {
    // The new string's reference passes to the queue, which releases it when the label is replaced
    // or the queue is destroyed; null removes the label.
    impl(this)->setLabel(label ? StandIn::detail::newString(StandIn::detail::textOf(label)) : nullptr);
}

CommandBuffer* CommandQueue::commandBuffer() {
    return (new StandIn::detail::CommandBufferImpl(impl(this)))->autorelease();
}

}  // namespace MTL
