// One 1920 x 1080 frame on one thread with every parameter at its default,
// which runs the main pass, the glow passes and the camera pass: the glow
// and camera passes alone and the whole frame. The counter sec_per_px is the
// time per output pixel (shown with an SI prefix, n = nanoseconds).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RenderCPU.h"
#include "cpu/CameraCPU.h"
#include "cpu/GlowCPU.h"
#include "cpu/MainPassCPU.h"

using namespace ostrel;

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using Image = std::vector<float>;

// The record the render set-up makes from the default parameter values at
// time 0, render scale 1, for a source whose region of definition is the
// frame: a camera at rest in front of the card, 3D focus mode on (so the
// camera pass runs), glow on, blur field off.
CRTParams defaultRecord() {
    CRTParams p{};
    p.width = kWidth;
    p.height = kHeight;
    p.maskType = 0;
    p.pitch = 6.0f;
    p.fillRatio = 0.85f;
    p.softness = 0.25f;
    p.maskStrength = 0.85f;
    p.brightComp = 0.8f;
    p.pixelate = 0.6f;
    p.scanIntensity = 0.5f;
    p.scanWidth = 0.4f;
    p.scanSoftness = 0.3f;
    p.bulge = 0.12f;
    p.vignette = 0.25f;
    p.mixAmt = 1.0f;
    p.aberration = 0.3f;
    p.tintR = p.tintG = p.tintB = 1.0f;
    p.glowIntensity = 0.4f;
    p.glowThreshold = 0.6f;
    p.glowRadius = 1.5f;
    p.cameraActive = 1;  // autoFocus is on

    // Camera frame at rest: target at the origin, looking down -z.
    const float tanHalfFov = std::tan(30.0f * 0.017453292f * 0.5f);
    const float dist = (1.0f / tanHalfFov) / 1.0f + 0.0f;
    const float pos[3] = {0.0f, 0.0f, dist};
    const float right[3] = {1.0f, 0.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    const float fwd[3] = {0.0f, 0.0f, -1.0f};
    for (int i = 0; i < 3; ++i) {
        p.camPos[i] = p.camPosB[i] = pos[i];
        p.camRight[i] = p.camRightB[i] = right[i];
        p.camUp[i] = p.camUpB[i] = up[i];
        p.camFwd[i] = p.camFwdB[i] = fwd[i];
    }
    p.tanHalfFov = p.tanHalfFovB = tanHalfFov;
    p.focalDist = dist;
    p.focusDepth = p.focusDepthB = dist;  // focus point at the card centre
    p.edgeSoft = 0.004f;
    p.bulgeCx = p.bulgeCy = p.bulgeCxB = p.bulgeCyB = 0.5f;
    p.bulgeMbSamples = 1;
    p.blurCx = p.blurCy = 0.5f;
    p.blurWidth = 0.25f;
    p.blurFalloff = 0.5f;
    p.blurAspect = 1.0f;
    p.blurCos = 1.0f;
    p.brightness = 1.0f;
    p.inputGamma = 1.0f;
    p.satBoost = 1.0f;
    p.ssaa = 1;  // quality "Preview"
    p.autoFocus = 1;
    p.focusRange = 1.0f;
    p.focusCx = p.focusCy = 0.5f;
    p.lookAtCx = p.lookAtCy = 0.5f;
    p.mbSamples = 1;
    p.transInProg = p.transOutProg = 1.0f;
    p.transStrength = 1.0f;
    p.overlayAmt = 0.6f;
    p.blurAmount = 30.0f;
    p.blurAngCos = 1.0f;
    return p;
}

// Smooth colour ramps with a fine pattern on top, peaking above the glow
// threshold.
Image sourceImage() {
    Image img(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            float u = float(x) / kWidth, v = float(y) / kHeight;
            float pattern = 0.5f + 0.5f * std::sin(float(x) * 0.05f) * std::sin(float(y) * 0.07f);
            float* px = &img[(std::size_t(y) * kWidth + x) * 4];
            px[0] = 1.2f * u * pattern;
            px[1] = v;
            px[2] = 0.3f + 0.6f * pattern;
            px[3] = 1.0f;
        }
    return img;
}

Image mainPassImage(const CRTParams& p, const Image& src) {
    Image out(src.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            mainPassPixel(p, src.data(), 1.0f, x, y, &out[(std::size_t(y) * kWidth + x) * 4]);
    return out;
}

void setPerPixel(benchmark::State& state) {
    state.counters["sec_per_px"] = benchmark::Counter(
        double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Glow levels, blurs and the composite into the screen image.
void BM_GlowPasses(benchmark::State& state) {
    const CRTParams p = defaultRecord();
    const Image src = sourceImage();
    const Image base = mainPassImage(p, src);
    Image screen(src.size());
    for (auto _ : state) {
        GlowLevels glow = makeGlowLevels(p, base.data());
        compositeGlow(p, src.data(), base.data(), glow, screen.data());
        benchmark::DoNotOptimize(screen.data());
    }
    setPerPixel(state);
}
BENCHMARK(BM_GlowPasses)->Unit(benchmark::kMillisecond);

// The camera pyramid and the camera pass into the output.
void BM_CameraPass(benchmark::State& state) {
    const CRTParams p = defaultRecord();
    const Image src = sourceImage();
    const Image screen = mainPassImage(p, src);
    Image dst(src.size());
    for (auto _ : state) {
        CameraPyramid pyramid(screen.data(), kWidth, kHeight);
        renderCameraPass(p, src.data(), pyramid, dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    setPerPixel(state);
}
BENCHMARK(BM_CameraPass)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state) {
    const CRTParams p = defaultRecord();
    const Image src = sourceImage();
    Image dst(src.size());
    for (auto _ : state) {
        OstrelCRT_RenderCPU(p, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
    }
    setPerPixel(state);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
