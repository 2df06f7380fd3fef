// The camera pass: the screen image as a flat card in the plane z = 0
// (x from -aspect to aspect, y from -1 to 1), filmed by a virtual camera.
// Rays are cast per sub-pixel and motion-blur sample, blurred by reading a
// mip pyramid of the screen image, composited by edge mode and finished.
// cameraPass is the body of the "CameraPass" kernel; the CPU renderer loops
// over the same helper.
#pragma once

#include "blurRecords.h"
#include "post.h"
#include "primitives.h"

CRT_MATHS_BEGIN

// The six camera mip levels L0 (the screen image) to L5, with their sizes.
struct MipPyramid {
    CRT_DEVICE const float* level[6];
    int width[6];
    int height[6];
};

inline MipPyramid mipPyramid(CRT_DEVICE const float* l0, CRT_DEVICE const float* l1,
                             CRT_DEVICE const float* l2, CRT_DEVICE const float* l3,
                             CRT_DEVICE const float* l4, CRT_DEVICE const float* l5,
                             CRT_CONSTANT const MipSizes& ms) {
    MipPyramid m = {{l0, l1, l2, l3, l4, l5},
                    {ms.w0, ms.w1, ms.w2, ms.w3, ms.w4, ms.w5},
                    {ms.h0, ms.h1, ms.h2, ms.h3, ms.h4, ms.h5}};
    return m;
}

inline float3 vec3From(CRT_CONSTANT const float* v) { return float3(v[0], v[1], v[2]); }

// sqrt((x * x + y * y) + z * z).
template <class V3>
inline typename Lanes<V3>::F crtLength(V3 v) { return sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }

// v times 1 / |v| when |v| > 1e-8; otherwise, NaN length included, the zero
// vector, so a degenerate axis drops out and a degenerate ray misses.
template <class V3>
inline V3 crtNormalize(V3 v) {
    typename Lanes<V3>::F len = crtLength(v);
    return crtSelect(len > 1e-8f, v * (1.0f / len), V3(0.0f));
}

// A card coordinate outside 0..1 under the edge modes that repeat the card:
// 3 wraps (tiles), 4 mirrors, any other mode clamps (stretches the edge).
template <class F>
inline F edgeRemap(F u, int edgeMode) {
    if (edgeMode == 3) return crtFract(u);
    if (edgeMode == 4) {
        F m = crtFmod(abs(u), 2.0f);
        return crtSelect(m > 1.0f, 2.0f - m, m);
    }
    return crtClamp(u, 0.0f, 1.0f);
}

// The colour of level l at card coordinates uv, addressed in that level's
// pixels and clamped to it.
template <class V2>
CRT_HOT_INLINE typename Lanes<V2>::F3 sampleMip(CRT_THREAD const MipPyramid& mips, int l, V2 uv) {
    typedef typename Lanes<V2>::F3 F3;
    typedef typename Lanes<V2>::F4 F4;
    int w = mips.width[l];
    int h = mips.height[l];
    F4 s = sampleBilinear(mips.level[l], V2(uv.x * float(w), uv.y * float(h)), w, h);
    return F3(s.x, s.y, s.z);
}

// The level l (held in 0..5) of every lane; for one pixel, sampleMip. The
// CPU's batches overload it for levels that differ between lanes.
template <class V2>
CRT_HOT_INLINE typename Lanes<V2>::F3 sampleMipAt(CRT_THREAD const MipPyramid& mips, int l, V2 uv) {
    return sampleMip(mips, l, uv);
}

// Level of detail log2(max(v, 1)) held in 0..5 (NaN reads as 1): the lower
// level, the upper level and the blend between them, always inside the
// pyramid.
template <class F>
struct MipBlendOf {
    typename Lanes<F>::I lo;
    typename Lanes<F>::I hi;
    F t;
};
typedef MipBlendOf<float> MipBlend;

