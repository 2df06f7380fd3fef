// Selects the target's compat layer. Every difference between the C++ build
// and the Metal Shading Language lives in the two files included here; the
// screen maths itself is written once, in the common subset of both.
#pragma once

#if defined(__METAL_VERSION__)
#include "compat_metal.h"
#else
#include "compat_cpp.h"
#endif
