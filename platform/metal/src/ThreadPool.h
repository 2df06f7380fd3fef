// The threads that run dispatches: every thread of the pool takes
// threadgroups of the oldest unfinished dispatch, one at a time, so a
// dispatch spreads over all of them. Shared by every queue.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace MTL {
namespace StandIn {
namespace detail {

class ThreadPool {
public:
    explicit ThreadPool(unsigned threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }
    // Calls work(i) for every i below count on the pool's threads and
    // returns when all have returned.
    void run(std::size_t count, const std::function<void(std::size_t)>& work);

private:
    struct Job;
    void serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// The pool dispatches run on now; a resize takes effect for later dispatches.
std::shared_ptr<ThreadPool> currentPool();

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
