#ifndef OFXS_MULTI_THREAD_H
#define OFXS_MULTI_THREAD_H

// OpenFX Support library: work spread over the host's threads.

#include "ofxsCore.h"

#include <exception>
#include <mutex>

namespace OFX {
namespace MultiThread {

/** @brief Runs multiThreadFunction once per thread index through the host's
 *  multi-thread suite.
 *
 * An exception thrown by multiThreadFunction on one of the host's threads is
 * caught there (it must never reach the host's thread function) and thrown
 * again by multiThread on the calling thread once every thread has returned;
 * when several threads fail, the first failure is the one thrown.
 */
class Processor {
  std::mutex _failureLock;
  std::exception_ptr _failure;

  static void staticMultiThreadFunction(unsigned int threadIndex, unsigned int threadMax,
                                        void* customArg);

 public:
  Processor();
  Processor(const Processor&) = delete;
  Processor& operator=(const Processor&) = delete;
  virtual ~Processor();

  /** @brief Called once per thread, threadID in 0 .. nThreads - 1. */
  virtual void multiThreadFunction(unsigned int threadID, unsigned int nThreads) = 0;

  /** @brief Runs nCPUs thread calls (getNumCPUs() when 0). A single call runs
   *  on the calling thread; a failing host call throws the host's status. */
  virtual void multiThread(unsigned int nCPUs = 0);
};

/** @brief The number of CPUs the host lets the plug-in use; 1 when the host cannot say. */
unsigned int getNumCPUs();

/** @brief The index of the calling thread within a multiThread run; 0 outside one. */
unsigned int getThreadIndex();

/** @brief Whether the calling thread was started by the host's multiThread. */
bool isSpawnedThread();

}  // namespace MultiThread
}  // namespace OFX

#endif  // OFXS_MULTI_THREAD_H
