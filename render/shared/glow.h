// The glow passes, one output pixel at a time: highlights extracted at half
// resolution, a separable nine-tap blur per pyramid level, 2 x 2 box
// downsampling, and the composite of three blurred levels onto the base
// image. Each helper is the body of the kernel of the same name; the CPU
// renderer loops over the same helpers.
#pragma once

#include "blurRecords.h"
#include "post.h"
#include "primitives.h"

namespace ostrel {

// Centre weight, then the weights of taps 1 to 4 on each side; the centre
// plus twice the sides is 1 (a Gaussian of 1.8 tap spacings, to 3e-5).
CRT_CONSTANT const float kBlurW[5] = {0.224194f, 0.192116f, 0.120921f, 0.055907f, 0.018959f};

// The tap spacing of every level: glowRadius, at least half a pixel (NaN
// also gives 0.5).
inline float glowTapStep(float glowRadius) { return fmax(0.5f, glowRadius); }

// The four pixels (2x, 2y) .. (2x + 1, 2y + 1) of a w x h image, each read
// clamped, averaged as ((a + b) + c) + d.
inline float4 boxAverage2x2(CRT_DEVICE const float* img, int x, int y, int w, int h) {
    float4 a = readPx(img, 2 * x, 2 * y, w, h);
    float4 b = readPx(img, 2 * x + 1, 2 * y, w, h);
    float4 c = readPx(img, 2 * x, 2 * y + 1, w, h);
    float4 d = readPx(img, 2 * x + 1, 2 * y + 1, w, h);
    return (((a + b) + c) + d) * 0.25f;
}

// Pixel (x, y) of glow level 1 from the w x h base image: the highlights
// above threshold (never below 0, NaN to 0), with alpha 1.
inline float4 glowExtract(CRT_DEVICE const float* base, int x, int y, int w, int h,
                          float threshold) {
    float4 avg = boxAverage2x2(base, x, y, w, h);
    return float4(fmax(avg.x - threshold, 0.0f), fmax(avg.y - threshold, 0.0f),
                  fmax(avg.z - threshold, 0.0f), 1.0f);
}

// Pixel (x, y) of the horizontal blur of a w x h level, taps step pixels
// apart; taps beyond the row's ends read the end pixel.
CRT_HOT_INLINE float4 glowBlurH(CRT_DEVICE const float* in, int x, int y, int w, int h,
                                float step) {
    float cx = float(x) + 0.5f;
    float cy = float(y) + 0.5f;
    float4 acc = readPx(in, x, y, w, h) * kBlurW[0];
    for (int i = 1; i <= 4; ++i) {
        float o = float(i) * step;
        acc = acc + sampleBilinear(in, float2(cx + o, cy), w, h) * kBlurW[i];
        acc = acc + sampleBilinear(in, float2(cx - o, cy), w, h) * kBlurW[i];
    }
    return acc;
}

// Pixel (x, y) of the vertical blur, as glowBlurH along the columns.
CRT_HOT_INLINE float4 glowBlurV(CRT_DEVICE const float* in, int x, int y, int w, int h,
                                float step) {
    float cx = float(x) + 0.5f;
    float cy = float(y) + 0.5f;
    float4 acc = readPx(in, x, y, w, h) * kBlurW[0];
    for (int i = 1; i <= 4; ++i) {
        float o = float(i) * step;
        acc = acc + sampleBilinear(in, float2(cx, cy + o), w, h) * kBlurW[i];
        acc = acc + sampleBilinear(in, float2(cx, cy - o), w, h) * kBlurW[i];
    }
    return acc;
}

// Pixel (x, y) of the halving of an inW x inH image, all four channels.
inline float4 glowDown(CRT_DEVICE const float* in, int x, int y, int inW, int inH) {
    return boxAverage2x2(in, x, y, inW, inH);
}

// The colour of a glow level at the frame position uv (0..1 on each axis).
CRT_HOT_INLINE float3 glowLevelColor(CRT_DEVICE const float* level,
                                     CRT_CONSTANT const BlurParams& b, float2 uv) {
    float4 s = sampleBilinear(level, float2(uv.x * float(b.width), uv.y * float(b.height)),
                              b.width, b.height);
    return float3(s.x, s.y, s.z);
}

// Output pixel (x, y) of the glow composite: the base image plus the three
// levels weighted 0.45, 0.35, 0.30 (they sum to 1.10) and glowIntensity.
// Without the camera this is the finished pixel (output stage, final mix,
// source alpha, post stage); with it the raw screen image pixel, which the
// camera pass finishes.
inline float4 glowComposite(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src,
                            CRT_DEVICE const float* base, CRT_DEVICE const float* l1,
                            CRT_CONSTANT const BlurParams& b1, CRT_DEVICE const float* l2,
                            CRT_CONSTANT const BlurParams& b2, CRT_DEVICE const float* l3,
                            CRT_CONSTANT const BlurParams& b3, int x, int y) {
    float2 uv = float2((float(x) + 0.5f) / float(p.width), (float(y) + 0.5f) / float(p.height));
    float4 orig = readPx(src, x, y, p.width, p.height);
    float4 b = readPx(base, x, y, p.width, p.height);
    float3 g1 = glowLevelColor(l1, b1, uv);
    float3 g2 = glowLevelColor(l2, b2, uv);
    float3 g3 = glowLevelColor(l3, b3, uv);
    float3 rgb = float3(b.x, b.y, b.z) + ((g1 * 0.45f + g2 * 0.35f) + g3 * 0.30f) * p.glowIntensity;
    if (p.cameraActive != 0) return float4(rgb, orig.w);

    float3 o = float3(orig.x, orig.y, orig.z);
    rgb = crtMix(o, finalizeColor(rgb, p), p.mixAmt);
    float a = orig.w;
    applyPost(rgb, a, p, uint(x), uint(y), p.width, p.height);
    return float4(rgb, a);
}

}  // namespace ostrel
