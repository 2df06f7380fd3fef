#include <cstdlib>

#include "Suites.h"

namespace ostrel {
namespace host {

namespace {

OfxStatus memoryAlloc(void*, size_t nBytes, void** data) {
  if (data == nullptr) return kOfxStatErrValue;
  // malloc's blocks are aligned for any type; a zero-byte request still
  // gets a block of its own.
  *data = std::malloc(nBytes > 0 ? nBytes : 1);
  return *data != nullptr ? kOfxStatOK : kOfxStatErrMemory;
}

OfxStatus memoryFree(void* data) {
  std::free(data);
  return kOfxStatOK;
}

const OfxMemorySuiteV1 kSuite = {memoryAlloc, memoryFree};

}  // namespace

const OfxMemorySuiteV1* memorySuite() { return &kSuite; }

}  // namespace host
}  // namespace ostrel
