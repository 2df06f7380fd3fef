// Command queues, command buffers and compute encoders: what is recorded
// while encoding and run by the queue's worker after commit.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Objects.h"

namespace MTL {
namespace StandIn {
namespace detail {

class CommandBufferImpl;

// One binding of an encoder: a buffer at an offset, or a setBytes copy.
struct Binding {
    const BufferImpl* buffer = nullptr;
    std::uint64_t serial = 0;  // the buffer's, to tell it from a later one at its address
    NS::UInteger offset = 0;
    const std::vector<unsigned char>* bytes = nullptr;  // owned by the command buffer
};

struct Dispatch {
    std::shared_ptr<const KernelInfo> kernel;
    MTL::Size threadgroups;
    MTL::Size threadsPerGroup;
    Binding bindings[kBufferIndexCount];
};

// The thread that runs one queue's command buffers in commit order. Shared
// by the queue and the thread, so either may end first.
class QueueWorker : public std::enable_shared_from_this<QueueWorker> {
public:
    QueueWorker() = default;
    ~QueueWorker() = default;
    QueueWorker(const QueueWorker&) = delete;
    QueueWorker& operator=(const QueueWorker&) = delete;

    void submit(CommandBufferImpl* commandBuffer);  // takes over a reference
    void setPaused(bool paused);
    void waitUntilIdle();
    // Ends the thread; the queue is going, so nothing is pending.
    void stop();

private:
    static void serve(std::shared_ptr<QueueWorker> self);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<CommandBufferImpl*> pending_;
    std::size_t inFlight_ = 0;  // pending or running
    bool paused_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class QueueImpl final : public MTL::CommandQueue {
public:
    explicit QueueImpl(DeviceImpl* device);
    ~QueueImpl() override;
    DeviceImpl* device() const { return device_.get(); }
    const std::shared_ptr<QueueWorker>& worker() const { return worker_; }
    StringImpl* label() const { return label_; }
    void setLabel(StringImpl* label);

    // The address-reuse hook: see setQueueAddressReuse.
    static void* operator new(std::size_t size);
    static void operator delete(void* p);

private:
    DeviceRef device_;
    std::shared_ptr<QueueWorker> worker_;
    StringImpl* label_ = nullptr;
    Live<ObjectKind::CommandQueue> live_;
};
QueueImpl* impl(const MTL::CommandQueue* q);

// What waiters see; outlives the command buffer when nobody waits.
struct Completion {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
};

class CommandBufferImpl final : public MTL::CommandBuffer {
public:
    explicit CommandBufferImpl(QueueImpl* queue);
    ~CommandBufferImpl() override;

    QueueImpl* queue() const { return queue_; }
    StringImpl* label() const { return label_; }
    void setLabel(StringImpl* label);
    CommandBufferStatus status() const { return status_.load(); }

    void openEncoder(const void* encoder);
    void closeEncoder(const void* encoder);
    const std::vector<unsigned char>* keepBytes(const void* bytes, NS::UInteger length);
    void record(Dispatch dispatch) { dispatches_.push_back(std::move(dispatch)); }
    void addHandler(const HandlerFunction& handler);
    void commit();
    void wait();

    // On the queue's worker: the work, the handlers, then the completion.
    void execute();

private:
    QueueImpl* queue_;  // retained
    StringImpl* label_ = nullptr;
    std::atomic<CommandBufferStatus> status_{CommandBufferStatusNotEnqueued};
    const void* openEncoder_ = nullptr;
    std::vector<Dispatch> dispatches_;
    std::deque<std::vector<unsigned char>> bytes_;
    std::vector<HandlerFunction> handlers_;
    std::shared_ptr<Completion> completion_ = std::make_shared<Completion>();
    Live<ObjectKind::CommandBuffer> live_;
};
CommandBufferImpl* impl(const MTL::CommandBuffer* c);

class ComputeEncoderImpl final : public MTL::ComputeCommandEncoder {
public:
    explicit ComputeEncoderImpl(CommandBufferImpl* commandBuffer);
    ~ComputeEncoderImpl() override;

    DeviceImpl* device() const { return commandBuffer_->queue()->device(); }
    void setPipeline(const PipelineImpl* pipeline);
    void setBuffer(const BufferImpl* buffer, NS::UInteger offset, NS::UInteger index);
    void setBytes(const void* bytes, NS::UInteger length, NS::UInteger index);
    void dispatch(MTL::Size threadgroups, MTL::Size threadsPerGroup);
    void end();

private:
    void requireOpen(const char* call) const;
    static void requireIndex(NS::UInteger index, const char* call);

    CommandBufferImpl* commandBuffer_;  // retained
    const PipelineImpl* pipeline_ = nullptr;
    Binding bindings_[kBufferIndexCount];
    bool ended_ = false;
    Live<ObjectKind::ComputeCommandEncoder> live_;
};

// Runs one recorded dispatch over the thread pool.
void runDispatch(const Dispatch& dispatch);

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
