// The whole-frame render runs once per processor, and again after a run
// that failed.

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "RenderOnce.h"

namespace ostrel {
namespace {

// Exercises a run-once gate, first on one thread, then with threads racing into it. A callable
// that throws passes its exception to its caller and leaves done() false, so a later call runs its
// own callable.
TEST(RenderOnce, AFailedRunStaysNotRunAndTheNextPassRunsAgain)
{
    RenderOnce once;
    int runs = 0;
    EXPECT_THROW(once.run([&] {
        ++runs;
        throw std::bad_alloc();
    }),
                 std::bad_alloc);
    EXPECT_FALSE(once.done());
    once.run([&] { ++runs; });
    EXPECT_TRUE(once.done());
    once.run([&] { ++runs; });
    // The throwing run and its successor count; a third would mean the last call was not skipped.
    EXPECT_EQ(runs, 2);
}

TEST(RenderOnce, ConcurrentPassesRunOnceAndAllSeeItsResult)
{
    RenderOnce once;
    std::atomic<int> runs{0};
    int result = 0;  // written by the run, read by every thread after it
    std::atomic<int> seen{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&] {
            once.run([&] {
                ++runs;
                // Holds the run open so other threads are likely to arrive during it.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                result = 42;
            });
            // A plain int, so run() must order the write before this read.
            if (result == 42)
                ++seen;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(seen.load(), 16);
}

TEST(RenderOnce, AThreadWaitingOnAFailedRunTakesOver)
{
    RenderOnce once;
    std::atomic<int> attempts{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            // An exception leaving the thread's function would call std::terminate.
            try {
                once.run([&] {
                    // The first attempt fails, the second succeeds.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    if (attempts++ == 0)
                        throw std::bad_alloc();
                });
            } catch (const std::bad_alloc&) {
                ++failures;
            }
        });
    for (std::thread& t : threads)
        t.join();
    // Of four threads, one throws, one succeeds and two skip their callable.
    EXPECT_EQ(attempts.load(), 2);
    EXPECT_EQ(failures.load(), 1);
    EXPECT_TRUE(once.done());
}

}  // namespace
}  // namespace ostrel
