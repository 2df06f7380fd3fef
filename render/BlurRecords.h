// The C++ view of the pyramid records, with their layout checked at compile
// time, and the halving rule that sizes every pyramid level.
#pragma once

#include <cstddef>

#include "shared/blurRecords.h"

namespace ostrel {

static_assert(sizeof(BlurParams) == 12, "BlurParams is three words");
static_assert(offsetof(BlurParams, width) == 0, "BlurParams layout");
static_assert(offsetof(BlurParams, height) == 4, "BlurParams layout");
static_assert(offsetof(BlurParams, step) == 8, "BlurParams layout");

static_assert(sizeof(MipSizes) == 48, "MipSizes is twelve words");
static_assert(offsetof(MipSizes, w0) == 0, "MipSizes layout");
static_assert(offsetof(MipSizes, h0) == 4, "MipSizes layout");
static_assert(offsetof(MipSizes, w1) == 8, "MipSizes layout");
static_assert(offsetof(MipSizes, h1) == 12, "MipSizes layout");
static_assert(offsetof(MipSizes, w2) == 16, "MipSizes layout");
static_assert(offsetof(MipSizes, h2) == 20, "MipSizes layout");
static_assert(offsetof(MipSizes, w3) == 24, "MipSizes layout");
static_assert(offsetof(MipSizes, h3) == 28, "MipSizes layout");
static_assert(offsetof(MipSizes, w4) == 32, "MipSizes layout");
static_assert(offsetof(MipSizes, h4) == 36, "MipSizes layout");
static_assert(offsetof(MipSizes, w5) == 40, "MipSizes layout");
static_assert(offsetof(MipSizes, h5) == 44, "MipSizes layout");

// One side of the level made from an image side of n > 0 pixels:
// (n + 1) / 2, written so that it cannot overflow at the largest int.
constexpr int halvedSize(int n) { return n / 2 + n % 2; }

// L0 = width x height, then five halvings.
constexpr MipSizes mipSizesFor(int width, int height) {
    MipSizes s{};
    s.w0 = width;
    s.h0 = height;
    s.w1 = halvedSize(s.w0);
    s.h1 = halvedSize(s.h0);
    s.w2 = halvedSize(s.w1);
    s.h2 = halvedSize(s.h1);
    s.w3 = halvedSize(s.w2);
    s.h3 = halvedSize(s.h2);
    s.w4 = halvedSize(s.w3);
    s.h4 = halvedSize(s.h3);
    s.w5 = halvedSize(s.w4);
    s.h5 = halvedSize(s.h4);
    return s;
}

}  // namespace ostrel
