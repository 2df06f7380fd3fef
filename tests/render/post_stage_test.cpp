// The post stage as a whole: what it leaves alone, the order of its three
// steps and the frame geometry the transitions see.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "postTestSupport.h"

using namespace ostrel;
using posttest::expectColor;
using posttest::neutralParams;

namespace {

struct Pixel {
    float rgb[3];
    float a;
};

// Runs the post stage over a w x h frame of copies of `px`.
std::vector<Pixel> postFrame(const CRTParams& p, Pixel px) {
    std::vector<Pixel> img(size_t(p.width) * size_t(p.height), px);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Pixel& q = img[size_t(y) * size_t(p.width) + size_t(x)];
            applyPostCPU(q.rgb, q.a, p, uint(x), uint(y), p.width, p.height);
        }
    return img;
}

bool isCut(const Pixel& q) {
    return q.rgb[0] == 0.0f && q.rgb[1] == 0.0f && q.rgb[2] == 0.0f && q.a == 0.0f;
}

}  // namespace

TEST(PostStage, InactiveStageLeavesEveryBitAlone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Pixel pixels[] = {{{0.5f, -0.2f, 0.1f}, 0.7f},
                            {{-0.0f, nan, 1e30f}, -0.5f},
                            {{-3.0f, 2.0f, 0.0f}, 2.0f}};
    struct Setting {
        int overlay;
        float amt;
        int transIn, transOut;
        float progIn, progOut;
    };
    const Setting settings[] = {
        {0, 1.0f, 0, 0, 0.0f, 0.0f},         // all None, even at full progress
        {5, 0.0001f, 9, 1, 0.999f, 1.0f},    // chosen but below or past the thresholds
    };
    for (const Setting& s : settings) {
        CRTParams p = neutralParams(5, 3);
        p.overlay = s.overlay;
        p.overlayAmt = s.amt;
        p.transIn = s.transIn;
        p.transOut = s.transOut;
        p.transInProg = s.progIn;
        p.transOutProg = s.progOut;
        p.frame = -7;
        p.seed = 3;
        for (const Pixel& px : pixels) {
            std::vector<Pixel> out = postFrame(p, px);
            for (const Pixel& q : out) EXPECT_EQ(std::memcmp(&q, &px, sizeof px), 0);
        }
    }
}

TEST(PostStage, OverlayThenEntranceThenExit) {
    CRTParams p = neutralParams(1, 1);
    p.overlay = 4;  // Invert Flash on frame 0
    p.overlayAmt = 1.0f;
    p.transIn = 9;  // Bloom Flash, q = 0.5
    p.transInProg = 0.5f;
    p.transOut = 1;  // Chromatic Glow, q = 0.5
    p.transOutProg = 0.5f;
    float rgb[3] = {0.25f, 0.5f, 1.5f};
    float a = 1.0f;
    applyPostCPU(rgb, a, p, 0, 0, 1, 1);
    // (0.75, 0.5, 0) after the flash, (1.025, 0.9, 0.65) after the bloom.
    expectColor(rgb, float3(2.90425f, 2.598f, 1.9855f), 1e-5f);
    EXPECT_NEAR(a, 0.65f * 0.5f, 1e-6f);
}

TEST(PostStage, EntranceAndExitAlphaFactorsMultiply) {
    CRTParams p = neutralParams(1, 1);
    p.transStrength = 0.0f;  // colour kept, alpha still scaled
    p.transIn = 1;
    p.transInProg = 0.5f;
    p.transOut = 9;
    p.transOutProg = 0.5f;
    float rgb[3] = {0.2f, 0.4f, 0.6f};
    float a = 0.8f;
    applyPostCPU(rgb, a, p, 0, 0, 1, 1);
    expectColor(rgb, float3(0.2f, 0.4f, 0.6f), 0);
    EXPECT_NEAR(a, 0.8f * 0.5f * 0.65f, 1e-6f);
}

// Scanline Wipe at 0.5 on a 5 x 3 frame: rows 0, 1, 2 have v = 1/6, 1/2,
// 5/6, so the bottom row is kept, the middle one is the bright edge and the
// top one is cut, in every column.
TEST(PostStage, RowsMeasureUpwardsInFrameFractions) {
    CRTParams p = neutralParams(5, 3);
    p.transOut = 7;
    p.transOutProg = 0.5f;
    std::vector<Pixel> out = postFrame(p, {{0.2f, 0.4f, 0.6f}, 1.0f});
    for (int x = 0; x < 5; ++x) {
        SCOPED_TRACE(x);
        expectColor(out[size_t(x)].rgb, float3(0.2f, 0.4f, 0.6f), 0);
        expectColor(out[size_t(5 + x)].rgb, float3(0.4f, 1.2f, 1.6f), 1e-6f);
        EXPECT_TRUE(isCut(out[size_t(10 + x)]));
    }
}

// Iris Reveal at 0.55 about (0.4, 0.6) of a 33 x 17 frame: an ellipse of
// half-axes 0.55 / 1.7 of the width (10.68 px) and of the height (5.5 px),
// so the iris centre (13.2, 10.2) px keeps columns 3..23 of row 10 and rows
// 5..15 of column 13.
TEST(PostStage, IrisIsAnEllipseAboutTheFocusPoint) {
    CRTParams p = neutralParams(33, 17);
    p.transIn = 6;
    p.transInProg = 0.55f;
    p.focusCx = 0.4f;
    p.focusCy = 0.6f;
    std::vector<Pixel> out = postFrame(p, {{0.2f, 0.4f, 0.6f}, 1.0f});
    for (int x = 0; x < 33; ++x)
        EXPECT_EQ(isCut(out[size_t(10 * 33 + x)]), x < 3 || x > 23) << "column " << x;
    for (int y = 0; y < 17; ++y)
        EXPECT_EQ(isCut(out[size_t(y * 33 + 13)]), y < 5 || y > 15) << "row " << y;
}

// CRT Power On at 0 keeps only a row with v exactly 0.5, the middle row of
// an odd height, and brightens it.
TEST(PostStage, PowerOnAtZeroKeepsOnlyTheMiddleRowOfAnOddHeight) {
    CRTParams p = neutralParams(3, 5);
    p.transIn = 2;
    p.transInProg = 0.0f;
    std::vector<Pixel> out = postFrame(p, {{0.2f, 0.4f, 0.6f}, 1.0f});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            const Pixel& q = out[size_t(y * 3 + x)];
            if (y == 2) expectColor(q.rgb, float3(1.0f, 1.2f, 1.4f), 1e-6f);
            else EXPECT_TRUE(isCut(q)) << x << ", " << y;
        }
}

// The record's frame enters the transition keys as unsigned: frame -1 is
// 4294967295 in the Signal Lock noise of pixel (4, 2) with seed 5.
TEST(PostStage, NegativeFrameEntersTheKeysUnsigned) {
    CRTParams p = neutralParams(8, 8);
    p.frame = -1;
    p.seed = 5;
    p.transIn = 3;
    p.transInProg = 0.0f;
    float rgb[3] = {0.2f, 0.4f, 0.6f};
    float a = 1.0f;
    applyPostCPU(rgb, a, p, 4, 2, p.width, p.height);
    expectColor(rgb, float3(0.823569f), 1e-6f);
}
