// The names of the eight kernels, by which the pipeline cache finds them in
// the kernel library.
#pragma once

namespace ostrel {

constexpr int kKernelCount = 8;

// In build order, which is also the member order of Pipelines.
extern const char* const kKernelNames[kKernelCount];

}  // namespace ostrel
