/*
 * Names the CPU paths, tests which of them this machine can run, and maps a path to its table of
 * passes. Without OSTREL_SIMD_X86 only Scalar is available and every path maps to the scalar
 * passes.
 */
#include "CpuPaths.h"

namespace ostrel {

const char* cpuPathName(CpuPath path) {
    switch (path) {
        case CpuPath::Sse4: return "sse4.1";
        case CpuPath::Avx2: return "avx2";
        case CpuPath::Avx512: return "avx512f";
        case CpuPath::Scalar: break;
    }
    return "scalar";
}

bool cpuPathAvailable(CpuPath path) {
#if defined(OSTREL_SIMD_X86)
    // The compiler's CPU model also checks that the OS saves the wider
    // registers.
    switch (path) {
        case CpuPath::Sse4: return __builtin_cpu_supports("sse4.1");
        case CpuPath::Avx2: return __builtin_cpu_supports("avx2");
        case CpuPath::Avx512: return __builtin_cpu_supports("avx512f");
        case CpuPath::Scalar: return true;
    }
    return false;
#else
    return path == CpuPath::Scalar;
#endif
}

CpuPath bestCpuPath() {
    CpuPath best = CpuPath::Scalar;
    // The last available entry wins, so kCpuPaths must stay ordered slowest first.
    for (CpuPath path : kCpuPaths)
        if (cpuPathAvailable(path)) best = path;
    return best;
}

// Does not test availability; callers pass a path that cpuPathAvailable accepts, such as the
// result of bestCpuPath.
const CpuPasses& cpuPasses(CpuPath path) {
#if defined(OSTREL_SIMD_X86)
    switch (path) {
        case CpuPath::Sse4: return simdPassesSse4();
        case CpuPath::Avx2: return simdPassesAvx2();
        case CpuPath::Avx512: return simdPassesAvx512();
        case CpuPath::Scalar: break;
    }
#else
    (void)path;
#endif
    return scalarPasses();
}

}  // namespace ostrel
