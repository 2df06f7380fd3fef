// The screen model stage by stage: input stage and colour, mask, scanlines,
// frame-wide modulation and the two ways the main pass writes its pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "mainpass_test_util.h"
#include "test_records.h"

using namespace ostrel;

namespace {

// Also works with the edges given in falling order, as the rolling band does: smoothstepD(0.10,
// 0.0, x) is 1 at x = 0, 0.5 at 0.05 and 0 from 0.10 on. The edges must differ, as their distance
// is the divisor.
double smoothstepD(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// Distance on a circle of length 1, for arguments within [0, 1]. For 0.98 and 0.02 the plain
// distance is 0.96, and the way across the edge gives 0.04.
double wrapDistD(double t, double c) {
    double d = std::fabs(t - c);
    return std::min(d, 1.0 - d);
}

}  // namespace

// The whole chain, finishing included, must leave the picture alone. This is the ground the other
// tests stand on, since they start from the neutral record and change a few fields.
TEST(MainPassScreen, NeutralRecordReproducesTheSource) {
    struct Size { int w, h; };
    for (auto [w, h] : {Size{1, 1}, Size{5, 3}, Size{33, 17}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Image src = texturedImage(w, h);
        Image out = renderMain(neutralRecord(w, h), src);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float4 s = src.at(x, y), o = out.at(x, y);
                // Colour below 0 is cut off even in a neutral look, so the expectation clamps too.
                // The tolerance leaves room for rounding along the read path, while alpha is
                // compared exactly.
                EXPECT_NEAR(o.x, std::max(s.x, 0.0f), 2e-5f) << x << "," << y;
                EXPECT_NEAR(o.y, std::max(s.y, 0.0f), 2e-5f) << x << "," << y;
                EXPECT_NEAR(o.z, std::max(s.z, 0.0f), 2e-5f) << x << "," << y;
                EXPECT_EQ(o.w, s.w);
            }
    }
}

// Feeds a single flat colour through one or two stages and compares with values worked out by
// hand. Pairs of settings fix the order of stages: with gamma 0.5 and brightness 2, an input of
// 0.5 gives 2 x sqrt(0.5) = 1.414, whereas brightness first would give 1.
TEST(MainPassScreen, ColourStages) {
    struct Case {
        const char* name;
        float3 src;
        std::function<void(CRTParams&)> edit;
        float3 expected;
    };
    // Comes to 0.4445. Saturation 2 then takes red to 0.4 - 0.4445 = -0.0445, and the raw output
    // keeps that negative, so the clamp at 0 lies before the saturation stage.
    const float luma = 0.299f * 0.2f + 0.587f * 0.5f + 0.114f * 0.8f;  // of (0.2, 0.5, 0.8)
    const float3 c(0.2f, 0.5f, 0.8f);
    const Case cases[] = {
        {"negatives clamp at 0", float3(-0.5f, 0.5f, 2.0f), [](CRTParams&) {}, float3(0.0f, 0.5f, 2.0f)},
        {"NaN clamps to 0", float3(std::nanf(""), 0.5f, 0.2f), [](CRTParams&) {}, float3(0.0f, 0.5f, 0.2f)},
        {"input gamma", c, [](CRTParams& p) { p.inputGamma = 2.0f; }, float3(0.04f, 0.25f, 0.64f)},
        {"gamma then brightness", c, [](CRTParams& p) { p.inputGamma = 0.5f; p.brightness = 2.0f; },
         float3(2.0f * std::sqrt(0.2f), 2.0f * std::sqrt(0.5f), 2.0f * std::sqrt(0.8f))},
        {"tint", c, [](CRTParams& p) { p.tintR = 0.5f; p.tintB = 2.0f; }, float3(0.1f, 0.5f, 1.6f)},
        {"mono", c, [](CRTParams& p) { p.mono = 1.0f; }, float3(luma, luma, luma)},
        {"half mono", c, [](CRTParams& p) { p.mono = 0.5f; },
         float3(0.5f * (0.2f + luma), 0.5f * (0.5f + luma), 0.5f * (0.8f + luma))},
        {"tint recolours the grey", c,
         [](CRTParams& p) { p.mono = 1.0f; p.tintG = 0.5f; p.tintB = 0.25f; },
         float3(luma, 0.5f * luma, 0.25f * luma)},
        {"saturation 0 is the luma", c, [](CRTParams& p) { p.satBoost = 0.0f; }, float3(luma, luma, luma)},
        {"saturation 2", c, [](CRTParams& p) { p.satBoost = 2.0f; },
         float3(2.0f * 0.2f - luma, 2.0f * 0.5f - luma, 2.0f * 0.8f - luma)},
        // Four levels per unit, halves rounded up.
        {"posterize 1, low", float3(0.1f, 0.125f, 0.4f), [](CRTParams& p) { p.posterize = 1.0f; },
         float3(0.0f, 0.25f, 0.5f)},
        {"posterize 1, high", float3(0.9f, 1.3f, 0.3f), [](CRTParams& p) { p.posterize = 1.0f; },
         float3(1.0f, 1.25f, 0.25f)},
        {"posterize above 1 acts as 1", float3(0.9f, 1.3f, 0.3f), [](CRTParams& p) { p.posterize = 3.0f; },
         float3(1.0f, 1.25f, 0.25f)},
        {"posterize 0.5: 98 levels", float3(0.6f / 98.0f, 0.3f, 0.0f), [](CRTParams& p) { p.posterize = 0.5f; },
         float3(1.0f / 98.0f, 29.0f / 98.0f, 0.0f)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CRTParams p = neutralRecord(5, 3);
        // Keeps the output stage out, whose clamp would hide negative results.
        p.applyMixInMain = 0;
        k.edit(p);
        // On a flat image the read position has no influence, so only the colour stages can change
        // the value.
        Image out = renderMain(p, flatImage(5, 3, float4(k.src, 0.5f)));
        float4 o = out.at(2, 1);
        EXPECT_NEAR(o.x, k.expected.x, 1e-5f);
        EXPECT_NEAR(o.y, k.expected.y, 1e-5f);
        EXPECT_NEAR(o.z, k.expected.z, 1e-5f);
        EXPECT_EQ(o.w, 0.5f);
    }
}

TEST(MainPassScreen, StripeTriadsAndCompensation) {
    // A 30-pixel triad with half-width subpixels (hw 1/12, aa 0.7 / 30):
    // red, green and blue centres at 5, 15 and 25 pixels.
    CRTParams p = neutralRecord(60, 2);
    p.applyMixInMain = 0;
    p.pitch = 30.0f;
    p.fillRatio = 0.5f;
    // With softness 0 the edge blend is just the antialiasing width, 0.0233 of a triad on either
    // side of the half width 0.0833. That is where the limits 0.06 and 0.1067 below come from.
    p.softness = 0.0f;
    p.maskStrength = 1.0f;
    Image white = flatImage(60, 2, float4(1.0f));
    Image out = renderMain(p, white);
    // Pixel 3 has its centre at 3.5, 0.05 of a triad from red at 5, and is fully lit. Pixel 28 at
    // 28.5 is 0.1167 from blue at 25 and is dark. Pixels on the blended edges are left out, so
    // exact 0 and 1 can be expected.
    struct Case { int x; float r, g, b; } cases[] = {
        // Fully lit within 0.06 of a triad of each centre, dark beyond 0.1067.
        {3, 1, 0, 0}, {6, 1, 0, 0}, {13, 0, 1, 0}, {16, 0, 1, 0}, {23, 0, 0, 1}, {26, 0, 0, 1},
        {34, 1, 0, 0}, {0, 0, 0, 0}, {9, 0, 0, 0}, {28, 0, 0, 0},
    };
    for (const Case& k : cases) {
        float4 o = out.at(k.x, 1);
        EXPECT_EQ(o.x, k.r) << k.x;
        EXPECT_EQ(o.y, k.g) << k.x;
        EXPECT_EQ(o.z, k.b) << k.x;
    }
    // Full compensation divides by the mean transmission fillRatio / 3.
    p.brightComp = 1.0f;
    // The mean transmission is 0.5 / 3, so a fully lit white subpixel rises to 6.
    EXPECT_NEAR(renderPixel(p, white, 4, 1).x, 6.0f, 1e-5f);
}

// Checks the stagger by comparing the pattern with a displaced copy of itself, so no mask value
// has to be known. The sizes are chosen so that the displacements are whole pixels.
TEST(MainPassScreen, SlotAndDotMasksStagger) {
    const int n = 32;
    Image white = flatImage(n, n, float4(1.0f));
    CRTParams p = neutralRecord(n, n);
    p.applyMixInMain = 0;
    p.pitch = 8.0f;
    p.fillRatio = 0.6f;
    p.softness = 0.2f;
    p.maskStrength = 1.0f;

    // Dots: every odd row of dots is shifted sideways by half a pitch.
    p.maskType = 2;
    Image dots = renderMain(p, white);
    bool differs = false;
    // Rows 8 to 15 form the second row of dots at pitch 8. They must match the first row moved by
    // 4 pixels sideways and 8 down; x + 4 stays inside the frame.
    for (int y = 8; y < 16; ++y)
        for (int x = 0; x + 4 < n; ++x) {
            float4 a = dots.at(x, y), b = dots.at(x + 4, y - 8);
            EXPECT_NEAR(a.x, b.x, 1e-6f) << x << "," << y;
            EXPECT_NEAR(a.z, b.z, 1e-6f) << x << "," << y;
            // The dots must also differ from those straight above them. Without this, a uniform
            // picture or an unshifted grid that happens to repeat every 4 pixels would pass.
            differs |= std::fabs(a.x - dots.at(x, y - 8).x) > 0.1f;
        }
    EXPECT_TRUE(differs);

    // Slots: every other triad column is staggered by half a slot period
    // (1.5 pitches).
    p.maskType = 1;
    Image slots = renderMain(p, white);
    differs = false;
    // Columns 8 to 15 are the second triad column. A slot period is 12 pixels here, so the first
    // column has to match it 6 rows further down.
    for (int y = 0; y + 6 < n; ++y)
        for (int x = 8; x < 16; ++x) {
            float4 a = slots.at(x, y), b = slots.at(x - 8, y + 6);
            EXPECT_NEAR(a.x, b.x, 1e-5f) << x << "," << y;
            EXPECT_NEAR(a.y, b.y, 1e-5f) << x << "," << y;
            // The same guard as for the dots: at equal height, neighbouring columns must not look
            // alike.
            differs |= std::fabs(a.y - slots.at(x - 8, y).y) > 0.1f;
        }
    EXPECT_TRUE(differs);
}

// Raising scanPhase moves the dark band down the picture. Phase 0.25 puts its centre at 0.25 x 30
// = 7.5 pixels, which is the centre of row 7.
TEST(MainPassScreen, ScanlinesScrollTowardsLargerY) {
    // One line per 30 pixels; the dark band (30 % of the period) is centred
    // where py / pitch - scanPhase is whole.
    struct Case { float phase, comp; int darkRow, litRow; float lit; } cases[] = {
        {0.0f, 0.0f, 0, 15, 1.0f},
        {0.25f, 0.0f, 7, 22, 1.0f},
        {0.5f, 0.0f, 15, 0, 1.0f},
        {0.0f, 1.0f, 0, 15, 1.0f / 0.7f},  // compensation of the mean 1 - 0.3
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        CRTParams p = neutralRecord(4, 40);
        p.applyMixInMain = 0;
        // One period is 30 of the 40 rows, so both the dark and the lit row of a case lie in the
        // frame.
        p.pitch = 30.0f;
        p.scanIntensity = 1.0f;
        p.scanWidth = 0.3f;
        // Without softness the band has narrow edges, so a row near its centre is exactly 0 and
        // one half a period away is not dimmed at all.
        p.scanSoftness = 0.0f;
        p.scanPhase = k.phase;
        p.brightComp = k.comp;
        Image white = flatImage(4, 40, float4(1.0f));
        EXPECT_EQ(renderPixel(p, white, 1, k.darkRow).y, 0.0f);
        // The last case expects 1 / 0.7 = 1.4286: a full-strength band over 30 % of the period
        // leaves a mean of 0.7, which the compensation divides out.
        EXPECT_NEAR(renderPixel(p, white, 1, k.litRow).y, k.lit, 1e-6f);
    }
}

// Both effects depend on frame and seed but never on the column. The band varies with the row,
// while flicker is the same for all pixels.
TEST(MainPassScreen, RollingBandAndFlickerAreFrameWide) {
    const int w = 3, h = 100;
    Image white = flatImage(w, h, float4(1.0f));
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = 0;
    p.seed = 3;
    p.rollingBand = 1.0f;
    // The band's centre as a fraction of the frame height, moving by 0.0137 per frame and wrapping
    // at 1. As the step is smaller than the 0.04 asked for below, the search for a frame cannot
    // jump over the wanted range and ends within about 75 frames.
    auto bandPosOf = [&](int frame) {
        float v = float(frame) * 0.0137f + hash01(uint(p.seed) * 977u + 5u) * 0.5f;
        return v - std::floor(v);
    };
    // A frame whose band straddles the bottom and top edges.
    int frame = 0;
    while (!(bandPosOf(frame) < 0.04f)) ++frame;
    p.frame = frame;
    Image out = renderMain(p, white);
    for (int y = 0; y < h; ++y) {
        double dist = wrapDistD((y + 0.5) / h, bandPosOf(frame));
        // The band reaches 0.10 of the height to either side and takes away 0.45 at its centre.
        // Halfway out, at distance 0.05, the factor is 1 - 0.45 x 0.5 = 0.775.
        double expected = 1.0 - 0.45 * smoothstepD(0.10, 0.0, dist);
        EXPECT_NEAR(out.at(1, y).x, expected, 2e-6) << y;
        // Outside the band the factor must be exactly 1, not merely close to it.
        if (dist >= 0.1) {
            EXPECT_EQ(out.at(1, y).x, 1.0f) << y;
        }
    }
    // With the centre just below the top edge, the band has to come back in at the bottom. A
    // distance that did not wrap would leave the last row at full light.
    EXPECT_LT(out.at(1, 0).x, 0.9f);
    EXPECT_LT(out.at(1, h - 1).x, 0.9f);

    // Flicker: one value for the whole frame.
    p.rollingBand = 0.0f;
    p.flickerAmt = 1.0f;
    p.frame = 12;
    // A sine mapped to 0..1 with a phase taken from the seed. The literals 12 and 3 repeat the
    // frame and seed in the record.
    double osc = double(std::sin(12.0f * 2.399f + 6.2832f * hash01(3u * 331u + 11u))) * 0.5 + 0.5;
    // Six tenths of the regular oscillation and four tenths of a random value per frame. A result
    // of 0.5 dims the frame to 1 - 0.35 x 0.5 = 0.825.
    double flick = 0.6 * osc + 0.4 * double(hash01(12u * 523u + 3u * 77u + 13u));
    out = renderMain(p, white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) EXPECT_NEAR(out.at(x, y).y, 1.0 - 0.35 * flick, 1e-6) << x << "," << y;
}

// The vignette is centred on the bulge centre but measured at the pixel's own position. If it used
// the warped position, the values here would be off, as the bulge is on.
TEST(MainPassScreen, VignetteFollowsTheUnwarpedRadius) {
    const int w = 33, h = 17;
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = 0;
    p.vignette = 1.0f;
    p.bulge = 0.3f;  // warps the reads, not the vignette
    p.bulgeCx = p.bulgeCxB = 0.3f;
    p.bulgeCy = p.bulgeCyB = 0.6f;
    Image out = renderMain(p, flatImage(w, h, float4(1.0f)));
    const double aspect = double(w) / h;
    // The farthest corner from (0.3, 0.6) lies 0.7 of the width and 0.6 of the height away.
    const double dxm = 0.7 * aspect, dym = 0.6;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The centre goes through float first because the record stores floats; 0.3 as a
            // double is a slightly different number.
            double cx = ((x + 0.5) / w - double(0.3f)) * aspect, cy = (y + 0.5) / h - double(0.6f);
            // Squared radius, normalised to 1 at the farthest corner. Up to 0.2 nothing is dimmed,
            // and at 1 the smoothstep is at t = 0.8, which leaves 1 - 0.896 = 0.104 of the light.
            double rn = (cx * cx + cy * cy) / (dxm * dxm + dym * dym);
            EXPECT_NEAR(out.at(x, y).x, 1.0 - smoothstepD(0.2, 1.2, rn), 1e-5) << x << "," << y;
        }
}

TEST(MainPassScreen, RawOrFinishedPixel) {
    const int w = 33, h = 17;
    // The grey is darker than the largest noise swing of 0.175, so some raw pixels must fall below
    // 0, down to about -0.075.
    Image src = flatImage(w, h, float4(0.1f, 0.1f, 0.1f, 0.25f));
    CRTParams p = neutralRecord(w, h);
    p.seed = 42;
    p.frame = 3;
    p.noiseAmt = 1.0f;
    p.tonemap = 1.0f;
    // Neither this nor the tonemap may show in the raw output, though both are set from the start.
    p.mixAmt = 0.0f;

    // Raw: neither clamped, tonemapped nor mixed; noise may go below 0.
    p.applyMixInMain = 0;
    Image raw = renderMain(p, src);
    int negatives = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint key = (uint(y) * uint(w) + uint(x)) * 26699u + 3u * 30493u + 42u * 7757u + 17u;
            float expected = 0.1f + (hash01(key) - 0.5f) * 0.35f;
            float4 o = raw.at(x, y);
            EXPECT_NEAR(o.x, expected, 1e-6f) << x << "," << y;
            EXPECT_EQ(o.x, o.z);
            EXPECT_EQ(o.w, 0.25f);
            negatives += o.x < 0.0f;
        }
    // Negative pixels have to occur, as they are what tells the unclamped raw output from the
    // finished one.
    EXPECT_GT(negatives, 0);

