// The main pass over whole small frames: random values keyed per pixel and
// row, and a full look on frames down to 1 x 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "RenderCPU.h"
#include "mainpass_test_util.h"
#include "test_records.h"

using namespace ostrel;

TEST(MainPassFrame, DeadRowsDimEverySubSampleAlike) {
    const int w = 24, h = 64;
    Image src = flatImage(w, h, float4(0.5f, 0.6f, 0.7f, 1.0f));
    CRTParams lit = neutralRecord(w, h);
    lit.applyMixInMain = 0;
    // Sub-samples at different heights must still agree on whether the row is dead, so the
    // decision has to hang on the output row and not on the sub-sample's position.
    lit.ssaa = 3;
    lit.bulge = 0.3f;
    lit.frame = 5;
    lit.seed = 9;
    CRTParams dropped = lit;
    dropped.dropout = 1.0f;
    Image ref = renderMain(lit, src), out = renderMain(dropped, src);
    int dead = 0;
    for (int y = 0; y < h; ++y) {
        // The literals 5 and 9 repeat the frame and seed set above and must change with them. The
        // threshold 0.12 would mark about 8 of 64 rows if the hash spreads evenly.
        bool isDead = hash01(uint(y) * 7129u + 5u * 257u + 9u * 913u + 3u) < 0.12f;
        dead += isDead;
        for (int x = 0; x < w; ++x) {
            float4 o = out.at(x, y), r = ref.at(x, y);
            if (isDead) {
                EXPECT_NEAR(o.x, 0.15f * r.x, 1e-6f) << x << "," << y;
                EXPECT_NEAR(o.z, 0.15f * r.z, 1e-6f) << x << "," << y;
            } else {
                EXPECT_EQ(o.x, r.x) << x << "," << y;
                EXPECT_EQ(o.z, r.z) << x << "," << y;
            }
        }
    }
    // Both kinds of row must occur, or one of the two branches above would never have been
    // checked.
    EXPECT_GT(dead, 0);
    EXPECT_LT(dead, h);
}

