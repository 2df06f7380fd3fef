// Points at which a test build of the bundle (OSTREL_TEST_HOOKS, the target
// OstrelCRT_test) lets its tests look in or inject a failure. In the release
// bundle they compile to nothing.
#pragma once

#include <cstddef>

#include "CRTParams.h"

namespace ostrel {
namespace testhooks {

#ifdef OSTREL_TEST_HOOKS
// Hands the record of a whole-frame render, sizes set, to the observer.
void recordRendered(const CRTParams& record);
// True when the test asks that a frame buffer of `floats` floats fail to
// allocate.
bool frameBufferRefused(std::size_t floats);
#else
inline void recordRendered(const CRTParams&) {}
inline bool frameBufferRefused(std::size_t) { return false; }
#endif

}  // namespace testhooks
}  // namespace ostrel
