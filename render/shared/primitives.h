// Conventions and pixel primitives shared by every pass of both renderers.
// The helpers carry their own names (crt*) because Metal's built-ins of the
// same purpose differ at the edges; each states its edge behaviour.
#pragma once

#include "compat.h"
#include "CRTParams.h"

CRT_MATHS_BEGIN

// The shared maths is written once for a lane type: one pixel (float, int)
// on the GPU, in the kernels and in the scalar reference, or a batch of
// pixels side by side on the CPU's SIMD path, which specialises Lanes for
// its batch types. Whatever a helper computes, it computes per lane with the
// same operations in the same order; a data-dependent choice is a
// crtSelect of both sides, never a branch.
template <class T> struct Lanes;
template <> struct Lanes<float> {
    typedef float F;
    typedef int I;
    typedef bool B;
    typedef float2 F2;
    typedef float3 F3;
    typedef float4 F4;
};
template <> struct Lanes<int> : Lanes<float> {};
template <> struct Lanes<float2> : Lanes<float> {};
template <> struct Lanes<float3> : Lanes<float> {};
template <> struct Lanes<float4> : Lanes<float> {};
template <> struct Lanes<uint> : Lanes<float> {};

// cond ? a : b, per lane.
inline float crtSelect(bool cond, float a, float b) { return cond ? a : b; }
inline int crtSelect(bool cond, int a, int b) { return cond ? a : b; }
inline float3 crtSelect(bool cond, float3 a, float3 b) { return cond ? a : b; }

// Whether any lane, or every lane, is set; for one pixel the flag itself.
inline bool crtAny(bool b) { return b; }
inline bool crtAll(bool b) { return b; }

// An int-valued float in the int range as that int; float of an int,
// rounded to nearest; an int's bits read as unsigned.
inline int crtIntOf(float v) { return int(v); }
inline float crtFloatOf(int v) { return float(v); }
inline uint crtUintOf(int v) { return uint(v); }
inline float crtFloatOfU(uint v) { return float(v); }

// a + (b - a) * t; t is not clamped.
inline float crtMix(float a, float b, float t) { return a + (b - a) * t; }
inline float3 crtMix(float3 a, float3 b, float t) { return a + (b - a) * t; }
inline float4 crtMix(float4 a, float4 b, float t) { return a + (b - a) * t; }

// b when b < a, else a: a NaN in a is kept, a NaN in b is dropped.
inline float crtMin(float a, float b) { return b < a ? b : a; }
// b when a < b, else a: a NaN in a is kept, a NaN in b is dropped.
inline float crtMax(float a, float b) { return a < b ? b : a; }
inline int crtMinI(int a, int b) { return b < a ? b : a; }
inline int crtMaxI(int a, int b) { return a < b ? b : a; }

// min(max(v, lo), hi): NaN stays NaN; lo > hi gives hi.
inline float crtClamp(float v, float lo, float hi) { return crtMin(crtMax(v, lo), hi); }
inline int crtClampI(int v, int lo, int hi) { return crtMinI(crtMaxI(v, lo), hi); }