template <class F>
inline MipBlendOf<F> mipBlendFor(F v) {
    F lod = crtClamp(log2(fmax(v, 1.0f)), 0.0f, 5.0f);
    MipBlendOf<F> b;
    b.lo = crtClampI(crtFloorToInt(lod), 0, 5);
    b.hi = crtMinI(b.lo + 1, 5);
    b.t = lod - crtFloatOf(b.lo);
    return b;
}

template <class B, class V2>
inline typename Lanes<V2>::F3 sampleMipBlend(CRT_THREAD const MipPyramid& mips, B b, V2 uv) {
    return crtMix(sampleMipAt(mips, b.lo, uv), sampleMipAt(mips, b.hi, uv), b.t);
}

// The screen blurred by radius pixels: a radius up to 1 reads L0, 2 L1, 4 L2
// and so on to L5 from 32; neighbouring levels blend by the fraction of
// log2(radius).
template <class V2, class F>
inline typename Lanes<V2>::F3 sampleMipLod(CRT_THREAD const MipPyramid& mips, V2 uv, F radius) {
    return sampleMipBlend(mips, mipBlendFor(radius), uv);
}

// Ten taps along a line through uv (blurType 2 directional, 3 zoom, 4 spin),
// blurAmount pixels of a 1080-line frame long, each tap clamped to the card.
template <class V2>
inline typename Lanes<V2>::F3 streakBlur(CRT_CONSTANT const CRTParams& p, V2 uv, float aspect,
                                         float pxScale, CRT_THREAD const MipPyramid& mips) {
    typedef typename Lanes<V2>::F F;
    typedef typename Lanes<V2>::F3 F3;
    float amtPx = p.blurAmount * pxScale;
    MipBlend b = mipBlendFor(amtPx / 10.0f);
    V2 d = V2((uv.x - p.blurCx) * aspect, uv.y - p.blurCy);
    float h0 = float(mips.height[0]);
    F3 acc = F3(0.0f);
    for (int k = 0; k < 10; ++k) {
        float s = float(k) / 9.0f - 0.5f;
        float g = s * amtPx / h0;
        V2 duv = p.blurType == 2   ? V2(F(p.blurAngCos / aspect * g), F(p.blurAngSin * g))
                 : p.blurType == 3 ? V2(d.x / aspect * g, d.y * g)
                                   : V2(-d.y / aspect * g, d.x * g);
        V2 su = V2(crtClamp(uv.x + duv.x, 0.0f, 1.0f), crtClamp(uv.y + duv.y, 0.0f, 1.0f));
        acc += sampleMipBlend(mips, b, su);
    }
    return acc / 10.0f;
}

// Blur radius in pixels at card coordinates uv, hit at distance distP from
// the camera: depth of field around the focus point with autoFocus, else the
// blur style (1 Gaussian, 5 radial soft, otherwise the radial blur field).
template <class V2>
inline typename Lanes<V2>::F blurRadius(CRT_CONSTANT const CRTParams& p, V2 uv,
                                        typename Lanes<V2>::F distP, float focusDepth,
                                        float aspect, float pxScale) {
    typedef typename Lanes<V2>::F F;
    if (p.autoFocus != 0) {
        F coc = abs(distP - focusDepth) / fmax(focusDepth, 0.001f);
        return (p.focusRange * 60.0f * coc + p.defocus * 12.0f) * pxScale;
    }
    if (p.blurType == 1) return F((p.defocus * 12.0f + p.blurAmount) * pxScale);
    V2 d = V2((uv.x - p.blurCx) * aspect, uv.y - p.blurCy);
    if (p.blurType == 5) {
        F fr = sqrt(d.x * d.x + d.y * d.y);
        F ramp = crtSmoothstep(0.0f, fmax(p.blurFalloff, 0.01f), fr);
        return (p.defocus * 12.0f + p.blurAmount * ramp) * pxScale;
    }
    F dz = abs(distP - p.focalDist) / fmax(p.focalDist, 0.001f);
    F rx = p.blurCos * d.x + p.blurSin * d.y;
    F ry = (-p.blurSin * d.x + p.blurCos * d.y) * p.blurAspect;
    F fr = sqrt(rx * rx + ry * ry);
    F f = crtClamp((fr - p.blurWidth) / fmax(p.blurFalloff, 0.001f), 0.0f, 1.0f);
    f = f * f * (3.0f - 2.0f * f);
    F fieldPx = crtMix(F(p.blurInner), F(p.blurOuter), f);
    return (p.defocus * 12.0f + p.depthBlur * 40.0f * dz + fieldPx) * pxScale;
}