TEST(MainPassFrame, NoiseIsOneValuePerPixel) {
    // With ssaa 3 every sub-sample adds the pixel's own noise value, so the
    // average carries it unchanged.
    const int w = 17, h = 9;
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = 0;
    p.ssaa = 3;
    p.noiseAmt = 1.0f;
    // Converted to unsigned, -2 becomes 2^32 - 2 and the key arithmetic wraps from there.
    p.frame = -2;  // keys take the unsigned reading
    p.seed = 1234;
    Image out = renderMain(p, flatImage(w, h, float4(0.5f)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Keyed by the running pixel number, row times width plus column: pixel (3, 2) is 2 x
            // 17 + 3 = 37. Frame and seed repeat the values set in the record.
            uint key = (uint(y) * uint(w) + uint(x)) * 26699u + uint(-2) * 30493u + 1234u * 7757u + 17u;
            // The hash is centred on 0 and scaled by 0.35, so a value of 0.9 adds 0.4 x 0.35 =
            // 0.14 to the grey of 0.5.
            EXPECT_NEAR(out.at(x, y).y, 0.5f + (hash01(key) - 0.5f) * 0.35f, 1e-6f) << x << "," << y;
        }
}

namespace {

// Every stage switched on, as a heavy look would use them.
CRTParams fullLook(int w, int h, int maskType, int finish) {
    // Starts from the neutral record, so a field not set here keeps its neutral value. The tests
    // below vary only size, mask type and finish, then override single fields.
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = finish;
    p.maskType = maskType;
    // Must stay well above 2 pixels, where mask, scanlines and glints drop out.
    p.pitch = 4.0f;
    p.maskStrength = 0.8f;
    p.brightComp = 0.7f;
    p.scanIntensity = 0.6f;
    p.scanPhase = 0.3f;
    p.bulge = 0.3f;
    // The end centre differs from the neutral start centre (0.5, 0.5), which together with the
    // four samples switches the bulge motion blur on.
    p.bulgeCxB = 0.56f;
    p.bulgeCyB = 0.47f;
    p.bulgeMbSamples = 4;
    p.vignette = 0.5f;
    // The raw check in SmallFramesRenderAFullLook has this 3 written into its loops and its
    // divisor of 9.
    p.ssaa = 3;
    p.aberration = 2.0f;
    p.pixelate = 0.3f;
    p.smear = 0.5f;
    p.ghosting = 0.4f;
    p.jitterAmt = 2.0f;
    p.lineTear = 0.5f;
    p.inputGamma = 1.2f;
    p.brightness = 1.1f;
    p.posterize = 0.3f;
    p.mono = 0.2f;
    p.rollingBand = 0.5f;
    p.flickerAmt = 0.4f;
    p.dropout = 0.5f;
    p.tintR = 1.05f;
    p.tintB = 0.9f;
    p.bulbRefl = 0.5f;
    p.noiseAmt = 0.2f;
    p.satBoost = 1.3f;
    p.tonemap = 0.5f;
    // Below 1, so part of the source still shows in finished pixels and the final mix takes part.
    p.mixAmt = 0.8f;
    p.frame = 17;
    p.seed = 5;
    return p;
}

}  // namespace

// Goes down to a single pixel, where neighbouring reads, mask cells and smear taps all fall
// outside the frame or on the same texel. It checks repeatability, the bounds of the write, finite
// colours and, for raw output, the exact average.
TEST(MainPassFrame, SmallFramesRenderAFullLook) {
    struct Size { int w, h; };
    for (Size s : {Size{1, 1}, Size{5, 3}, Size{33, 17}})
        for (int maskType : {0, 1, 2})
            for (int finish : {0, 1}) {
                SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " mask " << maskType
                                                << " applyMixInMain " << finish);
                CRTParams p = fullLook(s.w, s.h, maskType, finish);
                Image src = texturedImage(s.w, s.h);
                Image out = renderMain(p, src);
                EXPECT_TRUE(renderMain(p, src) == out);  // a pure function of record and source
                for (int y = 0; y < s.h; ++y)
                    for (int x = 0; x < s.w; ++x) {
                        // Exactly the pixel's four floats are written.
                        float guarded[12];
                        // The value -7 marks untouched floats. The pixel is written at offset 4,
                        // so a write that runs short or long in either direction changes one of
                        // the four guards on that side.
                        for (float& v : guarded) v = -7.0f;
                        mainPassPixel(p, src.px.data(), 1.0f, x, y, guarded + 4);
                        for (int i : {0, 1, 2, 3, 8, 9, 10, 11}) EXPECT_EQ(guarded[i], -7.0f);
                        float4 o = out.at(x, y);
                        EXPECT_TRUE(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z));
                        // Finished pixels have been through the output stage and the mix, so the
                        // plain average below does not describe them.
                        if (finish) continue;
                        // Raw: the average of the screen model at the sub-samples.
                        EXPECT_EQ(o.w, src.at(x, y).w);
                        float3 sum(0.0f);
                        // Float addition depends on its order, and the comparison is exact, so the
                        // sum must run row by row and left to right as the pass does it.
                        for (int sy = 0; sy < 3; ++sy)
                            for (int sx = 0; sx < 3; ++sx)
                                sum += computeScreen(p, src.px.data(),
                                                     (float(x) + 0.5f) + ((float(sx) + 0.5f) / 3.0f - 0.5f),
                                                     (float(y) + 0.5f) + ((float(sy) + 0.5f) / 3.0f - 0.5f),
                                                     uint(x), uint(y), 1.0f);
                        // One division at the end, not nine scaled terms: either would give nearly
                        // the same number, but not always the same bits.
                        EXPECT_EQ(o.x, sum.x / 9.0f);
                        EXPECT_EQ(o.y, sum.y / 9.0f);
                        EXPECT_EQ(o.z, sum.z / 9.0f);
                    }
            }
}

