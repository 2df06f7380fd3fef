/*
 * Spreads an effect's work over the host's threads, or runs it on the calling thread when there is
 * no thread suite or just one CPU to use. Processor::multiThread hands itself to the host as the
 * custom argument, and staticMultiThreadFunction casts it back in each worker. The first exception
 * of a worker waits in _failure, guarded by _failureLock, until multiThread rethrows it to the
 * caller. The free functions fall back to single-thread answers without a suite.
 */
#include "ofxsMultiThread.h"

#include "ofxsLibrary.h"

namespace OFX {
namespace MultiThread {

Processor::Processor() = default;

Processor::~Processor() = default;

void Processor::staticMultiThreadFunction(unsigned int threadIndex, unsigned int threadMax,
                                          void* customArg) {
  auto* processor = static_cast<Processor*>(customArg);
  // Nothing may leave this function: it runs inside the host's thread code.
  try {
    processor->multiThreadFunction(threadIndex, threadMax);
  } catch (...) {
    try {
      std::lock_guard<std::mutex> lock(processor->_failureLock);
      // Later failures are dropped, so the caller sees the one recorded first.
      if (!processor->_failure) processor->_failure = std::current_exception();
    } catch (...) {
      // The lock itself failed; the failure cannot be recorded.
    }
  }
}

void Processor::multiThread(unsigned int nCPUs) {
  if (nCPUs == 0) nCPUs = getNumCPUs();
  OfxMultiThreadSuiteV1* suite = Private::gThreadSuite;
  if (nCPUs <= 1 || !suite) {
    multiThreadFunction(0, 1);
    return;
  }
  _failure = nullptr;
  const OfxStatus stat = suite->multiThread(staticMultiThreadFunction, nCPUs, this);
  std::exception_ptr failure;
  {
    std::lock_guard<std::mutex> lock(_failureLock);
    failure = _failure;
    _failure = nullptr;
  }
  // Checked before the suite's status, because the worker's own exception says more about the
  // cause.
  if (failure) std::rethrow_exception(failure);
  throwSuiteStatusException(stat);
}

unsigned int getNumCPUs() {
  unsigned int n = 0;
  OfxMultiThreadSuiteV1* suite = Private::gThreadSuite;
  // Failure and a count of 0 both become 1, so callers may divide by the result.
  if (!suite || suite->multiThreadNumCPUs(&n) != kOfxStatOK || n == 0) return 1;
  return n;
}

unsigned int getThreadIndex() {
  unsigned int index = 0;
  OfxMultiThreadSuiteV1* suite = Private::gThreadSuite;
  if (!suite || suite->multiThreadIndex(&index) != kOfxStatOK) return 0;
  return index;
}

bool isSpawnedThread() {
  OfxMultiThreadSuiteV1* suite = Private::gThreadSuite;
  return suite && suite->multiThreadIsSpawnedThread() != 0;
}

}  // namespace MultiThread
}  // namespace OFX
