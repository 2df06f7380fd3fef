// Metal side of the shared screen maths: the address-space macros name
// Metal's address spaces, the vector types and maths are <metal_stdlib>'s.
#pragma once

#include <metal_stdlib>

#define CRT_MATHS_BEGIN namespace ostrel {
#define CRT_MATHS_END }

#define CRT_DEVICE device
#define CRT_CONSTANT constant
#define CRT_THREAD thread

#define CRT_KERNEL kernel
#define CRT_BUFFER(index) [[buffer(index)]]
#define CRT_THREAD_POSITION [[thread_position_in_grid]]

// The Metal compiler inlines the hot helpers on its own.
#define CRT_HOT_INLINE inline

CRT_MATHS_BEGIN

using namespace metal;

// GPU pixel indices are 32-bit signed ints, so an image the kernels
// address holds at most 2^29 pixels.
typedef int PxIndex;

CRT_MATHS_END
