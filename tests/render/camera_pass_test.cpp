#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cpu/CameraCPU.h"
#include "passTestSupport.h"

using namespace ostrel;
using passtest::Image;
using passtest::blankImage;
using passtest::px;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A camera-pass record of a w x h frame: camera at rest, no blur (radius 0,
// so rays read L0), mix 1, tonemap 0, nothing after the output stage.
CRTParams cameraRecord(int w, int h, int edgeMode) {
    CRTParams p = neutralRecord(w, h);
    passtest::restCamera(p);
    p.cameraActive = 1;
    p.applyMixInMain = 0;
    p.edgeMode = edgeMode;
    p.edgeSoft = 0.0f;
    p.bgR = 0.25f;
    p.bgG = 0.5f;
    p.bgB = 0.75f;
    return p;
}

// Renders the camera pass of p over the screen image l0 (p.width x p.height).
Image renderCamera(const CRTParams& p, const Image& src, const Image& l0) {
    CameraPyramid pyramid(l0.data(), p.width, p.height);
    Image out = blankImage(p.width, p.height, kNaN);
    renderCameraPass(p, src.data(), pyramid, out.data());
    return out;
}

void expectPixelNear(const float* got, float r, float g, float b, float a, float tol,
                     const char* what) {
    EXPECT_NEAR(got[0], r, tol) << what;
    EXPECT_NEAR(got[1], g, tol) << what;
    EXPECT_NEAR(got[2], b, tol) << what;
    EXPECT_NEAR(got[3], a, tol) << what;
}

}  // namespace

