// Packing the source and copying bands into the output: exact pixels, and no
// access outside the rows an image describes (the buffers here are sized
// exactly, so the sanitizer build catches any overrun).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ImageRows.h"

namespace ostrel {
namespace {

// A packed frame over `bounds` whose pixel (x, y) is (x, y, 0.5, 1).
std::vector<float> coordinateFrame(const OfxRectI& bounds)
{
    std::vector<float> frame;
    for (int y = bounds.y1; y < bounds.y2; ++y)
        for (int x = bounds.x1; x < bounds.x2; ++x)
            frame.insert(frame.end(), {float(x), float(y), 0.5f, 1.0f});
    return frame;
}

// An output image whose rows are `pad` pixels longer than its width, filled
// with a sentinel; `topDown` stores the rows top first (negative stride).
struct OutputImage {
    OutputImage(OfxRectI b, int pad = 0, bool reversed = false)
        : bounds(b), stride((b.x2 - b.x1 + pad) * 4), storage(size_t(stride) * (b.y2 - b.y1), -7.0f),
          topDown(reversed)
    {
    }

    RgbaRows rows()
    {
        const int h = bounds.y2 - bounds.y1;
        float* origin = topDown ? storage.data() + size_t(stride) * (h - 1) : storage.data();
        const std::int64_t bytes = std::int64_t(stride) * 4;
        return {origin, bounds, topDown ? -bytes : bytes};
    }

    // Channel c of pixel (x, y).
    float at(int x, int y, int c) const
    {
        const int row = topDown ? bounds.y2 - 1 - y : y - bounds.y1;
        return storage[size_t(row) * stride + size_t(x - bounds.x1) * 4 + c];
    }

    OfxRectI bounds;
    int stride;  // floats per row
    std::vector<float> storage;
    bool topDown;
};

const auto kNeverStop = [] { return false; };

TEST(CopyBand, AWindowInsideShiftedSourceBoundsCopiesFromTheMatchingColumns)
{
    // Source bounds start at x = -10; columns 100 to 200 start at frame
    // column 110 and cover 100 pixels.
    const OfxRectI frameBounds{-10, 0, 250, 4};
    const std::vector<float> frame = coordinateFrame(frameBounds);
    OutputImage out(frameBounds);
    copyBand(frame.data(), frameBounds, out.rows(), OfxRectI{100, 1, 200, 3}, kNeverStop);

    for (int y = 0; y < 4; ++y)
        for (int x = -10; x < 250; ++x) {
            const bool inBand = x >= 100 && x < 200 && y >= 1 && y < 3;
            EXPECT_EQ(out.at(x, y, 0), inBand ? float(x) : -7.0f) << x << "," << y;
            EXPECT_EQ(out.at(x, y, 1), inBand ? float(y) : -7.0f) << x << "," << y;
        }
}

TEST(CopyBand, PixelsOutsideTheSourceBecomeTransparentBlack)
{
    // The output reaches past the source on every side; each window pixel
    // outside the source is written (0, 0, 0, 0), the rest copied.
    const OfxRectI frameBounds{2, 1, 5, 3};
    const std::vector<float> frame = coordinateFrame(frameBounds);
    const OfxRectI outBounds{0, 0, 7, 5};
    struct Case {
        int pad;
        bool topDown;
    };
    for (const Case& c : {Case{0, false}, Case{3, false}, Case{0, true}, Case{2, true}}) {
        OutputImage out(outBounds, c.pad, c.topDown);
        copyBand(frame.data(), frameBounds, out.rows(), outBounds, kNeverStop);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool inFrame = x >= 2 && x < 5 && y >= 1 && y < 3;
                for (int ch = 0; ch < 4; ++ch) {
                    const float expected =
                        inFrame ? frame[size_t(((y - 1) * 3 + (x - 2)) * 4 + ch)] : 0.0f;
                    EXPECT_EQ(out.at(x, y, ch), expected)
                        << x << "," << y << " pad " << c.pad << " topDown " << c.topDown;
                }
            }
    }
}

TEST(CopyBand, ABandReachingPastTheOutputIsClippedToIt)
{
    const OfxRectI bounds{0, 0, 4, 3};
    const std::vector<float> frame = coordinateFrame(bounds);
    OutputImage out(bounds);
    copyBand(frame.data(), bounds, out.rows(), OfxRectI{-5, -2, 9, 8}, kNeverStop);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.at(x, y, 0), float(x));
}

TEST(CopyBand, StopsBeforeTheRowAtWhichTheHostAsksToAbort)
{
    const OfxRectI bounds{0, 0, 3, 5};
    const std::vector<float> frame = coordinateFrame(bounds);
    for (int rowsBeforeAbort : {0, 1, 3, 5}) {
        OutputImage out(bounds);
        int asked = 0;
        copyBand(frame.data(), bounds, out.rows(), bounds,
                 [&] { return asked++ >= rowsBeforeAbort; });
        EXPECT_EQ(asked, rowsBeforeAbort < 5 ? rowsBeforeAbort + 1 : 5);
        for (int y = 0; y < 5; ++y)
            EXPECT_EQ(out.at(1, y, 0), y < rowsBeforeAbort ? 1.0f : -7.0f)
                << "row " << y << ", abort after " << rowsBeforeAbort;
    }
}

TEST(CopyBand, NoFrameWritesTransparentBlack)
{
    const OfxRectI bounds{0, 0, 2, 2};
    OutputImage out(bounds);
    copyBand(nullptr, OfxRectI{0, 0, 0, 0}, out.rows(), bounds, kNeverStop);
    for (float v : out.storage)
        EXPECT_EQ(v, 0.0f);
}

TEST(ImageRows, UsableRowsNeedPixelDataAndRowsThatDoNotOverlap)
{
    float pixels[64] = {};
    struct Case {
        void* origin;
        OfxRectI bounds;
        std::int64_t rowBytes;
        bool usable, packed;
    };
    const Case cases[] = {
        {pixels, {0, 0, 3, 2}, 48, true, true},
        {pixels, {0, 0, 3, 2}, 64, true, false},   // padded
        {pixels, {0, 0, 3, 2}, -48, true, false},  // top-down
        {pixels, {0, 0, 3, 2}, 32, false, false},  // rows overlap
        {pixels, {0, 0, 3, 2}, 0, false, false},
        {pixels, {0, 0, 3, 1}, 0, true, true},     // one row needs no stride
        {nullptr, {0, 0, 3, 2}, 48, false, true},
        {nullptr, {0, 0, 0, 2}, 0, true, true},    // no pixels at all
        {nullptr, {5, 5, 2, 2}, 0, true, true},    // reversed bounds are empty
    };
    for (const Case& c : cases) {
        const RgbaRows rows{c.origin, c.bounds, c.rowBytes};
        EXPECT_EQ(hasUsableRows(rows), c.usable) << c.rowBytes;
        EXPECT_EQ(hasPackedRows(rows), c.packed) << c.rowBytes;
    }
}

TEST(ImageRows, PackingReadsPaddedAndTopDownRowsBottomFirst)
{
    const OfxRectI bounds{-2, 3, 1, 5};  // 3 x 2
    const std::vector<float> expected = coordinateFrame(bounds);
    for (bool topDown : {false, true}) {
        OutputImage image(bounds, 2, topDown);
        copyBand(expected.data(), bounds, image.rows(), bounds, kNeverStop);
        std::vector<float> packed;
        packRows(image.rows(), packed);
        EXPECT_EQ(packed, expected) << "topDown " << topDown;
    }
}

}  // namespace
}  // namespace ostrel
