// The kernel program the stand-in runs: the kernels of kernels.metal as C++
// functions with the binding indices each reads, registered under the text
// of kKernelSource when the binary holding them loads.
#pragma once

#include <MetalStandIn/StandIn.hpp>

namespace ostrel {

const MTL::StandIn::KernelProgram& standInKernelProgram();

}  // namespace ostrel
