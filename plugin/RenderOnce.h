// A once flag for the whole-frame render of one processor: the first thread
// runs it, threads arriving meanwhile wait, later ones go straight on. Unlike
// std::call_once it is plainly specified when the run throws: the flag goes
// back to "not run" and the next thread to pass runs again.
#pragma once

#include <condition_variable>
#include <mutex>

namespace ostrel {

class RenderOnce {
public:
    template <class Run>
    void run(Run&& runOnce)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        ended_.wait(lock, [this] { return state_ != State::Running; });
        if (state_ == State::Done)
            return;
        state_ = State::Running;
        lock.unlock();
        try {
            runOnce();
        } catch (...) {
            finish(lock, State::NotRun);
            throw;
        }
        finish(lock, State::Done);
    }

    bool done() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return state_ == State::Done;
    }

private:
    enum class State { NotRun, Running, Done };

    void finish(std::unique_lock<std::mutex>& lock, State state)
    {
        lock.lock();
        state_ = state;
        lock.unlock();
        ended_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    State state_ = State::NotRun;
};

}  // namespace ostrel
