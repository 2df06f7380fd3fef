#pragma once

// The effect loaded from the built bundle into a host that supports
// overlays (unless told otherwise), one instance on a 1920 x 1080 project,
// and its overlay when the effect offers one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ParamNames.h"
#include "ostrel/host/Instance.h"
#include "ostrel/host/Overlay.h"
#include "ostrel/host/Plugin.h"

namespace ostrel::test {

inline const std::string kBundlePath = OSTREL_BUNDLE_DIR;

class OverlayHost {
public:
    explicit OverlayHost(host::HostOptions options = {}, bool createOverlay = true) : host_(options)
    {
        plugin_ = host::Plugin::load(host_, kBundlePath);
        instance_ = plugin_->createInstance(kOfxImageEffectContextFilter, host::InstanceSettings{});
        if (createOverlay && host::Overlay::offered(*instance_))
            overlay_ = std::make_unique<host::Overlay>(*instance_);
    }
    ~OverlayHost()
    {
        overlay_.reset();
        instance_.reset();
        plugin_.reset();
    }
    OverlayHost(const OverlayHost&) = delete;
    OverlayHost& operator=(const OverlayHost&) = delete;

    host::Host& hostObject() { return host_; }
    host::Plugin& plugin() { return *plugin_; }
    host::Instance& instance() { return *instance_; }
    host::Overlay& overlay() { return *overlay_; }
    void destroyInstance() { instance_.reset(); }
    bool hasOverlay() const { return overlay_ != nullptr; }

    // A value written straight into the host, as a project load would:
    // no instance changed, no redraw.
    void set(const std::string& name, std::vector<double> value)
    {
        instance_->requireParam(name).setValue(host::ParamValue{std::move(value), ""}, 0.0);
    }
    std::vector<double> value(const std::string& name)
    {
        return instance_->requireParam(name).value().numbers;
    }

    // A viewer at time 0 whose pixels each span px canonical units.
    static host::OverlayView view(double px = 1.0)
    {
        host::OverlayView v;
        v.pixelScale = OfxPointD{px, px};
        return v;
    }

private:
    host::Host host_;
    std::unique_ptr<host::Plugin> plugin_;
    std::unique_ptr<host::Instance> instance_;
    std::unique_ptr<host::Overlay> overlay_;
};

}  // namespace ostrel::test
