// One render call of the whole effect through the host at 1920 x 1080, with
// the defaults and with three of the heavier looks: set-up, the whole-frame
// CPU render and the band copy over the host's threads, plus the host's own
// preparation of the Source frame.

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

std::shared_ptr<host::PixelBuffer> testFrame(int w, int h)
{
    auto frame = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, w, h}, kOfxBitDepthFloat,
                                                     kOfxImageComponentRGBA);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            frame->setChannel(x, y, 0, float(x % 97) / 96.0f);
            frame->setChannel(x, y, 1, float(y % 61) / 60.0f);
            frame->setChannel(x, y, 2, float((x + y) % 23) / 22.0f);
            frame->setChannel(x, y, 3, 1.0f);
        }
    return frame;
}

// `look` 0 keeps the defaults; otherwise the option of `preset` to choose.
void renderFullHd(benchmark::State& state, int look)
{
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    host::Host hostObject;
    auto plugin = host::Plugin::load(hostObject, OSTREL_BUNDLE_DIR);
    host::InstanceSettings settings;
    settings.project.width = kWidth;
    settings.project.height = kHeight;
    auto instance = plugin->createInstance(kOfxImageEffectContextFilter, settings);
    const auto source = testFrame(kWidth, kHeight);
    host::ClipFrames frames;
    frames.frameAt = [source](double) { return std::shared_ptr<const host::PixelBuffer>(source); };
    frames.lastFrame = 100;
    instance->connectClip("Source", frames);
    if (look > 0)
        instance->userSetValue(kParamPreset, host::ParamValue{{double(look)}, ""});

    host::RenderRequest request;
    request.time = 10.0;
    for (auto _ : state) {
        auto output = instance->render(request);
        benchmark::DoNotOptimize(output->data());
    }
    state.counters["threads"] = hostObject.cpuCount();
}

int lookOption(const char* name)
{
    for (int i = 0; i < kPresetCount; ++i)
        if (std::strcmp(kPresets[i].name, name) == 0)
            return i + 1;
    return -1;
}

// Milliseconds per frame of wall time: the work runs on the host's threads.
void registerRender(const std::string& name, int look)
{
    benchmark::RegisterBenchmark(("RenderFullHd/" + name).c_str(), renderFullHd, look)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

const bool s_Registered = [] {
    registerRender("defaults", 0);
    for (const char* name : {"Angled Macro 2", "Extreme Macro", "Search Bar"})
        registerRender(name, lookOption(name));
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
