/*
 * Runs a plug-in's function on several host threads at once and gives plug-ins recursive mutexes
 * behind opaque handles. multiThread() starts the threads, joins them and folds their failures
 * into one status; thread-local state lets the index and spawned-thread queries answer for the
 * calling thread.
 */
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "Suites.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {

namespace {

constexpr unsigned kMutexMagic = 0x4d555458u;  // "MUTX"

// Set by multiThread() around the plug-in's function; on other threads they keep these defaults.
thread_local bool s_IsSpawned = false;
thread_local unsigned s_ThreadIndex = 0;

struct HostMutex {
  unsigned magic = kMutexMagic;
  std::recursive_mutex mutex;
};

// A null handle, or one whose block lacks the magic number, gives null, which the callers report
// as a bad handle.
HostMutex* mutexFromHandle(OfxMutexHandle h) {
  auto* m = reinterpret_cast<HostMutex*>(h);
  return m != nullptr && m->magic == kMutexMagic ? m : nullptr;
}

OfxStatus multiThread(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg) {
  if (func == nullptr) return kOfxStatErrValue;
  // A spawned thread may not spawn again: nested calls are refused before a thread starts.
  if (s_IsSpawned) return kOfxStatErrExists;
  Host* host = Host::current();
  if (nThreads == 0) nThreads = host ? host->cpuCount() : 1;
  std::mutex failureMutex;
  bool failed = false;
  auto run = [&](unsigned index) {
    // Host::current() is asked on the new thread too, so the caller's host is put in place there
    // for as long as the function runs.
    Host::ThreadScope scope(host);
    s_IsSpawned = true;
    s_ThreadIndex = index;
    try {
      func(index, nThreads, customArg);
    } catch (...) {
      // A plug-in's exception must not end the process from a host thread.
      std::lock_guard<std::mutex> lock(failureMutex);
      failed = true;
    }
    s_IsSpawned = false;
    s_ThreadIndex = 0;
  };
  std::vector<std::thread> threads;
  try {
    threads.reserve(nThreads);
    for (unsigned i = 0; i < nThreads; ++i) threads.emplace_back(run, i);
  } catch (...) {
    // Threads already started refer to this call's locals, and destroying a joinable std::thread
    // ends the process, so they are joined before returning. With 8 asked for and 5 started, those
    // 5 still ran with nThreads 8.
    for (auto& t : threads) t.join();
    return kOfxStatErrMemory;
  }
  for (auto& t : threads) t.join();
  // After the joins no thread can write `failed`, so it is read without the lock.
  return failed ? kOfxStatFailed : kOfxStatOK;
}

OfxStatus multiThreadNumCPUs(unsigned int* n) {
  if (n == nullptr) return kOfxStatErrValue;
  Host* host = Host::current();
  *n = host ? host->cpuCount() : 1;
  return kOfxStatOK;
}

OfxStatus multiThreadIndex(unsigned int* index) {
  if (index == nullptr) return kOfxStatErrValue;
  *index = s_IsSpawned ? s_ThreadIndex : 0;
  return kOfxStatOK;
}

int multiThreadIsSpawnedThread() { return s_IsSpawned ? 1 : 0; }

OfxStatus mutexCreate(OfxMutexHandle* handle, int lockCount) {
  if (handle == nullptr) return kOfxStatErrValue;
  auto* m = new (std::nothrow) HostMutex;
  if (m == nullptr) return kOfxStatErrMemory;
  // The locks belong to the calling thread. With lockCount 2, that thread must unlock twice before
  // another can enter; zero or less leaves the mutex free.
  for (int i = 0; i < lockCount; ++i) m->mutex.lock();
  *handle = reinterpret_cast<OfxMutexHandle>(m);
  return kOfxStatOK;
}

OfxStatus mutexDestroy(const OfxMutexHandle handle) {
  HostMutex* m = mutexFromHandle(handle);
  if (m == nullptr) return kOfxStatErrBadHandle;
  m->magic = 0;
  delete m;
  return kOfxStatOK;
}

OfxStatus mutexLock(const OfxMutexHandle handle) {
  HostMutex* m = mutexFromHandle(handle);
  if (m == nullptr) return kOfxStatErrBadHandle;
  m->mutex.lock();
  return kOfxStatOK;
}

OfxStatus mutexUnLock(const OfxMutexHandle handle) {
  HostMutex* m = mutexFromHandle(handle);
  if (m == nullptr) return kOfxStatErrBadHandle;
  m->mutex.unlock();
  return kOfxStatOK;
}

OfxStatus mutexTryLock(const OfxMutexHandle handle) {
  HostMutex* m = mutexFromHandle(handle);
  if (m == nullptr) return kOfxStatErrBadHandle;
  // The mutex is recursive, so a thread that already holds it succeeds here and owes one more
  // unlock.
  return m->mutex.try_lock() ? kOfxStatOK : kOfxStatFailed;
}

const OfxMultiThreadSuiteV1 kSuite = {
    multiThread, multiThreadNumCPUs, multiThreadIndex, multiThreadIsSpawnedThread, mutexCreate,
    mutexDestroy, mutexLock, mutexUnLock, mutexTryLock,
};

}  // namespace

const OfxMultiThreadSuiteV1* multiThreadSuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
