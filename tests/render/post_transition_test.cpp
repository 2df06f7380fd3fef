// One transition at a time, through applyTransitionCPU. Expected values are
// worked out from the transition rules in double precision (hashes with the
// lowbias32 reference); the tolerances only absorb float rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "postTestSupport.h"

using namespace ostrel;
using posttest::expectColor;

namespace {

struct TransitionCase {
    const char* what;
    int type;
    float prog;
    float strength;
    float u, v;
    float fcx, fcy;
    float3 in;
    float inA;
    float3 out;
    float outA;
    float tol;
};

// Pixel (4, 2), frame 9, seed 5 unless a case says otherwise (see below).
const float3 kC(0.2f, 0.4f, 0.6f);
const float3 kCut(0.0f);
const float3 kNeg(0.5f, -0.2f, 0.1f);

const TransitionCase kTransitionCases[] = {
    // No-op rule: the pixel stays exactly as it is, negatives included.
    {"none", 0, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kNeg, 0.8f, kNeg, 0.8f, 0},
    {"negative type", -1, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kNeg, 0.8f, kNeg, 0.8f, 0},
    {"bloom at 0.999", 9, 0.999f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kNeg, 0.8f, kNeg, 0.8f, 0},
    {"bloom at 1", 9, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kNeg, 0.8f, kNeg, 0.8f, 0},
    {"bloom at 0.998", 9, 0.998f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kNeg, 0.8f,
     {0.5016f, 0.0f, 0.1024f}, 0.79888f, 1e-6f},
    {"iris corner at 0.999", 6, 0.999f, 1.0f, 0.01f, 0.01f, 0.5f, 0.5f, kNeg, 1.0f, kNeg, 1.0f,
     0},
    {"iris corner at 0.998", 6, 0.998f, 1.0f, 0.01f, 0.01f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"type above ten clamps", 11, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kNeg, 0.8f,
     {0.5f, 0.0f, 0.1f}, 0.8f, 0},
    // 1 Chromatic Glow
    {"glow full", 1, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, float3(0.5f), 1.0f, float3(1.74f), 0.0f,
     1e-6f},
    {"glow half", 1, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, {0.7186f, 1.2086f, 1.6986f},
     0.5f, 1e-6f},
    {"glow strength 0", 1, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, {0.2f, -0.4f, 0.6f}, 1.0f,
     {0.2f, 0.0f, 0.6f}, 0.5f, 0},
    // 2 CRT Power On: band of half-height prog / 2 about v = 0.5
    {"power on mid row at 0", 2, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f,
     {1.0f, 1.2f, 1.4f}, 1.0f, 1e-6f},
    {"power on off-mid at 0", 2, 0.0f, 1.0f, 0.5f, 0.52f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"power on outside", 2, 0.5f, 0.0f, 0.5f, 0.245f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"power on lower edge", 2, 0.5f, 1.0f, 0.5f, 0.255f, 0.5f, 0.5f, kC, 1.0f,
     {1.0f, 1.2f, 1.4f}, 1.0f, 1e-6f},
    {"power on upper edge", 2, 0.5f, 1.0f, 0.5f, 0.745f, 0.5f, 0.5f, kC, 1.0f,
     {1.0f, 1.2f, 1.4f}, 1.0f, 1e-6f},
    {"power on inside", 2, 0.5f, 1.0f, 0.5f, 0.265f, 0.5f, 0.5f, kC, 1.0f, kC, 1.0f, 0},
    // 3 Signal Lock: grey noise of pixel (4, 2), frame 9, seed 5
    {"signal lock full", 3, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, float3(0.7229754f),
     1.0f, 1e-6f},
    {"signal lock quarter", 3, 0.25f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f,
     {0.5922315f, 0.6422315f, 0.6922315f}, 1.0f, 1e-6f},
    // 4 Channel Build
    {"channels at 0", 4, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"channels at 0.3", 4, 0.3f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f,
     {0.1f, 0.02962963f, 0.0f}, 0.5f, 1e-6f},
    {"channels at 0.9", 4, 0.9f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 0.8f,
     {0.2f, 0.4f, 0.5555556f}, 0.8f, 1e-6f},
    // 5 Pixel Dissolve, seed 7 (set below): 24.5 blocks across at prog 0.5
    {"dissolve kept block", 5, 0.5f, 1.0f, 0.1f, 0.1f, 0.5f, 0.5f, kC, 1.0f, kC, 1.0f, 0},
    {"dissolve kept block 2", 5, 0.5f, 1.0f, 0.05f, 0.6f, 0.5f, 0.5f, kC, 1.0f, kC, 1.0f, 0},
    {"dissolve cut block", 5, 0.5f, 1.0f, 0.55f, 0.2f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"dissolve cut strength 0", 5, 0.5f, 0.0f, 0.55f, 0.2f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"dissolve cut block 2", 5, 0.5f, 1.0f, 0.9f, 0.9f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"dissolve at 0", 5, 0.0f, 1.0f, 0.3f, 0.7f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    // 6 Iris Reveal about (0.3, 0.6): radius 0.5 / 1.7 = 0.294 at prog 0.5
    {"iris inside", 6, 0.5f, 1.0f, 0.59f, 0.6f, 0.3f, 0.6f, kC, 1.0f, kC, 1.0f, 0},
    {"iris outside", 6, 0.5f, 1.0f, 0.3f, 0.9f, 0.3f, 0.6f, kC, 1.0f, kCut, 0.0f, 0},
    // 7 Scanline Wipe from the bottom up
    {"wipe above", 7, 0.5f, 1.0f, 0.5f, 0.6f, 0.5f, 0.5f, kC, 1.0f, kCut, 0.0f, 0},
    {"wipe edge", 7, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, {0.4f, 1.2f, 1.6f}, 1.0f,
     1e-6f},
    {"wipe edge low", 7, 0.5f, 1.0f, 0.5f, 0.495f, 0.5f, 0.5f, kC, 1.0f, {0.4f, 1.2f, 1.6f},
     1.0f, 1e-6f},
    {"wipe below", 7, 0.5f, 1.0f, 0.5f, 0.485f, 0.5f, 0.5f, kC, 1.0f, kC, 1.0f, 0},
    // 8 Glitch Slices: slices 4 and 13 of frame 9, seed 5
    {"slices slice 4", 8, 0.5f, 1.0f, 0.5f, 0.3f, 0.5f, 0.5f, kC, 1.0f,
     {0.2025343f, 0.2606733f, 0.5065409f}, 0.5f, 1e-6f},
    {"slices slice 13", 8, 0.5f, 1.0f, 0.5f, 0.95f, 0.5f, 0.5f, kC, 1.0f,
     {0.2032296f, 0.2898796f, 0.5375578f}, 0.5f, 1e-6f},
    {"slices strength 0", 8, 0.5f, 0.0f, 0.5f, 0.3f, 0.5f, 0.5f, kC, 1.0f,
     {0.2f, 0.4f, 0.59964f}, 0.5f, 1e-6f},
    // 9 Bloom Flash; strength is clamped to 0..1
    {"bloom half", 9, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, {0.75f, 0.85f, 0.95f}, 0.65f,
     1e-6f},
    {"bloom strength 2", 9, 0.0f, 2.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, float3(1.3f), 0.3f,
     1e-6f},
    {"bloom strength -1", 9, 0.0f, -1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 1.0f, kC, 0.3f, 0},
    // 10 Hue Drift
    {"hue drift half", 10, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 0.7f,
     {0.2303998f, 0.4866f, 0.07120031f}, 0.7f, 1e-6f},
    {"hue drift full", 10, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, kC, 0.7f,
     {0.5259996f, 0.3260003f, 0.1265992f}, 0.7f, 1e-6f},
};

}  // namespace

TEST(Transition, EachTypeFollowsItsRule) {
    for (const TransitionCase& c : kTransitionCases) {
        SCOPED_TRACE(c.what);
        float rgb[3] = {c.in.x, c.in.y, c.in.z};
        float a = c.inA;
        uint seed = c.type == 5 ? 7u : 5u;
        applyTransitionCPU(rgb, a, c.type, c.prog, c.strength, c.u, c.v, c.fcx, c.fcy, 4u, 2u, 9u,
                           seed);
        expectColor(rgb, c.out, c.tol);
        EXPECT_NEAR(a, c.outA, c.tol);
    }
}

// Positions and progress far outside their ranges still make defined block
// and slice indices (the sanitizer build traps an overflowing conversion).
TEST(Transition, OutOfRangeInputsStayDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big[] = {nan, inf, -inf, 1e30f, -1e30f};
    for (float x : big) {
        SCOPED_TRACE(x);
        for (int type : {5, 8}) {
            float rgb[3] = {kC.x, kC.y, kC.z};
            float a = 1.0f;
            applyTransitionCPU(rgb, a, type, 0.5f, 1.0f, x, x, 0.5f, 0.5f, 0u, 0u, 0u, 0u);
            applyTransitionCPU(rgb, a, type, x, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0u, 0u, 0u, 0u);
            for (float ch : rgb) EXPECT_FALSE(ch < 0.0f);
        }
    }
}