// t = clamp((x - e0) / (e1 - e0), 0, 1); t * t * (3 - 2t). Edges may be
// reversed (e0 > e1) for a falling ramp. Equal edges divide by zero:
// x beyond them gives 0 or 1, x on them NaN.
template <class F>
inline F crtSmoothstep(float e0, float e1, F x) {
    F t = crtClamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// x - floor(x), in [0, 1) for finite x (a tiny negative x rounds to 1.0).
template <class F>
inline F crtFract(F x) { return x - floor(x); }

// x - y * trunc(x / y), with the sign of x. Unlike C's fmod this is the
// formula itself, so it rounds like it once x / y stops being exact.
template <class F>
inline F crtFmod(F x, float y) { return x - y * trunc(x / y); }

// Rec.601 luma, summed in this order.
template <class V3>
inline typename Lanes<V3>::F crtLuma(V3 c) {
    return (0.299f * c.x + 0.587f * c.y) + 0.114f * c.z;
}

// The scale of lengths given in pixels of a 1080-line frame.
inline float crtPxScale(int height) { return float(height) / 1080.0f; }

// floor(v) as a 32-bit int, for pixel addressing and hash keys. Values
// outside the int range and NaN give the most negative int, as the x86
// conversion does, but without undefined behaviour.
inline int crtFloorToInt(float v) {
    float f = floor(v);
    return (f >= -2147483648.0f && f < 2147483648.0f) ? int(f) : (-2147483647 - 1);
}

// A sample position along one axis of an image of `size` pixels, held in
// [-1, size] (NaN to -1) so that every finite position reads the nearest edge
// and the conversion to an integer cannot overflow.
inline float crtClampSampleAxis(float v, int size) {
    float hi = float(size);
    return !(v >= -1.0f) ? -1.0f : (v > hi ? hi : v);
}

// The pixel at (x, y), inside the w-wide image.
inline float4 loadPx(CRT_DEVICE const float* img, int x, int y, int w) {
    PxIndex i = (PxIndex(y) * PxIndex(w) + PxIndex(x)) * 4;
    return float4(img[i], img[i + 1], img[i + 2], img[i + 3]);
}

// The pixel at (x, y) clamped to the image (clamp to edge).
template <class I>
CRT_HOT_INLINE typename Lanes<I>::F4 readPx(CRT_DEVICE const float* img, I x, I y, int w, int h) {
    x = crtClampI(x, 0, w - 1);
    y = crtClampI(y, 0, h - 1);
    return loadPx(img, x, y, w);
}

// The pixels (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1), each read
// clamped: the footprint of a bilinear sample and of a 2 x 2 box. The CPU's
// batches overload it to load the rows their lanes share once.
template <class I>
struct PxQuadOf {
    typename Lanes<I>::F4 a, b, c, d;
};

template <class I>
CRT_HOT_INLINE PxQuadOf<I> readPxQuad(CRT_DEVICE const float* img, I x, I y, int w, int h) {
    PxQuadOf<I> q;
    q.a = readPx(img, x, y, w, h);
    q.b = readPx(img, x + 1, y, w, h);
    q.c = readPx(img, x, y + 1, w, h);
    q.d = readPx(img, x + 1, y + 1, w, h);
    return q;
}

// Bilinear sample at a position in pixel units, pixel (i, j) centred at
// (i + 0.5, j + 0.5). Positions beyond an edge give the nearest edge pixels;
// non-finite positions give an edge pixel too.
template <class V2>
CRT_HOT_INLINE typename Lanes<V2>::F4 sampleBilinear(CRT_DEVICE const float* img, V2 pos, int w,
                                                     int h) {
    typedef typename Lanes<V2>::F F;
    typedef typename Lanes<V2>::I I;
    F fx = crtClampSampleAxis(pos.x - 0.5f, w);
    F fy = crtClampSampleAxis(pos.y - 0.5f, h);
    I x0 = crtIntOf(floor(fx));
    I y0 = crtIntOf(floor(fy));
    F tx = fx - crtFloatOf(x0);
    F ty = fy - crtFloatOf(y0);
    PxQuadOf<I> q = readPxQuad(img, x0, y0, w, h);
    return crtMix(crtMix(q.a, q.b, tx), crtMix(q.c, q.d, tx), ty);
}

// Stores the pixel without clamping; callers write only inside the image.
inline void writePx(CRT_DEVICE float* img, int x, int y, int w, float4 c) {
    PxIndex i = (PxIndex(y) * PxIndex(w) + PxIndex(x)) * 4;
    img[i] = c.x;
    img[i + 1] = c.y;
    img[i + 2] = c.z;
    img[i + 3] = c.w;
}

// The lowbias32 integer hash; every product wraps modulo 2^32.
// The steps on an unsigned lane type; hashU and hash01 below take uint (an
// int argument converts), the CPU's batches forward their lanes here too.
template <class U>
inline U crtHashSteps(U x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// hashU scaled by 2^-32, in [0, 1]: the largest hashes round to 2^32 and
// give exactly 1.0, so a test hash01 < 1 can be false.
template <class U>
inline typename Lanes<U>::F crtHash01Of(U x) {
    return crtFloatOfU(crtHashSteps(x)) * (1.0f / 4294967296.0f);
}
inline uint hashU(uint x) { return crtHashSteps(x); }
inline float hash01(uint x) { return crtHash01Of(x); }

// Coverage at distance d from the centre line of a band of half-width hw,
// anti-aliased over aa (> 0) on either side: 1 up to max(hw - aa, 0), 0 from
// hw + aa.
template <class F>
inline F bandCoverage(F d, float hw, float aa) {
    return crtSmoothstep(hw + aa, crtMax(hw - aa, 0.0f), d);
}

// Distance between t and c on a circle of circumference 1, in [0, 0.5] for
// t and c in [0, 1].
template <class F>
inline F wrapDist(F t, float c) {
    F d = abs(t - c);
    return crtMin(d, 1.0f - d);
}

// The output stage: clamp at 0 (NaN to 0), then blend towards v / (1 + v)
// by tonemap.
template <class V3>
inline V3 finalizeColor(V3 c, CRT_CONSTANT const CRTParams& p) {
    V3 v = V3(fmax(c.x, 0.0f), fmax(c.y, 0.0f), fmax(c.z, 0.0f));
    return crtMix(v, v / (1.0f + v), p.tonemap);
}

// Hue rotation by angle (radians). Each entry is (constant + U term) + W
// term; the matrix is not the identity at angle 0 (last row -0.001, -0.001, 1).
inline float3 hueRotate(float3 c, float angle) {
    float U = cos(angle);
    float W = sin(angle);
    float m0 = (0.299f + 0.701f * U) + 0.168f * W;
    float m1 = (0.587f - 0.587f * U) + 0.330f * W;
    float m2 = (0.114f - 0.114f * U) - 0.497f * W;
    float m3 = (0.299f - 0.299f * U) - 0.328f * W;
    float m4 = (0.587f + 0.413f * U) + 0.035f * W;
    float m5 = (0.114f - 0.114f * U) + 0.292f * W;
    float m6 = (0.299f - 0.300f * U) + 1.250f * W;
    float m7 = (0.587f - 0.588f * U) - 1.050f * W;
    float m8 = (0.114f + 0.886f * U) - 0.203f * W;
    return float3(m0 * c.x + m1 * c.y + m2 * c.z,
                  m3 * c.x + m4 * c.y + m5 * c.z,
                  m6 * c.x + m7 * c.y + m8 * c.z);
}

CRT_MATHS_END
