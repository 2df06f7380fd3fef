// The CPU renderer's scalar reference against its SIMD path, side by side
// in one run, on one thread: the main pass, the glow passes, the camera
// pass (with its mip pyramid) and the whole frame, at 1920 x 1080 and
// 3840 x 2160, for the defaults and the three heavy looks of the render
// benchmark (bench/host). The records are the render set-up's, captured
// once per look and size through the host from the test bundle. The
// counter sec_per_px is the time per output pixel (n = nanoseconds); the label names the
// instruction set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BuiltinLooks.h"
#include "EffectHost.h"
#include "ParamNames.h"
#include "RenderCPU.h"
#include "cpu/CameraCPU.h"
#include "cpu/CpuPaths.h"
#include "cpu/GlowCPU.h"

using namespace ostrel;

namespace {

using Image = std::vector<float>;

struct Size {
    const char* name;
    int width, height;
};
const Size kSizes[] = {{"1080p", 1920, 1080}, {"4K", 3840, 2160}};
const char* const kLooks[] = {"defaults", "Angled Macro 2", "Extreme Macro", "Search Bar"};

int lookOption(const std::string& name) {
    for (int i = 0; i < kPresetCount; ++i)
        if (name == kPresets[i].name) return i + 1;
    return 0;
}

// Smooth colour ramps with a fine pattern, peaking above the glow threshold.
Image sourceImage(int w, int h) {
    Image img(std::size_t(w) * std::size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            const float pattern =
                0.5f + 0.5f * std::sin(float(x) * 0.05f) * std::sin(float(y) * 0.07f);
            float* px = &img[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            px[0] = 1.2f * u * pattern;
            px[1] = v;
            px[2] = 0.3f + 0.6f * pattern;
            px[3] = 1.0f;
        }
    return img;
}

// The record the render set-up makes for a look at time 10.
CRTParams lookRecord(const std::string& look, const Size& size) {
    test::EffectHost effect(test::EffectHostOptions{
        1, test::kTestBundlePath, test::EffectHostOptions::projectOf(size.width, size.height)});
    effect.connectSource(test::steadyFrames(
        test::patternFrame(OfxRectI{0, 0, size.width, size.height}), 0.0, 100.0));
    if (const int option = lookOption(look))
        effect.instance().userSetValue(kParamPreset, test::number(option));
    return effect.recordAt(10.0);
}

struct Scene {
    CRTParams record;
    Image src;
    Image base;  // the main pass output the glow and camera passes read
};

const Scene& scene(const std::string& look, const Size& size) {
    static std::map<std::string, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& s = scenes[look + "@" + size.name];
    if (!s) {
        s = std::make_unique<Scene>();
        s->record = lookRecord(look, size);
        s->src = sourceImage(size.width, size.height);
        s->base.resize(s->src.size());
        CRTParams p = s->record;
        p.applyMixInMain = 0;
        cpuPasses(bestCpuPath()).mainPass(p, s->src.data(), s->base.data());
    }
    return *s;
}

void perPixel(benchmark::State& state, const CRTParams& p, CpuPath path) {
    state.counters["sec_per_px"] = benchmark::Counter(
        double(p.width) * double(p.height),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(cpuPathName(path));
}

enum class Stage { Main, Glow, Camera, Frame };

void run(benchmark::State& state, std::string look, Size size, Stage stage, CpuPath path) {
    const Scene& s = scene(look, size);
    const CRTParams& p = s.record;
    const CpuPasses& passes = cpuPasses(path);
    Image out(s.src.size());
    for (auto _ : state) {
        switch (stage) {
            case Stage::Main:
                passes.mainPass(p, s.src.data(), out.data());
                break;
            case Stage::Glow: {
                GlowLevels glow = makeGlowLevels(p, s.base.data(), passes);
                compositeGlow(p, s.src.data(), s.base.data(), glow, out.data(), passes);
                break;
            }
            case Stage::Camera: {
                CameraPyramid pyramid(s.base.data(), p.width, p.height, passes);
                renderCameraPass(p, s.src.data(), pyramid, out.data(), passes);
                break;
            }
            case Stage::Frame:
                renderFrameCPU(p, s.src.data(), out.data(), path);
                break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    perPixel(state, p, path);
}

const bool s_Registered = [] {
    const struct {
        const char* name;
        Stage stage;
    } stages[] = {{"main", Stage::Main}, {"glow", Stage::Glow}, {"camera", Stage::Camera},
                  {"frame", Stage::Frame}};
    for (const Size& size : kSizes)
        for (const char* look : kLooks)
            for (const auto& stage : stages)
                for (CpuPath path : kCpuPaths) {
                    if (!cpuPathAvailable(path)) continue;
                    const std::string name = std::string(size.name) + "/" + look + "/" +
                                             stage.name + "/" + cpuPathName(path);
                    benchmark::RegisterBenchmark(name.c_str(), run, std::string(look), size,
                                                 stage.stage, path)
                        ->Unit(benchmark::kMillisecond);
                }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