TEST(CameraVectors, NormalisationGuardsDegenerateVectors) {
    float3 a(0.3f, -0.4f, 1.2f);
    float3 cancelled = crtMix(a, -a, 0.5f);  // state B half a revolution from A
    struct Case { float3 v; bool zero; } cases[] = {
        {cancelled, true}, {float3(0.0f), true}, {float3(1e-9f, 0.0f, 0.0f), true},
        {float3(kNaN, 0.0f, 1.0f), true}, {float3(3.0f, 0.0f, 4.0f), false}};
    for (const Case& c : cases) {
        float3 n = crtNormalize(c.v);
        if (c.zero) {
            EXPECT_EQ(n.x, 0.0f);
            EXPECT_EQ(n.y, 0.0f);
            EXPECT_EQ(n.z, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(n.x, 0.6f);
            EXPECT_FLOAT_EQ(n.z, 0.8f);
        }
    }
}

TEST(CameraEdges, RemapWrapsMirrorsAndStretches) {
    struct Case { int mode; float u, want; } cases[] = {
        {4, 1.5f, 0.5f}, {4, -0.25f, 0.25f}, {4, 2.5f, 0.5f}, {4, 1.0f, 1.0f}, {4, 0.3f, 0.3f},
        {3, 1.25f, 0.25f}, {3, -0.25f, 0.75f}, {3, 0.5f, 0.5f},
        {2, 1.7f, 1.0f}, {2, -0.3f, 0.0f}, {2, 0.4f, 0.4f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(edgeRemap(c.u, c.mode), c.want) << c.mode << " " << c.u;
}

// Hand-built levels of distinct constant colours show which level a radius
// reads and how neighbouring levels blend.
TEST(CameraMips, RadiusPicksTheLevelAndBlends) {
    Image levels[6];
    MipPyramid mips;
    for (int l = 0; l < 6; ++l) {
        int s = 1 << (5 - l);
        levels[l] = blankImage(s, s);
        for (std::size_t i = 0; i < levels[l].size(); i += 4) levels[l][i] = float(10 * l);
        mips.level[l] = levels[l].data();
        mips.width[l] = mips.height[l] = s;
    }
    const float blend3 = 10.0f + 10.0f * (std::log2(3.0f) - 1.0f);  // between L1 and L2
    struct Case { float radius, want; } cases[] = {
        {0.0f, 0.0f}, {1.0f, 0.0f}, {-4.0f, 0.0f}, {kNaN, 0.0f}, {2.0f, 10.0f}, {4.0f, 20.0f},
        {8.0f, 30.0f}, {16.0f, 40.0f}, {32.0f, 50.0f}, {1e6f, 50.0f}, {kInf, 50.0f}, {3.0f, blend3}};
    for (const Case& c : cases)
        for (float2 uv : {float2(0.5f, 0.5f), float2(0.0f, 1.0f), float2(kNaN, 2.0f)})
            EXPECT_NEAR(sampleMipLod(mips, uv, c.radius).x, c.want, 1e-4f) << c.radius;
}

TEST(CameraCast, MissesInEveryEdgeMode) {
    Image l0 = blankImage(4, 4, 1.0f);
    const float* levels[6];
    int sizes[6];
    for (int l = 0; l < 6; ++l) {
        levels[l] = l0.data();
        sizes[l] = 4;
    }
    const float right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, toCard[3] = {0, 0, -1}, away[3] = {0, 0, 1};
    const float front[3] = {0, 0, 3}, behind[3] = {0, 0, -3};
    struct Ray { const float* pos; const float* fwd; float ndcX; const char* what; } rays[] = {
        {front, away, 0.0f, "pointing away from the plane"},
        {behind, toCard, 0.0f, "plane behind the camera"},
    };
    for (int mode = 0; mode <= 4; ++mode) {
        CRTParams p = cameraRecord(4, 4, mode);
        for (const Ray& r : rays) {
            float rgb[3] = {-1, -1, -1}, cov = -1.0f;
            castCardCPU(p, r.ndcX, 0.0f, 1.0f, 1.0f, r.pos, right, up, r.fwd, 1.0f, 3.0f, levels,
                        sizes, sizes, rgb, cov);
            EXPECT_EQ(cov, 0.0f) << r.what << ", mode " << mode;
            EXPECT_EQ(rgb[0], 0.0f) << r.what << ", mode " << mode;
        }
        // Beside the card: a miss for the soft-edged modes, a remapped hit else.
        float rgb[3], cov;
        castCardCPU(p, 3.0f, 0.0f, 1.0f, 1.0f, front, right, up, toCard, 1.0f, 3.0f, levels, sizes,
                    sizes, rgb, cov);
        EXPECT_EQ(cov, mode < 2 ? 0.0f : 1.0f) << "mode " << mode;
        EXPECT_EQ(rgb[0], mode < 2 ? 0.0f : 1.0f) << "mode " << mode;
    }
}

TEST(CameraCast, AutoFocusIgnoresTheBlurType) {
    Image l0 = passtest::coordinateImage(32, 32);
    CameraPyramid pyramid(l0.data(), 32, 32);
    CRTParams p = cameraRecord(32, 32, 0);
    p.autoFocus = 1;
    p.focusRange = 2.0f;
    p.blurAmount = 400.0f;
    float3 want, got;
    float covWant, covGot;
    const float3 pos(0.4f, 0.1f, 2.0f), r(1, 0, 0), u(0, 1, 0), f(0, 0, -1);
    castCard(p, 0.3f, -0.2f, 1.0f, 1.0f, pos, r, u, f, 1.0f, 2.0f, pyramid.mips(), want, covWant);
    for (int type = 1; type <= 5; ++type) {
        p.blurType = type;
        castCard(p, 0.3f, -0.2f, 1.0f, 1.0f, pos, r, u, f, 1.0f, 2.0f, pyramid.mips(), got, covGot);
        EXPECT_EQ(got.x, want.x) << type;
        EXPECT_EQ(covGot, covWant) << type;
    }
}

// At rest every ray hits the centre of its own pixel: the pass reproduces the
// screen image (after the output stage, which clamps the negative column at
// 0). ssaa 0 or below casts the one ray of ssaa 1.
TEST(CameraPass, AtRestReproducesTheScreen) {
    const int w = 33, h = 17;
    Image src = passtest::rampImage(w, h);
    Image l0 = passtest::coordinateImage(w, h);
    for (int y = 0; y < h; ++y) l0[(std::size_t(y) * w + 3) * 4] = -2.0f;
    for (int mode = 0; mode <= 4; ++mode) {
        CRTParams p = cameraRecord(w, h, mode);
        Image out = renderCamera(p, src, l0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float* s = px(l0, x, y, w);
                ASSERT_NEAR(px(out, x, y, w)[0], std::fmax(s[0], 0.0f), 1e-3f)
                    << "mode " << mode << " at " << x << "," << y;
                ASSERT_NEAR(px(out, x, y, w)[1], s[1], 1e-3f);
                ASSERT_NEAR(px(out, x, y, w)[2], s[2], 0.05f);  // x + 100 y: large values
                ASSERT_NEAR(px(out, x, y, w)[3], 1.0f, 1e-6f);
            }
        p.ssaa = 0;
        EXPECT_TRUE(passtest::bitEqual(renderCamera(p, src, l0), out)) << "mode " << mode;
    }
}

// Sub-rays sit symmetrically inside the pixel, 1 / ssaa apart, so on a linear
// ramp their average is the pixel's own value.
TEST(CameraPass, SubRaysAverageToThePixelCentre) {
    const int w = 33, h = 17;
    Image src = passtest::rampImage(w, h), l0 = passtest::coordinateImage(w, h);
    for (int ssaa : {2, 3}) {
        CRTParams p = cameraRecord(w, h, 2);
        p.ssaa = ssaa;
        Image out = renderCamera(p, src, l0);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                ASSERT_NEAR(px(out, x, y, w)[0], float(x), 1e-3f) << ssaa << " at " << x << "," << y;
                ASSERT_NEAR(px(out, x, y, w)[1], float(y), 1e-3f) << ssaa << " at " << x << "," << y;
            }
    }
}

TEST(CameraPass, UncoveredPixelsTakeTheEdgeModesFill) {
    const int w = 5, h = 3;
    Image src = passtest::rampImage(w, h), l0 = blankImage(w, h, 0.6f);
    struct Case { int mode; float r, g, b, a; } cases[] = {
        {0, 0.0f, 0.0f, 0.0f, 0.0f}, {1, 0.25f, 0.5f, 0.75f, 1.0f},
        {2, 0.0f, 0.0f, 0.0f, 1.0f}, {3, 0.0f, 0.0f, 0.0f, 1.0f}, {4, 0.0f, 0.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        CRTParams p = cameraRecord(w, h, c.mode);
        p.camFwd[2] = 1.0f;  // looking away from the card
        Image out = renderCamera(p, src, l0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) expectPixelNear(px(out, x, y, w), c.r, c.g, c.b, c.a, 1e-6f, "fill");
    }
}

TEST(CameraPass, MixZeroGivesTheSourcePixel) {
    const int w = 5, h = 3;
    Image src = passtest::rampImage(w, h), l0 = blankImage(w, h, 3.0f);
    CRTParams p = cameraRecord(w, h, 1);
    p.mixAmt = 0.0f;
    Image out = renderCamera(p, src, l0);
    EXPECT_TRUE(passtest::bitEqual(out, src));
}

// Three motion-blur samples at weights 0, 0.5 and 1: the camera slides from
// far left to far right of the card, so only the middle sample, exactly
// centred, sees it.
TEST(CameraPass, ThreeMotionSamplesWeighTheMiddleAtOneHalf) {
    const int w = 33, h = 17;
    Image src = passtest::rampImage(w, h), l0 = passtest::coordinateImage(w, h);
    CRTParams p = cameraRecord(w, h, 0);
    p.mbSamples = 3;
    p.camPos[0] = -10.0f;
    p.camPosB[0] = 10.0f;
    Image out = renderCamera(p, src, l0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float* s = px(l0, x, y, w);
            ASSERT_NEAR(px(out, x, y, w)[3], 1.0f / 3.0f, 1e-6f) << x << "," << y;
            ASSERT_NEAR(px(out, x, y, w)[0], s[0] / 3.0f, 2e-3f) << x << "," << y;
            ASSERT_NEAR(px(out, x, y, w)[1], s[1] / 3.0f, 2e-3f) << x << "," << y;
        }
}

// State B rolled half a revolution: at the middle weight right and up cancel
// to zero and every ray runs straight along the view axis to the card centre.
TEST(CameraPass, CancelledAxesDropOutOfTheRay) {
    const int w = 33, h = 17;
    Image src = passtest::rampImage(w, h), l0 = passtest::coordinateImage(w, h);
    CRTParams p = cameraRecord(w, h, 2);
    for (int i = 0; i < 3; ++i) {
        p.camRightB[i] = -p.camRight[i];
        p.camUpB[i] = -p.camUp[i];
    }
    for (int samples : {2, 3}) {
        p.mbSamples = samples;
        Image out = renderCamera(p, src, l0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float own = px(l0, x, y, w)[0], mirrored = px(l0, w - 1 - x, h - 1 - y, w)[0];
                float want = samples == 2 ? (own + mirrored) / 2.0f : (own + 16.0f + mirrored) / 3.0f;
                ASSERT_NEAR(px(out, x, y, w)[0], want, 2e-3f) << samples << " at " << x << "," << y;
                ASSERT_EQ(px(out, x, y, w)[3], 1.0f);
            }
    }
}

// A directional streak of ten taps spaced evenly from -0.5 to 0.5 of its
// length: a single bright column spreads equally to both sides.
TEST(CameraPass, DirectionalStreakIsSymmetric) {
    const int w = 33, h = 17, xc = 16;
    Image src = passtest::rampImage(w, h), l0 = blankImage(w, h);
    for (int y = 0; y < h; ++y) l0[(std::size_t(y) * w + xc) * 4] = 1.0f;
    CRTParams p = cameraRecord(w, h, 2);
    p.blurType = 2;
    p.blurAmount = 9.0f / crtPxScale(h);  // 9 pixels: every tap from L0
    Image out = renderCamera(p, src, l0);
    const int y = h / 2;
    float total = 0.0f;
    for (int d = 1; d <= 8; ++d) {
        EXPECT_NEAR(px(out, xc - d, y, w)[0], px(out, xc + d, y, w)[0], 1e-4f) << d;
        total += px(out, xc - d, y, w)[0] + px(out, xc + d, y, w)[0];
    }
    total += px(out, xc, y, w)[0];
    EXPECT_NEAR(total, 1.0f, 1e-3f);  // the streak keeps the column's energy
    EXPECT_GT(px(out, xc + 4, y, w)[0], 0.0f);
    EXPECT_EQ(px(out, xc + 6, y, w)[0], 0.0f);  // 4.5 pixels plus the tap's pixel reach
}

// Softness, focus and falloff values at or below their floors act as the
// floor itself: the soft edge is never narrower than 0.0015 and no blur
// radius divides by a vanishing distance or falloff.
TEST(CameraCast, SmallValuesActAsTheirFloors) {
    Image l0 = blankImage(8, 8, 1.0f);
    const float* levels[6];
    int sizes[6];
    for (int l = 0; l < 6; ++l) {
        levels[l] = l0.data();
        sizes[l] = 8;
    }
    const float pos[3] = {0, 0, 1}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0}, fwd[3] = {0, 0, -1};
    auto edgeCov = [&](float edgeSoft) {
        CRTParams p = cameraRecord(8, 8, 0);
        p.edgeSoft = edgeSoft;
        float rgb[3], cov;
        castCardCPU(p, -0.9992f, 0.0f, 1.0f, 1.0f, pos, right, up, fwd, 1.0f, 1.0f, levels, sizes,
                    sizes, rgb, cov);  // u = 0.0004, just inside the left edge
        return cov;
    };
    EXPECT_GT(edgeCov(0.0015f), 0.0f);
    EXPECT_LT(edgeCov(0.0015f), 1.0f);
    for (float s : {0.0f, -1.0f, 0.001f, kNaN}) EXPECT_EQ(edgeCov(s), edgeCov(0.0015f)) << s;

    // The falloffs only divide: below their floors the radius is unchanged.
    CRTParams p = cameraRecord(8, 8, 0);
    p.blurOuter = 20.0f;
    p.blurAmount = 30.0f;
    const float2 uv(0.9f, 0.2f);
    struct Case { int blurType; float floor; } falloffs[] = {{0, 0.001f}, {5, 0.01f}};
    for (const Case& c : falloffs) {
        p.blurType = c.blurType;
        p.blurFalloff = c.floor;
        float atFloor = blurRadius(p, uv, 2.5f, 2.0f, 1.0f, 1.0f);
        for (float v : {0.0f, -3.0f, c.floor * 0.5f}) {
            p.blurFalloff = v;
            EXPECT_EQ(blurRadius(p, uv, 2.5f, 2.0f, 1.0f, 1.0f), atFloor) << c.blurType << " " << v;
        }
    }

    // A vanishing focus or focal distance divides by 0.001.
    p = cameraRecord(8, 8, 0);
    p.depthBlur = 0.5f;
    p.focalDist = 0.0f;
    EXPECT_FLOAT_EQ(blurRadius(p, uv, 2.5f, 2.0f, 1.0f, 1.0f), 0.5f * 40.0f * (2.5f / 0.001f));
    p.autoFocus = 1;
    p.focusRange = 1.0f;
    EXPECT_FLOAT_EQ(blurRadius(p, uv, 2.5f, -1.0f, 1.0f, 1.0f), 60.0f * (3.5f / 0.001f));
}
