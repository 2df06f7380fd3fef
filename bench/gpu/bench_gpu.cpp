// A 1920 x 1080 frame of the whole effect through the host, once on the CPU
// path (the frame rendered on one thread, the band copy over 8) and once on
// the GPU path of the Metal-shaped stand-in (each dispatch spread over 8
// threads, the host waiting for the queue), for the defaults and two heavy
// looks, side by side.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "BuiltinLooks.h"
#include "ParamNames.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/Plugin.h"

namespace {

using namespace ostrel;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr unsigned kThreads = 8;

std::shared_ptr<host::PixelBuffer> testFrame()
{
    auto frame = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, kWidth, kHeight},
                                                     kOfxBitDepthFloat, kOfxImageComponentRGBA);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            frame->setChannel(x, y, 0, float(x % 97) / 96.0f);
            frame->setChannel(x, y, 1, float(y % 61) / 60.0f);
            frame->setChannel(x, y, 2, float((x + y) % 23) / 22.0f);
            frame->setChannel(x, y, 3, 1.0f);
        }
    return frame;
}

// `look` 0 keeps the defaults; otherwise the option of `preset` to choose.
void renderFullHd(benchmark::State& state, int look, bool gpu)
{
    host::HostOptions options;
    options.cpuCount = kThreads;
    options.metalRender = gpu;
    options.gpuThreads = kThreads;
    host::Host hostObject(options);
    auto plugin = host::Plugin::load(hostObject, OSTREL_BUNDLE_DIR);
    host::InstanceSettings settings;
    settings.project.width = kWidth;
    settings.project.height = kHeight;
    auto instance = plugin->createInstance(kOfxImageEffectContextFilter, settings);
    const auto source = testFrame();
    host::ClipFrames frames;
    frames.frameAt = [source](double) { return std::shared_ptr<const host::PixelBuffer>(source); };
    frames.lastFrame = 100;
    instance->connectClip("Source", frames);
    if (look > 0)
        instance->userSetValue(kParamPreset, host::ParamValue{{double(look)}, ""});

    host::RenderRequest request;
    request.time = 10.0;
    instance->render(request);  // the GPU path builds its pipelines once per queue
    for (auto _ : state) {
        auto output = instance->render(request);
        benchmark::DoNotOptimize(output->data());
    }
}

int lookOption(const char* name)
{
    for (int i = 0; i < kPresetCount; ++i)
        if (std::strcmp(kPresets[i].name, name) == 0)
            return i + 1;
    return -1;
}

// Milliseconds per frame of wall time: the work runs on other threads.
void registerPair(const std::string& name, int look)
{
    for (bool gpu : {false, true})
        benchmark::RegisterBenchmark(((gpu ? "GpuStandIn/" : "Cpu/") + name).c_str(),
                                     renderFullHd, look, gpu)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
}

const bool s_Registered = [] {
    registerPair("defaults", 0);
    for (const char* name : {"Angled Macro 2", "Extreme Macro"})
        registerPair(name, lookOption(name));
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
