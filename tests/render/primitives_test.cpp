/*
 * Pins down the shared rendering primitives one by one: hashing, pixel reads, bilinear sampling,
 * band coverage, the numeric conventions and the colour steps. Expected values come from an
 * independent hash, from images whose pixels hold their own coordinates, or from hand-worked
 * numbers. Comparisons are exact where the arithmetic allows it, so a changed rounding or NaN rule
 * shows up as a failure. The hash tests run the hash backwards to reach values that are hard to
 * hit by trying keys.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "shared/primitives.h"

using namespace ostrel;

namespace {

// lowbias32 written out independently, with 64-bit products masked to 32.
uint32_t referenceHash(uint32_t x) {
    // Only the multiplications can carry past bit 31, so each one is masked; the xor-shifts move
    // bits downwards and need no mask.
    uint64_t v = x;
    v ^= v >> 16;
    v = (v * 0x7feb352dull) & 0xffffffffull;
    v ^= v >> 15;
    v = (v * 0x846ca68bull) & 0xffffffffull;
    v ^= v >> 16;
    return uint32_t(v);
}

// A w x h image whose pixel (x, y) holds (x, y, x + 10 y, 1).
std::vector<float> coordinateImage(int w, int h) {
    std::vector<float> img(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            writePx(img.data(), x, y, w, float4(float(x), float(y), float(x + 10 * y), 1.0f));
    return img;
}

// Exact equality is sound here: the coordinates are small integers, which floats hold without
// rounding.
void expectPixel(float4 v, float x, float y) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, x + 10.0f * y);
    EXPECT_EQ(v.w, 1.0f);
}

}  // namespace

TEST(Hash, MatchesTheFormula) {
    for (uint32_t key : {0u, 1u, 5u, 977u * 1234u + 5u, 0x7fffffffu, 0x80000000u, 0xffffffffu})
        EXPECT_EQ(hashU(key), referenceHash(key)) << key;
    // Zero is a fixed point, since shifting, xoring and multiplying all leave it at 0.
    EXPECT_EQ(hashU(0), 0u);
    EXPECT_EQ(hash01(0), 0.0f);
}

// The hash is a bijection; its inverse finds the key of a given hash.
uint32_t inverseMultiply(uint32_t a) {
    // Needs an odd a. Then a * a is 1 modulo 8, so a itself is an inverse correct to 3 bits, and
    // each step doubles that: 6, 12, 24, 48. The fourth step already covers all 32 bits.
    uint32_t inv = a;  // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;
    return inv;
}

// Undoes the steps of referenceHash in reverse order. A shift by 16 is its own inverse because a
// second shift leaves nothing of 32 bits; a shift by 15 also needs the h >> 30 term.
uint32_t keyOfHash(uint32_t h) {
    h ^= h >> 16;
    h *= inverseMultiply(0x846ca68bu);
    h ^= (h >> 15) ^ (h >> 30);
    h *= inverseMultiply(0x7feb352du);
    h ^= h >> 16;
    return h;
}

TEST(Hash, ScalesIntoTheClosedUnitInterval) {
    // Proves the inverse first; the assertion ends the test on a mismatch, as the checks below
    // would otherwise use the wrong keys.
    for (uint32_t h : {0u, 1u, 0x80000000u, 0xffffff7fu, 0xffffff80u, 0xffffffffu})
        ASSERT_EQ(hashU(keyOfHash(h)), h);
    // Floats just below 2^32 are 256 apart. 0xffffff7f rounds down to 0xffffff00, while 0xffffff80
    // is the midpoint and ties to even, up to 2^32.
    EXPECT_LT(hash01(keyOfHash(0xffffff7fu)), 1.0f);
    // The largest hashes round to 2^32 and give exactly 1.0.
    for (uint32_t h : {0xffffff80u, 0xffffffffu}) {
        EXPECT_EQ(hash01(keyOfHash(h)), 1.0f);
        EXPECT_FALSE(hash01(keyOfHash(h)) < 1.0f);
    }
    EXPECT_EQ(hash01(1), float(referenceHash(1)) / 4294967296.0f);
}

TEST(ReadPx, ClampsToTheEdge) {
    const int w = 5, h = 3;
    auto img = coordinateImage(w, h);
    // Each axis clamps on its own: (1, h + 3) keeps column 1 and moves to the last row, 2.
    struct Case { int x, y; float ex, ey; } cases[] = {
        {2, 1, 2, 1}, {-5, 1, 0, 1}, {w + 3, 1, 4, 1}, {1, -5, 1, 0}, {1, h + 3, 1, 2},
        {-100, -100, 0, 0}, {1000, 1000, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        expectPixel(readPx(img.data(), c.x, c.y, w, h), c.ex, c.ey);
    }
}

TEST(SampleBilinear, CentresAndInterpolation) {
    const int w = 5, h = 3;
    auto img = coordinateImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expectPixel(sampleBilinear(img.data(), float2(float(x) + 0.5f, float(y) + 0.5f), w, h),
                        float(x), float(y));
    // Centres sit at +0.5, so x = 2.0 is halfway between columns 1 and 2, and y = 1.75 is a
    // quarter of the way from row 1 to row 2.
    float4 mid = sampleBilinear(img.data(), float2(2.0f, 1.75f), w, h);
    EXPECT_FLOAT_EQ(mid.x, 1.5f);
    EXPECT_FLOAT_EQ(mid.y, 1.25f);
}

TEST(SampleBilinear, FarOutsideGivesTheNearestEdge) {
    const int w = 5, h = 3;
    auto img = coordinateImage(w, h);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions on the y = 1.5 centre line of row 1, and far along x.
    struct Case { float px; float ex; } cases[] = {
        {-5.0f, 0}, {w + 5.0f, 4}, {-1e12f, 0}, {1e12f, 4}, {-inf, 0}, {inf, 4}, {nan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.px);
        expectPixel(sampleBilinear(img.data(), float2(c.px, 1.5f), w, h), c.ex, 1);
        // The same along y, on the centre of column 2.
        float4 v = sampleBilinear(img.data(), float2(2.5f, c.px), w, h);
        EXPECT_EQ(v.x, 2.0f);
        // All the outside positions also lie beyond the 3 rows, so those expecting column 0 give
        // row 0 and the others row 2. NaN goes to the low edge on both axes.
        EXPECT_EQ(v.y, c.ex == 0 ? 0.0f : 2.0f);
    }
}

TEST(Coverage, BandCoverageAndWrapDistance) {
    // With half-width 0.1 and aa 0.06 the ramp runs from 0.04 to 0.16 and passes one half at the
    // band's edge.
    EXPECT_EQ(bandCoverage(0.0f, 0.1f, 0.06f), 1.0f);
    EXPECT_EQ(bandCoverage(0.04f, 0.1f, 0.06f), 1.0f);
    EXPECT_EQ(bandCoverage(0.16f, 0.1f, 0.06f), 0.0f);
    EXPECT_FLOAT_EQ(bandCoverage(0.1f, 0.1f, 0.06f), 0.5f);
    // A half-width below aa: full coverage only at the centre line.
    EXPECT_EQ(bandCoverage(0.0f, 0.02f, 0.06f), 1.0f);
    // Here half-width minus aa is -0.04, so the ramp has to start at 0 for the centre to stay at
    // full coverage.
    EXPECT_LT(bandCoverage(0.001f, 0.02f, 0.06f), 1.0f);

    // Distance on a circle of length 1: 0.95 to 0.05 goes through the seam, 0.05 on each side. It
    // cannot exceed 0.5.
    EXPECT_FLOAT_EQ(wrapDist(0.95f, 0.05f), 0.1f);
    EXPECT_EQ(wrapDist(0.3f, 0.3f), 0.0f);
    EXPECT_EQ(wrapDist(0.0f, 0.5f), 0.5f);
    EXPECT_EQ(wrapDist(1.0f, 0.5f), 0.5f);
}

TEST(Conventions, SmoothstepFractFmod) {
    EXPECT_EQ(crtSmoothstep(0.0f, 1.0f, 0.5f), 0.5f);
    // Reversed edges give a falling ramp.
    EXPECT_EQ(crtSmoothstep(1.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(crtSmoothstep(1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(crtSmoothstep(1.0f, 0.0f, 0.25f), 1.0f - crtSmoothstep(0.0f, 1.0f, 0.25f));

    EXPECT_EQ(crtFract(-0.25f), 0.75f);
    // The quotient -2.5 truncates to -2, leaving -5 + 4 = -1; the sign follows the dividend, where
    // a floor would give 1.
    EXPECT_EQ(crtFmod(-5.0f, 2.0f), -1.0f);
    EXPECT_EQ(crtFmod(5.0f, 2.0f), 1.0f);
    // Past 2^24 the formula rounds where C's fmod is exact.
    const float big = 16777217.0f * 3.0f;  // 50331651 rounds to 50331652
    EXPECT_EQ(crtFmod(big, 7.0f), big - 7.0f * std::trunc(big / 7.0f));
}

TEST(Conventions, FloorToIntIsDefinedEverywhere) {
    const float inf = std::numeric_limits<float>::infinity();
    const int lowest = std::numeric_limits<int>::min();
    // -2^31 is a valid int, but 2^31 is one too many. Large positive values and +inf also give the
    // lowest int, so code that clamps only after converting would send them to the low end.
    struct Case { float v; int e; } cases[] = {
        {2.7f, 2}, {-2.1f, -3}, {-2147483648.0f, lowest}, {2147483648.0f, lowest},
        {1e20f, lowest}, {-1e20f, lowest}, {inf, lowest}, {-inf, lowest},
        {std::numeric_limits<float>::quiet_NaN(), lowest},
    };
    for (const Case& c : cases) EXPECT_EQ(crtFloorToInt(c.v), c.e) << c.v;
}

TEST(Conventions, FmaxIsTheNanSafeMax) {
    // The floors of the renderer (fmax(v, 0) and the like) drop a NaN; equal
    // values give the first argument, so the sign of a zero is kept as the C
    // library keeps it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float a, b, e; } cases[] = {
        {2.0f, 1.0f, 2.0f}, {1.0f, 2.0f, 2.0f}, {-3.0f, 0.0f, 0.0f}, {nan, 0.0f, 0.0f},
        {0.5f, nan, 0.5f},  {-inf, 1.0f, 1.0f}, {inf, 1.0f, inf},    {0.0f, -0.0f, 0.0f},
        {-0.0f, 0.0f, -0.0f},
    };
    for (const Case& c : cases) {
        // The qualified name selects the renderer's function; a plain fmax could also find the C
        // library's.
        float r = ostrel::fmax(c.a, c.b);
        EXPECT_EQ(r, c.e) << c.a << ", " << c.b;
        // 0.0 and -0.0 compare equal, so only the sign bit tells which argument came back.
        EXPECT_EQ(std::signbit(r), std::signbit(c.e)) << c.a << ", " << c.b;
    }
    EXPECT_TRUE(std::isnan(ostrel::fmax(nan, nan)));
}

TEST(OutputStage, TonemapAndClamp) {
    CRTParams p{};
    p.tonemap = 0.0f;
    float3 v = finalizeColor(float3(0.25f, -1.0f, 3.0f), p);
    EXPECT_EQ(v.x, 0.25f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 3.0f);
    // Full tonemap gives v / (1 + v): 1 becomes 0.5 and 3 becomes 0.75. At 0 the value 3 passed
    // unchanged, as only the lower bound is clamped.
    p.tonemap = 1.0f;
    v = finalizeColor(float3(1.0f, 3.0f, std::numeric_limits<float>::quiet_NaN()), p);
    EXPECT_EQ(v.x, 0.5f);
    EXPECT_EQ(v.y, 0.75f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(FinalMix, EndsReturnSourceAndEffect) {
    float3 orig(0.2f, 0.4f, 0.6f), fx(0.9f, -0.1f, 0.3f);
    float3 m0 = crtMix(orig, fx, 0.0f);
    EXPECT_EQ(m0.x, orig.x);
    EXPECT_EQ(m0.y, orig.y);
    EXPECT_EQ(m0.z, orig.z);
    float3 m1 = crtMix(orig, fx, 1.0f);
    // Weight 1 may round, so it gets a few units of tolerance, unlike the exact end at 0. The
    // negative green shows that mixing does not clamp.
    EXPECT_FLOAT_EQ(m1.x, fx.x);
    EXPECT_FLOAT_EQ(m1.y, fx.y);
    EXPECT_FLOAT_EQ(m1.z, fx.z);
}

TEST(HueRotate, AngleZeroLeaksIntoBlue) {
    float3 c(0.5f, 0.25f, 0.75f);
    float3 r = hueRotate(c, 0.0f);
    EXPECT_FLOAT_EQ(r.x, c.x);
    EXPECT_FLOAT_EQ(r.y, c.y);
    // For this colour blue drops from 0.75 to 0.74925, so code wanting an unchanged colour must
    // skip the rotation, not pass angle 0.
    EXPECT_NEAR(r.z, c.z - 0.001f * c.x - 0.001f * c.y, 1e-6f);
}

TEST(Conventions, LumaAndPxScale) {
    // The weights are summed in this order because float addition is not associative and the
    // comparison is exact.
    EXPECT_EQ(crtLuma(float3(1.0f, 1.0f, 1.0f)), (0.299f + 0.587f) + 0.114f);
    EXPECT_EQ(crtPxScale(1080), 1.0f);
    EXPECT_EQ(crtPxScale(540), 0.5f);
}
