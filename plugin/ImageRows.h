// Rows of RGBA float images as a host hands them over, and the two copies
// the image processor makes with them: packing the source for the renderer
// and copying a band of the rendered frame into the output. Every access
// stays inside the rows the view describes, whatever the bounds involved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ofxCore.h"

namespace ostrel {

inline constexpr std::int64_t kRgbaFloatBytes = 16;

// Pixel (x, y) of `bounds` lies at origin + (y - bounds.y1) * rowBytes +
// (x - bounds.x1) * 16 bytes; rowBytes is negative for top-down rows.
struct RgbaRows {
    void* origin = nullptr;
    OfxRectI bounds{0, 0, 0, 0};
    std::int64_t rowBytes = 0;
};

// Width and height in 64 bits; 0 for reversed bounds.
std::int64_t widthOf(const OfxRectI& r);
std::int64_t heightOf(const OfxRectI& r);

// Whether every pixel can be reached without two rows overlapping: pixel
// data present (unless there are no pixels) and |rowBytes| >= width * 16.
bool hasUsableRows(const RgbaRows& rows);

// Rows bottom first with no gap between them, as the renderer reads them.
bool hasPackedRows(const RgbaRows& rows);

// The pixels of usable rows, packed bottom row first, into `packed`.
void packRows(const RgbaRows& rows, std::vector<float>& packed);

// Writes the rows y1 <= y < y2 of `band` (clipped to the output's bounds)
// into `output`: columns inside `frameBounds` from `frame` (packed RGBA
// floats over frameBounds, pixel (x, y) at float ((y - y1) * width +
// (x - x1)) * 4), the rest transparent black. `stop` is asked before each
// row; once it answers true the remaining rows stay unwritten.
void copyBand(const float* frame, const OfxRectI& frameBounds, const RgbaRows& output,
              const OfxRectI& band, const std::function<bool()>& stop);

}  // namespace ostrel
