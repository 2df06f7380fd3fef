// The rules by which the render set-up turns parameter values into record
// values, as pure functions, so that getFramesNeeded and the render agree and
// the edge cases can be checked without a host.
#pragma once

namespace ostrel {

// Option index of the "Choppy (low FPS)" creative overlay.
inline constexpr int kOverlayChoppy = 2;

// v truncated towards zero, saturated to the int range; NaN gives 0.
int saturatingInt(double v);

// The source time of a render at t: with the "Choppy (low FPS)" overlay,
// floor(t / h) * h with h = max(1, frameHold) (a NaN hold counts as 1),
// else t. A hold so long that the product is not finite gives t.
double heldFrameTime(int overlay, double frameHold, double t);

// Motion-blur samples of `mbQuality`: rounded half up, then 2..16.
int motionBlurSamples(double mbQuality);

// `ssaa` of the `quality` option: 3 for Ultra and above, 2 for High, else 1.
int supersamplingFor(int quality);

// The span of the entrance and exit transitions: the Source clip's frame
// range when it holds more than one time, else 0..0 (no transition runs).
struct TransitionSpan {
    double start = 0.0;
    double end = 0.0;
};
TransitionSpan transitionSpanFor(double firstFrame, double lastFrame);

// Progress of the entrance (1 = fully present): 0 until `delay` frames after
// the start, then up to 1 over max(1, duration) frames; 1 without an
// entrance or a span. NaN progress gives 0.
double entranceProgress(int transIn, const TransitionSpan& span, double t, double delay,
                        double duration);

// Progress of the exit: 1 until max(1, duration) frames before the end, then
// down to 0 at the end; 1 without an exit or a span. NaN progress gives 0.
double exitProgress(int transOut, const TransitionSpan& span, double t, double duration);

// Canonical positions as fractions of the Source region of definition, whose
// size is held at least 1 x 1.
class SourceNormaliser {
public:
    SourceNormaliser(double x1, double y1, double x2, double y2);

    double u(double x) const { return (x - x1_) / sizeX_; }
    double v(double y) const { return (y - y1_) / sizeY_; }
    // Width over height of the held size.
    double aspect() const { return sizeX_ / sizeY_; }

private:
    double x1_, y1_, sizeX_, sizeY_;
};

}  // namespace ostrel
