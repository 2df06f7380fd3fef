/* OpenFX C API: the host's SMP threads and mutexes. */
#ifndef OSTREL_OFX_MULTITHREAD_H
#define OSTREL_OFX_MULTITHREAD_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxMultiThreadSuite "OfxMultiThreadSuite"

/* Opaque mutex handle. */
typedef struct OfxMutex *OfxMutexHandle;

/* Run once in each spawned thread; threadIndex is in [0, threadMax). */
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex,
                                  unsigned int threadMax, void *customArg);

/* Function order is ABI. */
typedef struct OfxMultiThreadSuiteV1 {
  /* Runs func on nThreads threads and returns when all have finished. Not
   * re-entrant: a nested call gives kOfxStatErrExists. */
  OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads,
                           void *customArg);
  OfxStatus (*multiThreadNumCPUs)(unsigned int *nCPUs);
  /* Index of the calling spawned thread; 0 outside multiThread. */
  OfxStatus (*multiThreadIndex)(unsigned int *threadIndex);
  /* 1 on a thread spawned by multiThread, else 0. */
  int (*multiThreadIsSpawnedThread)(void);
  OfxStatus (*mutexCreate)(OfxMutexHandle *mutex, int lockCount);
  OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
  OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
  OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
  /* kOfxStatFailed when the lock is held elsewhere. */
  OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
} OfxMultiThreadSuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_MULTITHREAD_H */
