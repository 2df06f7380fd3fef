// C++ side of the shared screen maths: address spaces vanish, the vector
// types come from the project's own small header, and the maths functions
// are the standard library's float overloads.
#pragma once

#include <cmath>
#include <cstdint>

#include "vector_cpp.h"

// Address spaces are a Metal notion; in C++ they are empty.
#define CRT_DEVICE
#define CRT_CONSTANT
#define CRT_THREAD

namespace ostrel {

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
using std::fmax;
using std::fmin;
using std::isfinite;
using std::log2;
using std::pow;
using std::round;
using std::sin;
using std::sqrt;
using std::trunc;

}  // namespace ostrel
