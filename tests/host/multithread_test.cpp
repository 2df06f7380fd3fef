/*
 * These tests call the host's multithread suite directly, without a plug-in. A worker function
 * runs on the suite's threads and records what it observes in a shared struct of atomics, which
 * the test reads once multiThread has returned. The mutex test also uses a spawned thread, because
 * only another thread can see a recursive mutex as held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "ofxMultiThread.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {
namespace {

// Shared by all workers at once, hence the atomic counters. The suite pointer must be set before
// the threads start and is only read after that.
struct Seen {
  const OfxMultiThreadSuiteV1* suite;
  std::atomic<int> calls{0};
  std::atomic<int> badIndex{0};
  std::atomic<int> nested{0};
  std::atomic<unsigned> max{0};
};

void record(unsigned index, unsigned count, void* arg) {
  auto* s = static_cast<Seen*>(arg);
  // 999 is no index used here, so a call that leaves it untouched counts as a bad index.
  unsigned reported = 999;
  s->suite->multiThreadIndex(&reported);
  if (reported != index || !s->suite->multiThreadIsSpawnedThread()) ++s->badIndex;
  // The worker passes itself on, which would recurse without end if the host ran nested calls. The
  // refusal is what stops it.
  if (s->suite->multiThread(record, 2, arg) == kOfxStatErrExists) ++s->nested;
  s->max = count;
  ++s->calls;
}

TEST(MultiThreadSuite, RunsEveryIndexOnSpawnedThreads) {
  HostOptions o;
  o.cpuCount = 5;
  Host host(o);
  Host::ThreadScope scope(&host);
  const auto* mt = static_cast<const OfxMultiThreadSuiteV1*>(host.fetchSuite(kOfxMultiThreadSuite, 1));
  unsigned cpus = 0;
  ASSERT_EQ(mt->multiThreadNumCPUs(&cpus), kOfxStatOK);
  EXPECT_EQ(cpus, 5u);
  Seen seen;
  seen.suite = mt;
  // Asks for 7 threads on a host configured for 5. Every index must still run, and each worker
  // must be told 7.
  ASSERT_EQ(mt->multiThread(record, 7, &seen), kOfxStatOK);
  EXPECT_EQ(seen.calls, 7);
  EXPECT_EQ(seen.badIndex, 0);
  EXPECT_EQ(seen.nested, 7);  // a nested call is refused, not run
  EXPECT_EQ(seen.max, 7u);
  unsigned index = 9;
  // Back on the calling thread, which isn't a spawned one and has index 0.
  ASSERT_EQ(mt->multiThreadIndex(&index), kOfxStatOK);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(mt->multiThreadIsSpawnedThread(), 0);
}

TEST(MultiThreadSuite, MutexesLockRecursivelyAndTryLockFailsWhenHeld) {
  Host host;
  const auto* mt = static_cast<const OfxMultiThreadSuiteV1*>(host.fetchSuite(kOfxMultiThreadSuite, 1));
  OfxMutexHandle m = nullptr;
  ASSERT_EQ(mt->mutexCreate(&m, 1), kOfxStatOK);  // created locked once by this thread
  EXPECT_EQ(mt->mutexLock(m), kOfxStatOK);
  struct Arg {
    const OfxMultiThreadSuiteV1* mt;
    OfxMutexHandle m;
    std::atomic<int> tryStatus{-1};
  } arg{mt, m};
  // The attempt has to come from another thread, since this one already owns the mutex and could
  // lock it again.
  mt->multiThread(
      [](unsigned, unsigned, void* a) {
        auto* p = static_cast<Arg*>(a);
        p->tryStatus = p->mt->mutexTryLock(p->m);
      },
      1, &arg);
  EXPECT_EQ(arg.tryStatus, kOfxStatFailed);
  // Two unlocks match the two locks, the one from creation and the explicit one, so the mutex is
  // free when it is destroyed.
  EXPECT_EQ(mt->mutexUnLock(m), kOfxStatOK);
  EXPECT_EQ(mt->mutexUnLock(m), kOfxStatOK);
  EXPECT_EQ(mt->mutexDestroy(m), kOfxStatOK);
  EXPECT_EQ(mt->mutexLock(nullptr), kOfxStatErrBadHandle);
}

}  // namespace
}  // namespace host
}  // namespace ostrel
