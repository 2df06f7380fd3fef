// The main pass over a 1920 x 1080 frame on one thread, through the frame
// driver (no glow, no camera: the main pass writes the output), for a few
// typical looks. Reports the time per output pixel as time_per_px.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "CRTParams.h"
#include "RenderCPU.h"

using namespace ostrel;

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

// A CRT look as a real preset would set it: stripes, scanlines, a slight
// bulge, vignette and noise, finished in the main pass.
CRTParams typicalLook() {
    CRTParams p{};
    p.width = kW;
    p.height = kH;
    p.maskType = 0;
    p.pitch = 4.0f;
    p.fillRatio = 0.7f;
    p.softness = 0.3f;
    p.maskStrength = 0.6f;
    p.brightComp = 0.6f;
    p.scanIntensity = 0.5f;
    p.scanWidth = 0.5f;
    p.scanSoftness = 0.5f;
    p.scanPhase = 0.0f;
    p.bulge = 0.1f;
    p.vignette = 0.3f;
    p.mixAmt = 1.0f;
    p.applyMixInMain = 1;
    p.frame = 24;
    p.seed = 1;
    p.noiseAmt = 0.1f;
    p.tintR = p.tintG = p.tintB = 1.0f;
    p.bulgeCx = p.bulgeCy = p.bulgeCxB = p.bulgeCyB = 0.5f;
    p.bulgeMbSamples = 1;
    p.brightness = 1.0f;
    p.inputGamma = 1.0f;
    p.satBoost = 1.1f;
    p.tonemap = 0.2f;
    p.ssaa = 1;
    p.transInProg = p.transOutProg = 1.0f;
    return p;
}

std::vector<float> sourceFrame() {
    std::vector<float> img(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float* px = &img[(size_t(y) * kW + size_t(x)) * 4];
            px[0] = 0.5f + 0.5f * std::sin(float(x) * 0.013f);
            px[1] = float((x ^ y) & 255) / 255.0f;
            px[2] = float(y) / float(kH);
            px[3] = 1.0f;
        }
    return img;
}

void runMainPass(benchmark::State& state, const CRTParams& p) {
    static const std::vector<float> src = sourceFrame();
    std::vector<float> dst(src.size());
    for (auto _ : state) {
        OstrelCRT_RenderCPU(p, src.data(), dst.data());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Pixels per second, inverted: the time per output pixel (printed as ns).
    state.counters["time_per_px"] = benchmark::Counter(
        double(kW) * kH, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MainPassTypical(benchmark::State& state) { runMainPass(state, typicalLook()); }

void BM_MainPassTypicalSsaa3(benchmark::State& state) {
    CRTParams p = typicalLook();
    p.ssaa = 3;
    runMainPass(state, p);
}

void BM_MainPassSmearGhostAberration(benchmark::State& state) {
    CRTParams p = typicalLook();
    p.smear = 0.4f;
    p.ghosting = 0.3f;
    p.aberration = 1.5f;
    runMainPass(state, p);
}

}  // namespace

BENCHMARK(BM_MainPassTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainPassTypicalSsaa3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainPassSmearGhostAberration)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
