/*
 * Checks the glow stage on the CPU from its size arithmetic up to whole levels, with inputs small
 * enough to work out by hand. Data runs from a base image through extraction above a threshold,
 * repeated halving and a horizontal then vertical blur, and three such levels are added back to
 * the base. Tests of single steps come first and makeGlowLevels, which chains them, comes last.
 * Exact comparisons are used where the float arithmetic loses nothing, tolerances where weights
 * are summed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BlurRecords.h"
#include "cpu/GlowCPU.h"
#include "passTestSupport.h"
#include "shared/glow.h"

using namespace ostrel;
using passtest::Image;
using passtest::blankImage;
using passtest::px;

// The largest int guards the rounding: computing (n + 1) / 2 directly would overflow there, while
// 2147483647 / 2 = 1073741823 plus the odd remainder gives 1073741824.
TEST(Pyramid, HalvesEachSideRoundingUp) {
    struct Case { int n, half; } cases[] = {
        {1, 1}, {2, 1}, {3, 2}, {5, 3}, {17, 9}, {1080, 540}, {135, 68}, {2147483647, 1073741824}};
    for (const Case& c : cases) EXPECT_EQ(halvedSize(c.n), c.half) << c.n;
}

// Each level halves the one before, not the frame: 1080, 540, 270, 135, 68, 34. A side that
// reaches 1 stays 1, so small frames still have all their levels.
TEST(Pyramid, LevelSizesOfCommonFrames) {
    struct Case { int w, h; MipSizes s; } cases[] = {
        {1920, 1080, {1920, 1080, 960, 540, 480, 270, 240, 135, 120, 68, 60, 34}},
        {5, 3, {5, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1}},
        {1, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        MipSizes s = mipSizesFor(c.w, c.h);
        // Both arrays list width then height per level, so a failure at #i concerns level i / 2,
        // its width when i is even and its height when odd.
        const int got[12] = {s.w0, s.h0, s.w1, s.h1, s.w2, s.h2, s.w3, s.h3, s.w4, s.h4, s.w5, s.h5};
        const int want[12] = {c.s.w0, c.s.h0, c.s.w1, c.s.h1, c.s.w2, c.s.h2,
                              c.s.w3, c.s.h3, c.s.w4, c.s.h4, c.s.w5, c.s.h5};
        for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]) << c.w << "x" << c.h << " #" << i;
    }
}

TEST(GlowBlur, TapStepIsAtLeastHalfAPixel) {
    // NaN has to end at the floor as well, since a NaN step would make the tap positions NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float radius, step; } cases[] = {
        {1.5f, 1.5f}, {0.5f, 0.5f}, {0.3f, 0.5f}, {0.0f, 0.5f}, {-2.0f, 0.5f}, {nan, 0.5f}};
    for (const Case& c : cases) EXPECT_EQ(glowTapStep(c.radius), c.step) << c.radius;
}

TEST(GlowBlur, WeightsSumToOne) {
    // Entry 0 is the centre tap and entries 1 to 4 each serve both sides, nine taps in all. A sum
    // other than 1 would brighten or darken every blurred level.
    float sum = kBlurW[0];
    for (int i = 1; i <= 4; ++i) sum += 2.0f * kBlurW[i];
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
}

// Whole-pixel taps land on pixel centres, so an impulse spreads into exactly
// the weights, the positive and the negative side alike.
TEST(GlowBlur, ImpulseSpreadsIntoTheWeights) {
    // With the impulse at column 5 of 11, both borders lie 5 pixels away, one more than the taps
    // reach at step 1. No clamped read counts the impulse twice, and the end columns must come out
    // as zero.
    const int w = 11;
    Image in = blankImage(w, 1);
    in[5 * 4 + 0] = 1.0f;
    in[5 * 4 + 3] = 2.0f;
    // The -1 fill makes a pixel the blur fails to write show up as a mismatch.
    Image out = blankImage(w, 1, -1.0f);
    blurH(in.data(), out.data(), w, 1, 1.0f);
    for (int x = 0; x < w; ++x) {
        int d = std::abs(x - 5);
        float weight = d <= 4 ? kBlurW[d] : 0.0f;
        EXPECT_EQ(px(out, x, 0, w)[0], weight) << x;
        EXPECT_EQ(px(out, x, 0, w)[1], 0.0f) << x;
        EXPECT_EQ(px(out, x, 0, w)[3], 2.0f * weight) << x;  // alpha is blurred too
    }
}

// blurV is blurH along the other axis, to the bit.
TEST(GlowBlur, VerticalIsTheTransposeOfHorizontal) {
    const int w = 7, h = 5;
    // imgT is h wide and w high, so pixel (x, y) of img sits at index x * h + y there, and blurH
    // below takes the two sides swapped.
    Image img = passtest::rampImage(w, h), imgT = blankImage(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) imgT[(std::size_t(x) * h + y) * 4 + c] = px(img, x, y, w)[c];
    // Fractional steps put taps between pixels, so the interpolation has to agree along both axes
    // too.
    for (float step : {0.5f, 1.0f, 1.7f, 3.25f}) {
        Image outH = blankImage(h, w), outV = blankImage(w, h);
        blurH(imgT.data(), outH.data(), h, w, step);
        blurV(img.data(), outV.data(), w, h, step);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(px(outV, x, y, w)[c], outH[(std::size_t(x) * h + y) * 4 + c])
                        << step << " " << x << "," << y;
    }
}

// Taps beyond the edges read the edge pixel: a uniform level stays uniform
// up to its borders, and a 1 x 1 level returns its pixel.
TEST(GlowBlur, UniformLevelStaysUniform) {
    // At step 2.7 the outermost taps lie 4 * 2.7 = 10.8 pixels out, beyond both borders from any
    // pixel of a 5 x 3 level.
    struct Case { int w, h; float step; } cases[] = {{5, 3, 2.7f}, {1, 1, 0.5f}, {1, 1, 4.0f}, {33, 17, 1.5f}};
    for (const Case& c : cases) {
        Image in = blankImage(c.w, c.h, 0.75f), mid = blankImage(c.w, c.h), out = blankImage(c.w, c.h);
        blurH(in.data(), mid.data(), c.w, c.h, c.step);
        blurV(mid.data(), out.data(), c.w, c.h, c.step);
        for (float v : out) ASSERT_NEAR(v, 0.75f, 1e-6f) << c.w << "x" << c.h;
    }
}

// The last column and row of an odd-sized image average with themselves.
TEST(GlowDownsample, BoxAveragesWithClampedReads) {
    const int w = 5, h = 3;
    Image in = passtest::coordinateImage(w, h);
    Image out = blankImage(3, 2);
    downsample(in.data(), w, h, out.data(), 3, 2);
    // Output (2, 0) would read columns 4 and 5; column 5 clamps to 4, so red is 4, while rows 0
    // and 1 average to 0.5 in green.
    struct Case { int x, y; float r, g; } cases[] = {
        {0, 0, 0.5f, 0.5f}, {1, 0, 2.5f, 0.5f}, {2, 0, 4.0f, 0.5f}, {0, 1, 0.5f, 2.0f}, {2, 1, 4.0f, 2.0f}};
    for (const Case& c : cases) {
        EXPECT_EQ(px(out, c.x, c.y, 3)[0], c.r) << c.x << "," << c.y;
        EXPECT_EQ(px(out, c.x, c.y, 3)[1], c.g) << c.x << "," << c.y;
        EXPECT_EQ(px(out, c.x, c.y, 3)[3], 1.0f);
    }
}

TEST(GlowExtract, KeepsWhatLiesAboveTheThresholdWithAlphaOne) {
    // A 2 x 1 base: the one level-1 pixel averages both columns with
    // themselves (rows clamp).
    Image base = {1.0f, -3.0f, 0.5f, 0.2f, 2.0f, -1.0f, 0.3f, 0.4f};
    // Red averages (1 + 2) / 2 = 1.5 and keeps 0.9. Blue averages 0.4, under the threshold of 0.6,
    // and gives 0.
    float4 e = glowExtract(base.data(), 0, 0, 2, 1, 0.6f);
    EXPECT_FLOAT_EQ(e.x, 1.5f - 0.6f);
    EXPECT_EQ(e.y, 0.0f);  // negative base values never glow
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_EQ(e.w, 1.0f);
}

namespace {

// Three constant levels of distinct colours on a 5 x 3 frame.
struct ConstantLevels {
    // Each level lights a single channel, so each colour of the composite reveals the weight of
    // one level. Being constant, the levels give the same value wherever they are sampled.
    Image l1 = blankImage(3, 2), l2 = blankImage(2, 1), l3 = blankImage(1, 1);
    BlurParams b1{3, 2, 1.0f}, b2{2, 1, 1.0f}, b3{1, 1, 1.0f};
    ConstantLevels() {
        for (std::size_t i = 0; i < l1.size(); i += 4) l1[i] = 1.0f;
        for (std::size_t i = 0; i < l2.size(); i += 4) l2[i + 1] = 1.0f;
        for (std::size_t i = 0; i < l3.size(); i += 4) l3[i + 2] = 1.0f;
    }
};

}  // namespace

TEST(GlowComposite, AddsTheWeightedLevelsToTheRawBase) {
    CRTParams p = neutralRecord(5, 3);
    p.glowIntensity = 2.0f;
    // With the camera on, the composite must stay raw, because the camera pass reads it and
    // applies the output stage itself.
    p.cameraActive = 1;
    Image src = passtest::rampImage(5, 3);
    Image base = blankImage(5, 3, -0.5f);  // raw, negative: stays negative
    ConstantLevels g;
    float4 c = glowComposite(p, src.data(), base.data(), g.l1.data(), g.b1, g.l2.data(), g.b2,
                             g.l3.data(), g.b3, 4, 2);
    // Red is -0.5 + 0.9 = 0.4; clamping the base at 0 first would give 0.9.
    EXPECT_EQ(c.x, -0.5f + 0.45f * 2.0f);
    EXPECT_EQ(c.y, -0.5f + 0.35f * 2.0f);
    EXPECT_EQ(c.z, -0.5f + 0.30f * 2.0f);
    EXPECT_EQ(c.w, px(src, 4, 2, 5)[3]);
}

TEST(GlowComposite, WithoutTheCameraFinishesThePixel) {
    CRTParams p = neutralRecord(5, 3);
    p.glowIntensity = 1.0f;
    p.tonemap = 1.0f;
    p.mixAmt = 0.5f;
    Image src = blankImage(5, 3, 0.2f);
    Image base = blankImage(5, 3, -1.0f);
    ConstantLevels g;
    float4 c = glowComposite(p, src.data(), base.data(), g.l1.data(), g.b1, g.l2.data(), g.b2,
                             g.l3.data(), g.b3, 1, 1);
    // Red is -1 + 0.45 = -0.55 before the clamp, and mixing half of 0 with half of the source 0.2
    // gives 0.1.
    EXPECT_FLOAT_EQ(c.x, 0.2f + (0.0f - 0.2f) * 0.5f);  // -0.55 clamps to 0
    EXPECT_EQ(c.w, 0.2f);
}

TEST(GlowLevels, ThresholdAboveEveryValueGivesEmptyLevels) {
    CRTParams p = neutralRecord(33, 17);
    p.glowIntensity = 1.0f;
    p.glowThreshold = 1.5f;
    p.glowRadius = 2.0f;
    Image base = passtest::rampImage(33, 17);  // at most 1.5
    GlowLevels g = makeGlowLevels(p, base.data());
    // Index 0 holds pyramid level 1, so the sizes start at half the frame.
    const int sizes[3][2] = {{17, 9}, {9, 5}, {5, 3}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g.params[k].width, sizes[k][0]);
        EXPECT_EQ(g.params[k].height, sizes[k][1]);
        // The step is glowRadius in the pixels of each level, unscaled, so the same step spans
        // twice as many frame pixels one level down.
        EXPECT_EQ(g.params[k].step, 2.0f);
        const float* d = g.level[k].data();
        // Alpha is not checked, since extraction sets it to 1 even where no colour passes the
        // threshold.
        for (int i = 0; i < sizes[k][0] * sizes[k][1]; ++i) {
            ASSERT_EQ(d[4 * i], 0.0f);
            ASSERT_EQ(d[4 * i + 1], 0.0f);
            ASSERT_EQ(d[4 * i + 2], 0.0f);
        }
    }
}
