/*
 * Bounds raw parameter values with stateless functions, so calls can come in any order. NaN
 * handling rests on the direction of the comparisons: a comparison with NaN is false, so the
 * helpers fall through to their fallback values. Hold, durations and source sizes pass through
 * atLeastOne before dividing, which rules out division by zero.
 */
#include "RenderValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {
namespace {

// x clamped to 0..1; NaN gives 0.
double clamp01(double x)
{
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;
}

// max(1, v) with NaN counting as 1.
double atLeastOne(double v)
{
    return v > 1.0 ? v : 1.0;
}

}  // namespace

int saturatingInt(double v)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    if (std::isnan(v))
        return 0;
    // Both limits are exact doubles; anything past them saturates before
    // the conversion, which would otherwise be undefined.
    if (v <= static_cast<double>(kMin))
        return kMin;
    if (v >= static_cast<double>(kMax))
        return kMax;
    return static_cast<int>(v);
}

double heldFrameTime(int overlay, double frameHold, double t)
{
    if (overlay != kOverlayChoppy)
        return t;
    const double h = atLeastOne(frameHold);
    // A hold of 4 at t = 10 gives floor(2.5) * 4 = 8, as for each whole frame from 8 to 11.
    const double held = std::floor(t / h) * h;
    return std::isfinite(held) ? held : t;
}

int motionBlurSamples(double mbQuality)
{
    // 7.5 gives 8, 40 gives 16, and NaN becomes 0 and then 2.
    return std::clamp(saturatingInt(mbQuality + 0.5), 2, 16);
}

int supersamplingFor(int quality)
{
    return quality >= 3 ? 3 : (quality == 2 ? 2 : 1);
}

TransitionSpan transitionSpanFor(double firstFrame, double lastFrame)
{
    if (firstFrame < lastFrame)
        return {firstFrame, lastFrame};
    return {};
}

double entranceProgress(int transIn, const TransitionSpan& span, double t, double delay,
                        double duration)
{
    if (transIn <= 0 || !(span.end > span.start))
        return 1.0;
    // Start 1, delay 5, duration 10: t = 11 gives (11 - 1 - 5) / 10 = 0.5.
    return clamp01((t - span.start - delay) / atLeastOne(duration));
}

double exitProgress(int transOut, const TransitionSpan& span, double t, double duration)
{
    if (transOut <= 0 || !(span.end > span.start))
        return 1.0;
    return clamp01((span.end - t) / atLeastOne(duration));
}

SourceNormaliser::SourceNormaliser(double x1, double y1, double x2, double y2)
    : x1_(x1), y1_(y1), sizeX_(atLeastOne(x2 - x1)), sizeY_(atLeastOne(y2 - y1))
{
}

}  // namespace ostrel
