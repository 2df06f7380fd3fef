/*
 * Builds the table of render records and source pixels on which two renderers are compared, and
 * runs the comparison. cases() describes each case as parameter settings plus an optional edit of
 * the finished record. addFrames() takes the cases through one host instance per frame size in the
 * order reset, settings, record, edit. parityTable() does this once and keeps the result;
 * parityFailures() then hands each record and its pixels to both renderers and reports the frames
 * whose output differs.
 */
#include "ParityTable.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

#include "BuiltinLooks.h"
#include "EffectHost.h"
#include "ParamNames.h"

namespace ostrel::test {
namespace {

// One case: parameter settings made through the host, the render time, then
// edits of the record the render set-up made (values the parameters cannot
// give, such as ssaa -1 or 5 motion-blur samples).
struct Case {
    std::string name;
    std::function<void(EffectHost&)> settings;
    std::function<void(CRTParams&)> edit;
    double time = 0.0;
};

using Settings = std::function<void(EffectHost&)>;
using Edit = std::function<void(CRTParams&)>;

// Values are set in list order. The list is copied into the returned function, but the names only
// as pointers, so the strings must outlive it.
Settings set(std::vector<std::pair<const char*, double>> values) {
    return [values](EffectHost& e) {
        for (const auto& v : values) e.set(v.first, number(v.second));
    };
}

// b runs second, so it wins where both set the same parameter. Neither may be empty: calling an
// empty std::function throws, and only addFrames tests for that.
Settings both(Settings a, Settings b) {
    return [a, b](EffectHost& e) {
        a(e);
        b(e);
    };
}

Edit edit(std::function<void(CRTParams&)> f) { return f; }

// A camera that turns and moves over the shutter.
const Settings kMovingCamera = set({{kParamCamMotion, 1}, {kParamMotionBlur, 1}, {kParamMbQuality, 5}});
// A tilted camera that leaves the card's edges in view.
const Settings kTiltedCamera = set({{kParamCamTiltX, 18}, {kParamCamTiltY, -24}, {kParamCamRoll, 9},
                                    {kParamCamZoom, 0.8}});
const Settings kCameraOff = set({{kParamAutoFocus, 0}});
const Settings kDefects = set({{kParamFlickerAmt, 1}, {kParamRollingBand, 1}, {kParamJitterAmt, 4},
                               {kParamLineTear, 1}, {kParamDropout, 1}, {kParamNoiseAmt, 1},
                               {kParamSeed, 77}});

std::vector<Case> cases() {
    std::vector<Case> c;
    c.push_back({"defaults", {}, {}});
    // Looks are numbered from 1 and kPresets from 0, so look 1 takes its name from kPresets[0].
    for (int look = 1; look <= kPresetCount; ++look)
        c.push_back({std::string("look ") + kPresets[look - 1].name,
                     [look](EffectHost& e) { e.instance().userSetValue(kParamPreset, number(look)); },
                     {}});

    // The four pass graphs.
    c.push_back({"glow off, camera off", both(kCameraOff, set({{kParamGlowIntensity, 0}})), {}});
    c.push_back({"glow 3, camera off", both(kCameraOff, set({{kParamGlowIntensity, 3}})), {}});
    c.push_back({"glow at the 1e-4 boundary, camera off",
                 both(kCameraOff, set({{kParamGlowIntensity, 0.0001}})), {}});
    c.push_back({"glow 0, camera on", set({{kParamGlowIntensity, 0}}), {}});
    c.push_back({"glow 3, camera on", set({{kParamGlowIntensity, 3}, {kParamGlowRadius, 2.5}}), {}});
    c.push_back({"glow at the 1e-4 boundary, camera on", set({{kParamGlowIntensity, 0.0001}}), {}});

    for (int mask : {1, 2, 5})
        c.push_back({"mask type " + std::to_string(mask), kCameraOff,
                     edit([mask](CRTParams& p) { p.maskType = mask; })});
    for (int ss : {-1, 0, 2, 3}) {
        c.push_back({"ssaa " + std::to_string(ss) + ", camera off", kCameraOff,
                     edit([ss](CRTParams& p) { p.ssaa = ss; })});
        c.push_back({"ssaa " + std::to_string(ss) + ", camera on", kTiltedCamera,
                     edit([ss](CRTParams& p) { p.ssaa = ss; })});
    }
    for (int samples : {0, 1, 2, 5})
        c.push_back({"camera motion blur, " + std::to_string(samples) + " samples", kMovingCamera,
                     edit([samples](CRTParams& p) { p.mbSamples = samples; })});
    c.push_back({"camera motion blur, 2 samples, ssaa 2",
                 both(kMovingCamera, set({{kParamQuality, 2}})),
                 edit([](CRTParams& p) { p.mbSamples = 2; })});
    c.push_back({"bulge motion blur",
                 [](EffectHost& e) {
                     // The keys carry the centre by (16, 10) from time 0, where the case is
                     // rendered, to time 1. With equal keys there would be no movement to blur.
                     e.setKey(kParamBulgeCenter, 0.0, numbers({4, 2}));
                     e.setKey(kParamBulgeCenter, 1.0, numbers({20, 12}));
                     e.set(kParamMotionBlur, number(1));
                     e.set(kParamMbQuality, number(4));
                     e.set(kParamAutoFocus, number(0));
                 },
                 {}});
    for (int mode = 0; mode <= 4; ++mode)
        c.push_back({"edge mode " + std::to_string(mode),
                     both(kTiltedCamera, set({{kParamEdgeMode, mode}, {kParamEdgeSoft, 0.05}})), {}});
    c.push_back({"camera half a turn over the shutter", kTiltedCamera, edit([](CRTParams& p) {
                     p.mbSamples = 3;
                     // Negating both right and up is a turn of 180 degrees in the image plane. It
                     // is the awkward case for blending two directions, since the point halfway
                     // between a vector and its negative is the zero vector.
                     for (int i = 0; i < 3; ++i) {
                         p.camRightB[i] = -p.camRight[i];
                         p.camUpB[i] = -p.camUp[i];
                     }
                 })});
    for (int type = 1; type <= 5; ++type)
        c.push_back({"blur type " + std::to_string(type),
                     set({{kParamAutoFocus, 0}, {kParamBlurEnable, 1}, {kParamBlurType, type},
                          {kParamBlurAmount, 30}, {kParamBlurInner, 2}, {kParamBlurOuter, 12},
                          {kParamDefocus, 0.2}}),
                     {}});
    c.push_back({"depth of field", set({{kParamDefocus, 0.6}, {kParamFocusRange, 0.8},
                                        {kParamDepthBlur, 0.5}}), {}});

    // Odd overlays run at full amount and even ones at 0.55, so overlay 1 gets 1.0 and overlay 2
    // gets 0.55.
    for (int overlay = 1; overlay <= 10; ++overlay)
        c.push_back({"overlay " + std::to_string(overlay),
                     set({{kParamOverlay, overlay}, {kParamOverlayAmt, overlay % 2 ? 1.0 : 0.55}}), {}});
    c.push_back({"overlay at the 1e-4 boundary", set({{kParamOverlay, 5}, {kParamOverlayAmt, 0.0001}}),
                 {}});
    for (int type = 1; type <= 10; ++type)
        c.push_back({"entrance transition " + std::to_string(type), kCameraOff,
                     edit([type](CRTParams& p) {
                         // The progress is written straight into the record, so the transition
                         // stands at 0.4 whatever the render time.
                         p.transIn = type;
                         p.transInProg = 0.4f;
                         p.transStrength = 0.8f;
                     })});
    for (int type : {1, 5, 8})
        c.push_back({"exit transition " + std::to_string(type), {}, edit([type](CRTParams& p) {
                         p.transOut = type;
                         p.transOutProg = 0.7f;
                     })});

    c.push_back({"bulge 2", kCameraOff, edit([](CRTParams& p) { p.bulge = 2.0f; })});
    c.push_back({"bulge -0.9", kCameraOff, edit([](CRTParams& p) { p.bulge = -0.9f; })});
    c.push_back({"defects", kDefects, {}});
    // These are the awkward ends for integer maths on the frame number: zero, a negative value,
    // and the largest int, to which nothing can be added without overflow.
    for (int frame : {0, -1, INT_MAX})
        c.push_back({"defects, frame " + std::to_string(frame), both(kDefects, set({{kParamOverlay, 8}})),
                     edit([frame](CRTParams& p) { p.frame = frame; })});
    c.push_back({"source reads", set({{kParamAberration, 1}, {kParamSmear, 0.6}, {kParamGhosting, 0.5},
                                      {kParamPixelate, 0.7}, {kParamAutoFocus, 0}}), {}});
    c.push_back({"colour stages", set({{kParamPosterize, 0.5}, {kParamMono, 0.5}, {kParamInputGamma, 2.2},
                                       {kParamSatBoost, 1.6}, {kParamBulbRefl, 0.8}, {kParamTonemap, 0.7},
                                       {kParamMix, 0.35}}), {}});
    return c;
}

// Every parameter back at its default, keys gone: the instance as created.
void resetParams(host::Instance& instance) {
    for (const auto& param : instance.params().params()) {
        if (!host::paramHoldsValue(param->kind())) continue;
        // The cases share one instance, so leftovers would reach the next case: the keys of the
        // bulge motion blur case would still move the centre in edge mode 0. Keys go before the
        // value, so the default is set on a parameter that is no longer animated.
        param->deleteAllKeys();
        param->setValue(param->defaultValue(), 0.0);
    }
}

// The frames of every case at one size, from one instance reset between
// cases.
void addFrames(const std::vector<Case>& cases, FrameSize size, std::vector<ParityFrame>& out) {
    EffectHost effect(EffectHostOptions{1, kTestBundlePath,
                                        EffectHostOptions::projectOf(size.width, size.height)});
    auto source = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, size.width, size.height},
                                                      kOfxBitDepthFloat, kOfxImageComponentRGBA);
    const std::vector<float> pixels = paritySource(size.width, size.height);
    // One copy for the whole image relies on the buffer's rows being packed, with no gap between
    // them, in the same row order as paritySource.
    std::memcpy(source->data(), pixels.data(), pixels.size() * sizeof(float));
    effect.connectSource(steadyFrames(source, 0.0, 100.0));
    for (const Case& c : cases) {
        resetParams(effect.instance());
        if (c.settings) c.settings(effect);
        CRTParams record = effect.recordAt(c.time);
        // The edit has to follow recordAt, which works the record out from the parameters. It
        // changes this local copy, so nothing of it stays in the instance for the next case.
        if (c.edit) c.edit(record);
        std::ostringstream name;
        name << c.name << " @ " << size.width << "x" << size.height;
        out.push_back({name.str(), record, pixels});
    }
}

}  // namespace