// One camera ray through the screen position (ndcX, ndcY) onto the card:
// the blurred colour where it hits and the card's coverage there. A miss
// (ray parallel to or away from the plane, plane behind the camera, outside
// the card with edge modes 0 and 1) leaves black and coverage 0. The ray
// goes on only while some lane hits.
template <class F>
inline void castCard(CRT_CONSTANT const CRTParams& p, F ndcX, F ndcY, float aspect,
                     float pxScale, float3 camPos, float3 camR, float3 camU, float3 camF,
                     float tanHF, float focusDepth, CRT_THREAD const MipPyramid& mips,
                     CRT_THREAD typename Lanes<F>::F3& outRgb, CRT_THREAD F& outCov) {
    typedef typename Lanes<F>::F2 F2;
    typedef typename Lanes<F>::F3 F3;
    outRgb = F3(0.0f);
    outCov = F(0.0f);
    F a = ndcX * tanHF;
    F b = ndcY * tanHF;
    F3 dir = crtNormalize((F3(camF) + a * F3(camR)) + b * F3(camU));
    typename Lanes<F>::B miss = dir.z >= -1e-6f;
    if (crtAll(miss)) return;
    F t = -camPos.z / dir.z;
    miss = miss || t <= 0.0f;
    if (crtAll(miss)) return;

    F3 hit = F3(camPos) + t * dir;
    F u = (hit.x / aspect) * 0.5f + 0.5f;
    F v = hit.y * 0.5f + 0.5f;
    F cov = F(1.0f);
    if (p.edgeMode < 2) {
        float es = fmax(p.edgeSoft, 0.0015f);
        cov = ((crtSmoothstep(0.0f, es, u) * (1.0f - crtSmoothstep(1.0f - es, 1.0f, u))) *
               crtSmoothstep(0.0f, es, v)) *
              (1.0f - crtSmoothstep(1.0f - es, 1.0f, v));
        u = crtClamp(u, 0.0f, 1.0f);
        v = crtClamp(v, 0.0f, 1.0f);
        miss = miss || cov <= 0.0f;
        if (crtAll(miss)) return;
    } else {
        u = edgeRemap(u, p.edgeMode);
        v = edgeRemap(v, p.edgeMode);
    }
    F distP = crtLength(hit - F3(camPos));
    F2 uv = F2(u, v);

    bool streak = p.autoFocus == 0 && (p.blurType == 2 || p.blurType == 3 || p.blurType == 4);
    F3 rgb = streak ? streakBlur(p, uv, aspect, pxScale, mips)
                    : sampleMipLod(mips, uv, blurRadius(p, uv, distP, focusDepth, aspect, pxScale));
    outRgb = crtSelect(miss, F3(0.0f), rgb);
    outCov = crtSelect(miss, F(0.0f), cov);
}

// What the camera pass needs of the record for every pixel alike: the frame
// geometry, the ray counts and the two camera states.
struct CameraRig {
    float width, height, aspect, pxScale;
    int ss, samples;
    float inv;  // 1 / ss: the sub-ray spacing
    float3 posA, rightA, upA, fwdA;
    float3 posB, rightB, upB, fwdB;
};

inline CameraRig cameraRig(CRT_CONSTANT const CRTParams& p) {
    CameraRig r;
    r.width = float(p.width);
    r.height = float(p.height);
    r.aspect = r.width / r.height;
    r.pxScale = crtPxScale(p.height);
    r.ss = crtMaxI(p.ssaa, 1);
    r.samples = crtMaxI(p.mbSamples, 1);
    r.inv = 1.0f / float(r.ss);
    r.posA = vec3From(p.camPos);
    r.rightA = vec3From(p.camRight);
    r.upA = vec3From(p.camUp);
    r.fwdA = vec3From(p.camFwd);
    r.posB = vec3From(p.camPosB);
    r.rightB = vec3From(p.camRightB);
    r.upB = vec3From(p.camUpB);
    r.fwdB = vec3From(p.camFwdB);
    return r;
}

