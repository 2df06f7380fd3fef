// The glow passes, one output pixel at a time: highlights extracted at half
// resolution, a separable nine-tap blur per pyramid level, 2 x 2 box
// downsampling, and the composite of three blurred levels onto the base
// image. Each helper is the body of the kernel of the same name; the CPU
// renderer loops over the same helpers.
#pragma once

#include "blurRecords.h"
#include "post.h"
#include "primitives.h"

CRT_MATHS_BEGIN

// Centre weight, then the weights of taps 1 to 4 on each side; the centre
// plus twice the sides is 1 (a Gaussian of 1.8 tap spacings, to 3e-5).
CRT_CONSTANT const float kBlurW[5] = {0.224194f, 0.192116f, 0.120921f, 0.055907f, 0.018959f};

// The tap spacing of every level: glowRadius, at least half a pixel (NaN
// also gives 0.5).
inline float glowTapStep(float glowRadius) { return fmax(0.5f, glowRadius); }

// The four pixels (2x, 2y) .. (2x + 1, 2y + 1) of a w x h image, each read
// clamped, averaged as ((a + b) + c) + d.
template <class I>
inline typename Lanes<I>::F4 boxAverage2x2(CRT_DEVICE const float* img, I x, I y, int w, int h) {
    PxQuadOf<I> q = readPxQuad(img, 2 * x, 2 * y, w, h);
    return (((q.a + q.b) + q.c) + q.d) * 0.25f;
}

// Pixel (x, y) of glow level 1 from the w x h base image: the highlights
// above threshold (never below 0, NaN to 0), with alpha 1.
template <class I>
inline typename Lanes<I>::F4 glowExtract(CRT_DEVICE const float* base, I x, I y, int w, int h,
                                         float threshold) {
    typedef typename Lanes<I>::F F;
    typedef typename Lanes<I>::F4 F4;
    F4 avg = boxAverage2x2(base, x, y, w, h);
    return F4(fmax(avg.x - threshold, 0.0f), fmax(avg.y - threshold, 0.0f),
              fmax(avg.z - threshold, 0.0f), F(1.0f));
}

// Pixel (x, y) of the nine-tap blur of a w x h level along its rows (or,
// Vertical, its columns), taps step pixels apart; taps beyond an edge read
// the edge pixel.
template <bool Vertical, class I>
CRT_HOT_INLINE typename Lanes<I>::F4 glowBlurAlong(CRT_DEVICE const float* in, I x, I y, int w,
                                                   int h, float step) {
    typedef typename Lanes<I>::F F;
    typedef typename Lanes<I>::F2 F2;
    typedef typename Lanes<I>::F4 F4;
    F cx = crtFloatOf(x) + 0.5f;
    F cy = crtFloatOf(y) + 0.5f;
    F4 acc = readPx(in, x, y, w, h) * kBlurW[0];
    for (int i = 1; i <= 4; ++i) {
        float o = float(i) * step;
        F2 ahead = Vertical ? F2(cx, cy + o) : F2(cx + o, cy);
        F2 behind = Vertical ? F2(cx, cy - o) : F2(cx - o, cy);
        acc = acc + sampleBilinear(in, ahead, w, h) * kBlurW[i];
        acc = acc + sampleBilinear(in, behind, w, h) * kBlurW[i];
    }
    return acc;
}

// Pixel (x, y) of the horizontal blur.
template <class I>
CRT_HOT_INLINE typename Lanes<I>::F4 glowBlurH(CRT_DEVICE const float* in, I x, I y, int w, int h,
                                               float step) {
    return glowBlurAlong<false>(in, x, y, w, h, step);
}

// Pixel (x, y) of the vertical blur.
template <class I>
CRT_HOT_INLINE typename Lanes<I>::F4 glowBlurV(CRT_DEVICE const float* in, I x, I y, int w, int h,
                                               float step) {
    return glowBlurAlong<true>(in, x, y, w, h, step);
}

// Pixel (x, y) of the halving of an inW x inH image, all four channels.
template <class I>
inline typename Lanes<I>::F4 glowDown(CRT_DEVICE const float* in, I x, I y, int inW, int inH) {
    return boxAverage2x2(in, x, y, inW, inH);
}

// The colour of a glow level at the frame position uv (0..1 on each axis).
template <class V2>
CRT_HOT_INLINE typename Lanes<V2>::F3 glowLevelColor(CRT_DEVICE const float* level,
                                                     CRT_CONSTANT const BlurParams& b, V2 uv) {
    typedef typename Lanes<V2>::F3 F3;
    typedef typename Lanes<V2>::F4 F4;
    F4 s = sampleBilinear(level, V2(uv.x * float(b.width), uv.y * float(b.height)), b.width,
                          b.height);
    return F3(s.x, s.y, s.z);
}

// Output pixel (x, y) of the glow composite: the base image plus the three
// levels weighted 0.45, 0.35, 0.30 (they sum to 1.10) and glowIntensity.
// Without the camera this is the finished pixel (output stage, final mix,
// source alpha, post stage); with it the raw screen image pixel, which the
// camera pass finishes.
template <class I>
inline typename Lanes<I>::F4 glowComposite(CRT_CONSTANT const CRTParams& p,
                                           CRT_DEVICE const float* src,
                                           CRT_DEVICE const float* base,
                                           CRT_DEVICE const float* l1,
                                           CRT_CONSTANT const BlurParams& b1,
                                           CRT_DEVICE const float* l2,
                                           CRT_CONSTANT const BlurParams& b2,
                                           CRT_DEVICE const float* l3,
                                           CRT_CONSTANT const BlurParams& b3, I x, I y) {
    typedef typename Lanes<I>::F F;
    typedef typename Lanes<I>::F2 F2;
    typedef typename Lanes<I>::F3 F3;
    typedef typename Lanes<I>::F4 F4;
    F2 uv = F2((crtFloatOf(x) + 0.5f) / float(p.width), (crtFloatOf(y) + 0.5f) / float(p.height));
    F4 orig = readPx(src, x, y, p.width, p.height);
    F4 b = readPx(base, x, y, p.width, p.height);
    F3 g1 = glowLevelColor(l1, b1, uv);
    F3 g2 = glowLevelColor(l2, b2, uv);
    F3 g3 = glowLevelColor(l3, b3, uv);
    F3 rgb = F3(b.x, b.y, b.z) + ((g1 * 0.45f + g2 * 0.35f) + g3 * 0.30f) * p.glowIntensity;
    if (p.cameraActive != 0) return F4(rgb, orig.w);

    F3 o = F3(orig.x, orig.y, orig.z);
    rgb = crtMix(o, finalizeColor(rgb, p), p.mixAmt);
    F a = orig.w;
    applyPost(rgb, a, p, crtUintOf(x), crtUintOf(y), p.width, p.height);
    return F4(rgb, a);
}

CRT_MATHS_END
