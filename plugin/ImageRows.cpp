/*
 * Address arithmetic and copying for RGBA float images whose rows may have gaps or run top-down.
 * packRows gathers such rows into one gapless block, and copyBand writes one band of a rendered
 * frame into an output, clearing what the frame does not cover. Neither one tests the row layout,
 * so hasUsableRows has to hold beforehand. Sizes and offsets are worked out in 64 bits because the
 * bounds are ints and their products can exceed 32 bits.
 */
#include "ImageRows.h"

#include <algorithm>
#include <cstring>

namespace ostrel {
namespace {

// Both coordinates count from the bounds, which need not start at 0. With rowBytes -64, row y1 + 2
// starts 128 bytes before the origin. The caller keeps x and y in range.
unsigned char* rowAt(const RgbaRows& rows, int x, int y)
{
    return static_cast<unsigned char*>(rows.origin) +
           (static_cast<std::int64_t>(y) - rows.bounds.y1) * rows.rowBytes +
           (static_cast<std::int64_t>(x) - rows.bounds.x1) * kRgbaFloatBytes;
}

// Bytes of the pixels from column `from` up to `to`.
std::size_t spanBytes(std::int64_t from, std::int64_t to)
{
    return static_cast<std::size_t>((to - from) * kRgbaFloatBytes);
}

}  // namespace

std::int64_t widthOf(const OfxRectI& r)
{
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(r.x2) - r.x1);
}

std::int64_t heightOf(const OfxRectI& r)
{
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(r.y2) - r.y1);
}

bool hasUsableRows(const RgbaRows& rows)
{
    const std::int64_t w = widthOf(rows.bounds);
    const std::int64_t h = heightOf(rows.bounds);
    if (w == 0 || h == 0)
        return true;
    const std::int64_t stride = rows.rowBytes < 0 ? -rows.rowBytes : rows.rowBytes;
    // A single row has no next row to overlap.
    return rows.origin != nullptr && (h == 1 || stride >= w * kRgbaFloatBytes);
}

bool hasPackedRows(const RgbaRows& rows)
{
    const std::int64_t w = widthOf(rows.bounds);
    const std::int64_t h = heightOf(rows.bounds);
    // The comparison is signed, so top-down rows fail it: at width 100 only 1600 passes, not
    // -1600.
    return w == 0 || h == 0 || h == 1 || rows.rowBytes == w * kRgbaFloatBytes;
}

void packRows(const RgbaRows& rows, std::vector<float>& packed)
{
    const std::int64_t w = widthOf(rows.bounds);
    const std::int64_t h = heightOf(rows.bounds);
    packed.resize(static_cast<std::size_t>(w * h * 4));
    if (w == 0 || h == 0)
        return;
    for (std::int64_t j = 0; j < h; ++j)
        std::memcpy(packed.data() + j * w * 4,
                    rowAt(rows, rows.bounds.x1, static_cast<int>(rows.bounds.y1 + j)),
                    spanBytes(0, w));
}

void copyBand(const float* frame, const OfxRectI& frameBounds, const RgbaRows& output,
              const OfxRectI& band, const std::function<bool()>& stop)
{
    const OfxRectI& out = output.bounds;
    const int x1 = std::max(band.x1, out.x1);
    const int x2 = std::min(band.x2, out.x2);
    const int y1 = std::max(band.y1, out.y1);
    const int y2 = std::min(band.y2, out.y2);
    // Leaving here also keeps the clamps below valid, as std::clamp needs its lower limit not
    // above its upper one.
    if (x1 >= x2 || !output.origin)
        return;
    // The columns of the band that the frame covers: [inX1, inX2).
    const int inX1 = std::clamp(frameBounds.x1, x1, x2);
    // Columns 0 to 10 with a frame over 3 to 7 give 3 cleared, 4 copied and 3 cleared pixels; a
    // frame over 12 to 20 gives 10 and 10, an empty span.
    const int inX2 = std::clamp(frameBounds.x2, inX1, x2);
    const std::int64_t frameWidth = widthOf(frameBounds);

    for (int y = y1; y < y2; ++y) {
        if (stop())
            return;
        unsigned char* row = rowAt(output, x1, y);
        const bool inFrame = frame && inX1 < inX2 && y >= frameBounds.y1 && y < frameBounds.y2;
        if (!inFrame) {
            std::memset(row, 0, spanBytes(x1, x2));
            continue;
        }
        const std::int64_t first =
            ((static_cast<std::int64_t>(y) - frameBounds.y1) * frameWidth +
             (static_cast<std::int64_t>(inX1) - frameBounds.x1)) * 4;
        std::memset(row, 0, spanBytes(x1, inX1));
        std::memcpy(row + spanBytes(x1, inX1), frame + first, spanBytes(inX1, inX2));
        std::memset(row + spanBytes(x1, inX2), 0, spanBytes(inX2, x2));
    }
}

}  // namespace ostrel