const std::vector<FrameSize>& paritySizes() {
    // Width and height are odd in each size, so integer halving always drops a pixel: 33x17
    // becomes 16x8, and 1x1 becomes 0x0.
    static const std::vector<FrameSize> sizes = {{33, 17}, {5, 3}, {1, 1}};
    return sizes;
}

const std::vector<ParityFrame>& parityTable() {
    // A function-local static is initialised once even if threads race for the first call. The
    // frames are ordered by size, then by case.
    static const std::vector<ParityFrame> table = [] {
        std::vector<ParityFrame> t;
        const std::vector<Case> all = cases();
        for (FrameSize size : paritySizes()) addFrames(all, size, t);
        return t;
    }();
    return table;
}

std::vector<std::string> parityFailures(const FrameRenderer& reference, const FrameRenderer& candidate) {
    std::vector<std::string> failures;
    for (const ParityFrame& f : parityTable()) {
        const std::size_t floats = std::size_t(f.record.width) * std::size_t(f.record.height) * 4;
        // Both outputs start from the same fill, so a pixel that only one renderer leaves alone
        // shows as -7 against the other's value.
        std::vector<float> expected(floats, -7.0f), actual(floats, -7.0f);
        reference(f.record, f.source.data(), expected.data());
        candidate(f.record, f.source.data(), actual.data());
        const std::string diff = firstDifference(expected, actual, f.record.width);
        // The loop goes on after a difference, so one run names each differing frame; an empty
        // list means that all frames matched.
        if (!diff.empty()) failures.push_back(f.name + ": " + diff);
    }
    return failures;
}

}  // namespace ostrel::test
