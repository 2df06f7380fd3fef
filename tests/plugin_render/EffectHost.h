#pragma once

// The effect loaded into a real host from the test bundle, with the bundle's
// hooks wired to plain C++: the records the processor renders with, a memory
// limit for the frame buffer, and the targets handed to the opener.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "TestHookApi.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/Plugin.h"

namespace ostrel::test {

inline const std::string kTestBundlePath = OSTREL_TEST_BUNDLE_DIR;
inline const std::string kReleaseBundlePath = OSTREL_BUNDLE_DIR;

inline host::ParamValue number(double v)
{
    return host::ParamValue{{v}, ""};
}
inline host::ParamValue numbers(std::vector<double> v)
{
    return host::ParamValue{std::move(v), ""};
}
inline host::ParamValue text(std::string s)
{
    return host::ParamValue{{}, std::move(s)};
}

// A float RGBA frame over `bounds` whose every pixel differs from its
// neighbours, so a copy from the wrong place shows.
inline std::shared_ptr<host::PixelBuffer> patternFrame(OfxRectI bounds, float salt = 0.0f)
{
    auto frame = std::make_shared<host::PixelBuffer>(bounds, kOfxBitDepthFloat,
                                                     kOfxImageComponentRGBA);
    for (int y = bounds.y1; y < bounds.y2; ++y)
        for (int x = bounds.x1; x < bounds.x2; ++x) {
            frame->setChannel(x, y, 0, 0.25f + 0.01f * static_cast<float>(x - bounds.x1) + salt);
            frame->setChannel(x, y, 1, 0.5f + 0.01f * static_cast<float>(y - bounds.y1));
            frame->setChannel(x, y, 2, static_cast<float>((x * 7 + y * 3) % 11) / 10.0f);
            frame->setChannel(x, y, 3, 1.0f);
        }
    return frame;
}

// The same frame at every time over [first, last].
inline host::ClipFrames steadyFrames(std::shared_ptr<host::PixelBuffer> frame, double first = 0.0,
                                     double last = 100.0)
{
    host::ClipFrames frames;
    frames.frameAt = [frame](double) { return std::shared_ptr<const host::PixelBuffer>(frame); };
    frames.firstFrame = first;
    frames.lastFrame = last;
    return frames;
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* current = std::getenv(name))
            saved_ = current;
        set(value);
    }
    ~ScopedEnv() { set(saved_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value)
            setenv(name_, value->c_str(), 1);
        else
            unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> saved_;
};

struct EffectHostOptions {
    unsigned cpus = 4;
    std::string bundle = kTestBundlePath;
    // The output region when no Source frame defines it.
    host::ProjectSettings project = smallProject();
    // Metal rendering on the stand-in (HostOptions::metalRender).
    bool metal = false;

    static host::ProjectSettings smallProject() { return projectOf(8, 6); }
    static host::ProjectSettings projectOf(double width, double height)
    {
        host::ProjectSettings project;
        project.width = width;
        project.height = height;
        return project;
    }
};

class EffectHost {
public:
    explicit EffectHost(EffectHostOptions options = {})
        : host_(hostOptions(options.cpus, options.metal))
    {
        plugin_ = host::Plugin::load(host_, options.bundle);
        host::InstanceSettings settings;
        settings.project = options.project;
        instance_ = plugin_->createInstance(kOfxImageEffectContextFilter, settings);
        if (options.bundle == kTestBundlePath) {
            setObserver_ = hook<OstrelCRTTestSetRecordObserver>(OSTREL_CRT_TEST_SET_RECORD_OBSERVER);
            setLimit_ = hook<OstrelCRTTestSetFrameBufferLimit>(OSTREL_CRT_TEST_SET_FRAME_BUFFER_LIMIT);
            setRecorder_ = hook<OstrelCRTTestSetLaunchRecorder>(OSTREL_CRT_TEST_SET_LAUNCH_RECORDER);
            setObserver_(&EffectHost::observe, this);
            setRecorder_(&EffectHost::recordLaunch, this);
        }
    }