    // Finished: the final mix with mixAmt 0 returns the source exactly ...
    p.applyMixInMain = 1;
    // Exact equality: noise and tonemap leave no trace when the mix takes nothing from the
    // finished colour.
    EXPECT_TRUE(renderMain(p, src) == src);
    // ... and with mixAmt 1 the output stage: clamp at 0, then tonemap 1.
    p.mixAmt = 1.0f;
    Image finished = renderMain(p, src);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Derived from the raw frame, which differs from this one only in applyMixInMain and
            // mixAmt. A raw 0.1 becomes 0.1 / 1.1 = 0.0909, and a negative one becomes 0.
            float v = std::max(raw.at(x, y).x, 0.0f);
            EXPECT_NEAR(finished.at(x, y).x, v / (1.0f + v), 1e-6f) << x << "," << y;
            EXPECT_EQ(finished.at(x, y).w, 0.25f);
        }
}

// Applies two different edits to one common record and demands the same bits. The cases fix the
// limits at which a setting is ignored and the values that are read as another one.
TEST(MainPassScreen, EquivalentRecordsRenderBitIdentically) {
    using Edit = std::function<void(CRTParams&)>;
    // Turns on the parts that depend on the pitch, compensation included. Where the pitch is too
    // small they must all drop out together; compensation left over on its own would brighten the
    // picture.
    auto maskOn = [](CRTParams& p) {
        p.maskStrength = 1.0f;
        p.scanIntensity = 1.0f;
        p.bulbRefl = 1.0f;
        p.brightComp = 1.0f;
    };
    struct Case { std::string name; Edit a, b; };
    const Case cases[] = {
        {"mask type 3 is type 0", [&](CRTParams& p) { maskOn(p); p.maskType = 3; },
         [&](CRTParams& p) { maskOn(p); p.maskType = 0; }},
        {"mask type -1 is type 0", [&](CRTParams& p) { maskOn(p); p.maskType = -1; },
         [&](CRTParams& p) { maskOn(p); p.maskType = 0; }},
        {"pitch 2 has no mask, scanlines or glints",
         [&](CRTParams& p) { maskOn(p); p.pitch = 2.0f; }, [](CRTParams& p) { p.pitch = 2.0f; }},
        {"pitch 1.2 likewise, slot mask", [&](CRTParams& p) { maskOn(p); p.maskType = 1; p.pitch = 1.2f; },
         [](CRTParams& p) { p.pitch = 1.2f; }},
        {"pitch 0.5 likewise, dots", [&](CRTParams& p) { maskOn(p); p.maskType = 2; p.pitch = 0.5f; },
         [](CRTParams& p) { p.pitch = 0.5f; }},
        {"posterize 0.001 is off", [](CRTParams& p) { p.posterize = 0.001f; }, [](CRTParams&) {}},
        {"mono 0.001 is off", [](CRTParams& p) { p.mono = 0.001f; }, [](CRTParams&) {}},
        {"bulbRefl 0.001 is off", [](CRTParams& p) { p.bulbRefl = 0.001f; }, [](CRTParams&) {}},
        {"ssaa 0 acts as 1", [](CRTParams& p) { p.ssaa = 0; }, [](CRTParams& p) { p.ssaa = 1; }},
        {"ssaa -3 acts as 1", [](CRTParams& p) { p.ssaa = -3; }, [](CRTParams& p) { p.ssaa = 1; }},
    };
    const int w = 33, h = 17;
    Image src = texturedImage(w, h);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CRTParams a = neutralRecord(w, h), b = a;
        // The common base is not neutral, so warped reads, vignette and noise run on both sides
        // and a difference in how they are reached would show too.
        for (CRTParams* q : {&a, &b}) {
            q->applyMixInMain = 0;
            q->bulge = 0.2f;
            q->vignette = 0.4f;
            q->noiseAmt = 0.2f;
            q->seed = 7;
        }
        k.a(a);
        k.b(b);
        EXPECT_TRUE(renderMain(a, src) == renderMain(b, src));
    }
    // The pitch cases compare something: at 3.5 pixels the mask is visible.
    CRTParams a = neutralRecord(w, h), b = a;
    // Only one of the two records gets the mask here, at a pitch where it is drawn, and the
    // pictures must differ.
    maskOn(a);
    a.pitch = b.pitch = 3.5f;
    EXPECT_FALSE(renderMain(a, src) == renderMain(b, src));
}
