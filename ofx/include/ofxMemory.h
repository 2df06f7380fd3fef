/* OpenFX C API: general-purpose memory from the host's allocator. Images
 * use the image effect suite's pool instead. */
#ifndef OSTREL_OFX_MEMORY_H
#define OSTREL_OFX_MEMORY_H

#include "ofxCore.h"

#ifdef __cplusplus
extern "C" {
#endif

#define kOfxMemorySuite "OfxMemorySuite"

typedef struct OfxMemorySuiteV1 {
  /* `handle` is the effect instance the block belongs to, or NULL. The
   * block is aligned for any use. */
  OfxStatus (*memoryAlloc)(void *handle, size_t nBytes, void **allocatedData);
  OfxStatus (*memoryFree)(void *allocatedData);
} OfxMemorySuiteV1;

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_OFX_MEMORY_H */