    ~EffectHost()
    {
        if (setObserver_) {
            setObserver_(nullptr, nullptr);
            setLimit_(SIZE_MAX);
            setRecorder_(nullptr, nullptr);
        }
        instance_.reset();
        plugin_.reset();
    }

    EffectHost(const EffectHost&) = delete;
    EffectHost& operator=(const EffectHost&) = delete;

    host::Host& hostObject() { return host_; }
    host::Plugin& plugin() { return *plugin_; }
    host::Instance& instance() { return *instance_; }

    void connectSource(host::ClipFrames frames) { instance_->connectClip("Source", std::move(frames)); }

    // A property of a clip as the host keeps it, for images that break the
    // usual agreements (another depth, an optional Source).
    host::PropertySet& clipProps(const char* clip) { return instance_->findClip(clip)->props(); }

    // The value of a parameter with no keys.
    void set(const std::string& name, const host::ParamValue& value)
    {
        instance_->requireParam(name).setValue(value, 0.0);
    }
    void setKey(const std::string& name, double time, const host::ParamValue& value)
    {
        instance_->requireParam(name).setValueAtTime(time, value);
    }
    host::ParamValue value(const std::string& name) { return instance_->requireParam(name).value(); }

    // Frame buffers above `floats` floats fail as if memory ran out.
    void limitFrameBuffer(size_t floats) { setLimit_(floats); }

    std::shared_ptr<host::PixelBuffer> render(double time, double scaleX = 1.0,
                                              double scaleY = 1.0)
    {
        host::RenderRequest request;
        request.time = time;
        request.scaleX = scaleX;
        request.scaleY = scaleY;
        return instance_->render(request);
    }

    // The status of a render that is expected to fail, or kOfxStatOK.
    OfxStatus renderStatus(double time)
    {
        try {
            render(time);
        } catch (const host::HostError&) {
        }
        return instance_->lastStatus();
    }

    std::vector<CRTParams> records()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return records_;
    }
    // The record of the one render since the last call.
    CRTParams lastRecord()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (records_.size() != 1)
            throw std::runtime_error("expected one rendered record, got " +
                                     std::to_string(records_.size()));
        const CRTParams record = records_.front();
        records_.clear();
        return record;
    }
    // The record a render at `time` is made with.
    CRTParams recordAt(double time, double scaleX = 1.0, double scaleY = 1.0)
    {
        clearRecords();
        render(time, scaleX, scaleY);
        return lastRecord();
    }
    void clearRecords()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.clear();
    }

    std::vector<std::string> launches()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return launches_;
    }

private:
    static host::HostOptions hostOptions(unsigned cpus, bool metal)
    {
        host::HostOptions options;
        options.cpuCount = cpus;
        options.metalRender = metal;
        options.gpuThreads = cpus;
        return options;
    }

    template <class Fn>
    Fn hook(const char* name)
    {
        auto fn = reinterpret_cast<Fn>(plugin_->bundle().symbol(name));
        if (!fn)
            throw std::runtime_error(std::string("the test bundle lacks ") + name);
        return fn;
    }

    static void observe(const CRTParams* record, void* context)
    {
        auto* self = static_cast<EffectHost*>(context);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->records_.push_back(*record);
    }

    static void recordLaunch(const char* target, size_t size, void* context)
    {
        auto* self = static_cast<EffectHost*>(context);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->launches_.emplace_back(target, size);
    }

    host::Host host_;
    std::unique_ptr<host::Plugin> plugin_;
    std::unique_ptr<host::Instance> instance_;
    OstrelCRTTestSetRecordObserver setObserver_ = nullptr;
    OstrelCRTTestSetFrameBufferLimit setLimit_ = nullptr;
    OstrelCRTTestSetLaunchRecorder setRecorder_ = nullptr;

    std::mutex mutex_;
    std::vector<CRTParams> records_;
    std::vector<std::string> launches_;
};

}  // namespace ostrel::test
