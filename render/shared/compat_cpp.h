// C++ side of the shared screen maths: address spaces vanish, the vector
// types come from the project's own small header, and the maths functions
// are the standard library's float overloads.
#pragma once

// The maths namespace. A translation unit built for one instruction set
// (OSTREL_ISA_NAMESPACE set) gets every inline function of the shared maths
// in a namespace of its own, so that the linker can never hand code built
// for a newer CPU to a caller built for the baseline; the records
// (CRTParams, BlurParams, MipSizes) stay shared.
#if defined(OSTREL_ISA_NAMESPACE)
#define CRT_MATHS_BEGIN namespace ostrel { inline namespace OSTREL_ISA_NAMESPACE {
#define CRT_MATHS_END } }
#else
#define CRT_MATHS_BEGIN namespace ostrel {
#define CRT_MATHS_END }
#endif

#include <cmath>
#include <cstdint>

#include "vector_cpp.h"

// Address spaces are a Metal notion; in C++ they are empty.
#define CRT_DEVICE
#define CRT_CONSTANT
#define CRT_THREAD

// Kernel attributes are Metal's too: a kernel is a plain function in C++,
// its buffers and grid position arguments the caller passes.
#define CRT_KERNEL
#define CRT_BUFFER(index)
#define CRT_THREAD_POSITION

// For the few helpers of the innermost loops, which the compiler's size
// limits would otherwise leave as calls. Not under a sanitizer: forced into
// every call site, the instrumented batch passes take the compiler tens of
// minutes, and where a helper is inlined changes no result.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define CRT_HOT_INLINE inline
#else
#define CRT_HOT_INLINE inline __attribute__((always_inline))
#endif

CRT_MATHS_BEGIN

// Pixel indices hold the largest frame without overflow on the CPU.
typedef std::int64_t PxIndex;

// Metal's name for the unsigned 32-bit int of hash keys.
typedef std::uint32_t uint;

using std::abs;
using std::ceil;
using std::cos;
using std::exp;
using std::fabs;
using std::floor;
using std::fmin;
using std::isfinite;
using std::log2;
using std::pow;
using std::round;
using std::sin;
using std::sqrt;
using std::trunc;

// fmax for floats as glibc computes it, but inline (the library's is an
// out-of-line call on x86-64): the larger value; the other one when one is
// NaN; a when the two compare equal (fmax(0, -0) is 0, fmax(-0, 0) is -0).
inline float fmax(float a, float b) { return (a < b || a != a) ? b : a; }

CRT_MATHS_END
