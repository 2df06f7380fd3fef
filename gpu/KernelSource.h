// The kernel program as the plug-in holds it: the Metal text generated at
// build time from kernels.metal and the shared screen-maths headers it
// includes, NUL-terminated. The pipeline cache compiles it whenever no
// precompiled kernel library loads.
#pragma once

#include <cstddef>

namespace ostrel {

extern const char kKernelSource[];
// Characters before the terminating NUL.
extern const std::size_t kKernelSourceLength;

}  // namespace ostrel
