#include "ThreadPool.h"

#include <MetalStandIn/StandIn.hpp>
#include <atomic>

namespace MTL {
namespace StandIn {
namespace detail {

struct ThreadPool::Job {
    Job(std::size_t n, const std::function<void(std::size_t)>& w) : count(n), work(w) {}

    const std::size_t count;
    const std::function<void(std::size_t)>& work;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;
    std::condition_variable finishedCv;
    bool finished = false;
};

ThreadPool::ThreadPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void ThreadPool::run(std::size_t count, const std::function<void(std::size_t)>& work) {
    if (count == 0) return;
    auto job = std::make_shared<Job>(count, work);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(job);
    }
    wake_.notify_all();
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finishedCv.wait(lock, [&] { return job->finished; });
}

void ThreadPool::serve() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, with nothing left to do
            job = jobs_.front();
        }
        // Claimed indices past the end mean the job is handed out entirely;
        // `work` is not touched after the last claim returns.
        for (std::size_t i; (i = job->next.fetch_add(1, std::memory_order_relaxed)) < job->count;) {
            job->work(i);
            if (job->done.fetch_add(1, std::memory_order_acq_rel) + 1 == job->count) {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->finished = true;
                job->finishedCv.notify_all();
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (!jobs_.empty() && jobs_.front() == job) jobs_.pop_front();
    }
}

namespace {

struct PoolSlot {
    std::mutex mutex;
    unsigned requested = 0;  // 0: the default
    std::shared_ptr<ThreadPool> pool;
};

PoolSlot& poolSlot() {
    static PoolSlot* s = new PoolSlot;
    return *s;
}

unsigned defaultThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? n : 1;
}

}  // namespace

std::shared_ptr<ThreadPool> currentPool() {
    PoolSlot& s = poolSlot();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.pool) s.pool = std::make_shared<ThreadPool>(s.requested ? s.requested : defaultThreads());
    return s.pool;
}

}  // namespace detail

void setThreadPoolSize(unsigned threads) {
    detail::PoolSlot& s = detail::poolSlot();
    std::shared_ptr<detail::ThreadPool> old;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.requested = threads;
        const unsigned size = threads ? threads : detail::defaultThreads();
        if (s.pool && s.pool->size() == size) return;
        old.swap(s.pool);  // the next dispatch starts a pool of the new size
    }
    // The old pool ends once the dispatches still on it have finished;
    // `old` may be the last holder, so this may join its threads here.
}

unsigned threadPoolSize() {
    detail::PoolSlot& s = detail::poolSlot();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.requested ? s.requested : detail::defaultThreads();
}

}  // namespace StandIn
}  // namespace MTL