// Output pixel (x, y) of the camera pass, finished: ssaa x ssaa sub-rays,
// each blending mbSamples camera states from the render time (A) to the
// shutter end (B); colour averaged with coverage weights, then the output
// stage, the edge mode's fill, the final mix of colour and alpha with the
// source pixel and the post stage. rig is cameraRig(p).
template <class I>
inline typename Lanes<I>::F4 cameraPass(CRT_CONSTANT const CRTParams& p,
                                        CRT_THREAD const CameraRig& rig,
                                        CRT_DEVICE const float* src,
                                        CRT_THREAD const MipPyramid& mips, I x, I y) {
    typedef typename Lanes<I>::F F;
    typedef typename Lanes<I>::F3 F3;
    typedef typename Lanes<I>::F4 F4;
    F4 orig = readPx(src, x, y, p.width, p.height);
    F3 ssAccRgb = F3(0.0f);
    F ssAccCov = F(0.0f);
    for (int sy = 0; sy < rig.ss; ++sy) {
        for (int sx = 0; sx < rig.ss; ++sx) {
            F subX = crtFloatOf(x) + (float(sx) + 0.5f) * rig.inv;
            F subY = crtFloatOf(y) + (float(sy) + 0.5f) * rig.inv;
            F ndcX = ((subX / rig.width) * 2.0f - 1.0f) * rig.aspect;
            F ndcY = (subY / rig.height) * 2.0f - 1.0f;
            F3 sRgb;
            F sCov;
            if (rig.samples <= 1) {
                castCard(p, ndcX, ndcY, rig.aspect, rig.pxScale, rig.posA, rig.rightA, rig.upA,
                         rig.fwdA, p.tanHalfFov, p.focusDepth, mips, sRgb, sCov);
            } else {
                F3 accRgb = F3(0.0f);
                F accCov = F(0.0f);
                for (int s = 0; s < rig.samples; ++s) {
                    float w = float(s) / float(rig.samples - 1);
                    F3 c;
                    F k;
                    castCard(p, ndcX, ndcY, rig.aspect, rig.pxScale, crtMix(rig.posA, rig.posB, w),
                             crtNormalize(crtMix(rig.rightA, rig.rightB, w)),
                             crtNormalize(crtMix(rig.upA, rig.upB, w)),
                             crtNormalize(crtMix(rig.fwdA, rig.fwdB, w)),
                             crtMix(p.tanHalfFov, p.tanHalfFovB, w),
                             crtMix(p.focusDepth, p.focusDepthB, w), mips, c, k);
                    accRgb += c * k;
                    accCov += k;
                }
                sCov = accCov / float(rig.samples);
                sRgb = crtSelect(accCov > 1e-5f, accRgb / accCov, F3(0.0f));
            }
            ssAccRgb += sRgb * sCov;
            ssAccCov += sCov;
        }
    }
    F cov = ssAccCov / (float(rig.ss) * float(rig.ss));  // exact, and no int overflow
    F3 rgb = crtSelect(ssAccCov > 1e-5f, ssAccRgb / ssAccCov, F3(0.0f));

    F3 card = finalizeColor(rgb, p);
    F3 comp = card;
    F compA = F(1.0f);
    if (p.edgeMode == 0) {
        comp = card * cov;
        compA = cov;
    } else if (p.edgeMode == 1) {
        comp = crtMix(F3(float3(p.bgR, p.bgG, p.bgB)), card, cov);
    }
    F3 outRgb = crtMix(F3(orig.x, orig.y, orig.z), comp, p.mixAmt);
    F outA = crtMix(orig.w, compA, p.mixAmt);
    applyPost(outRgb, outA, p, crtUintOf(x), crtUintOf(y), p.width, p.height);
    return F4(outRgb, outA);
}

CRT_MATHS_END