namespace {

// The main pass as plain loops: every sub-sample evaluated afresh by
// computeScreen, summed in order, averaged and finished.
Image plainMainPass(const CRTParams& p, const Image& src) {
    // Serves as the reference for the frame driver, so it stays free of shared or cached values.
    Image out(p.width, p.height);
    // An ssaa of 0 or less counts as one sample, which also keeps the division by ss x ss away
    // from 0.
    const int ss = std::max(p.ssaa, 1);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            float3 rgb(0.0f);
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    // With ss 2 the offsets are -0.25 and +0.25, with ss 1 just 0. The grouping of
                    // the terms matters, since a regrouped sum may round to another position.
                    float fx = (float(x) + 0.5f) + ((float(sx) + 0.5f) / float(ss) - 0.5f);
                    float fy = (float(y) + 0.5f) + ((float(sy) + 0.5f) / float(ss) - 0.5f);
                    // The integer pixel goes in beside the sub-sample position, so random values
                    // keyed on it are the same for all sub-samples of the pixel.
                    rgb += computeScreen(p, src.px.data(), fx, fy, uint(x), uint(y), 1.0f);
                }
            rgb = rgb / float(ss * ss);
            float4 orig = src.at(x, y);
            float a = orig.w;
            if (p.applyMixInMain != 0) {
                // The averaged colour is finished first and then mixed with the untouched source;
                // applyPost comes last and so works on the mixed colour.
                rgb = crtMix(float3(orig.x, orig.y, orig.z), finalizeColor(rgb, p), p.mixAmt);
                applyPost(rgb, a, p, uint(x), uint(y), p.width, p.height);
            }
            out.set(x, y, float4(rgb, a));
        }
    return out;
}

}  // namespace

TEST(MainPassFrame, DriverMatchesThePlainSubSampleAverage) {
    // The frame driver makes what a frame and a row share once; every pixel
    // must still come out as the plain chain gives it, bit for bit.
    struct Case { const char* name; int maskType, ssaa; std::function<void(CRTParams&)> edit; };
    const Case cases[] = {
        {"stripes, one sample", 0, 1, [](CRTParams&) {}},
        {"slot mask, ssaa 2", 1, 2, [](CRTParams&) {}},
        {"dots, ssaa 3", 2, 3, [](CRTParams&) {}},
        {"ssaa 4, rows beyond those made per line", 2, 4, [](CRTParams&) {}},
        {"ssaa 0", 1, 0, [](CRTParams&) {}},
        {"no flicker, no aberration", 0, 2,
         [](CRTParams& p) { p.flickerAmt = 0.0f; p.aberration = 0.0f; }},
        {"negative frame, overlay and transitions", 0, 2,
         [](CRTParams& p) {
             p.frame = -4;
             p.overlay = 8;
             p.overlayAmt = 0.7f;
             p.transIn = 5;
             p.transInProg = 0.6f;
             p.transOut = 2;
             p.transOutProg = 0.8f;
         }},
    };
    struct Size { int w, h; };
    for (const Case& k : cases)
        for (Size s : {Size{1, 1}, Size{5, 3}, Size{33, 17}}) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << s.w << "x" << s.h);
            // Finished output, so the final mix and applyPost are compared as well as the screen
            // model.
            CRTParams p = fullLook(s.w, s.h, k.maskType, 1);
            // Replaces the 3 from fullLook. The case's own edit runs after it and has the last
            // word.
            p.ssaa = k.ssaa;
            k.edit(p);
            Image src = texturedImage(s.w, s.h);
            Image out(s.w, s.h);
            OstrelCRT_RenderCPU(p, src.px.data(), out.px.data());
            // No tolerance: a shared value computed in another order, or for the wrong row, shows
            // as a differing bit.
            EXPECT_TRUE(out == plainMainPass(p, src));
        }
}
