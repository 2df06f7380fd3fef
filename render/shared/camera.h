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
inline float crtLength(float3 v) { return sqrt((v.x * v.x + v.y * v.y) + v.z * v.z); }

// v times 1 / |v| when |v| > 1e-8; otherwise, NaN length included, the zero
// vector, so a degenerate axis drops out and a degenerate ray misses.
inline float3 crtNormalize(float3 v) {
    float len = crtLength(v);
    return len > 1e-8f ? v * (1.0f / len) : float3(0.0f);
}

// A card coordinate outside 0..1 under the edge modes that repeat the card:
// 3 wraps (tiles), 4 mirrors, any other mode clamps (stretches the edge).
inline float edgeRemap(float u, int edgeMode) {
    if (edgeMode == 3) return crtFract(u);
    if (edgeMode == 4) {
        float m = crtFmod(abs(u), 2.0f);
        return m > 1.0f ? 2.0f - m : m;
    }
    return crtClamp(u, 0.0f, 1.0f);
}

// The colour of level l at card coordinates uv, addressed in that level's
// pixels and clamped to it.
CRT_HOT_INLINE float3 sampleMip(CRT_THREAD const MipPyramid& mips, int l, float2 uv) {
    int w = mips.width[l];
    int h = mips.height[l];
    float4 s = sampleBilinear(mips.level[l], float2(uv.x * float(w), uv.y * float(h)), w, h);
    return float3(s.x, s.y, s.z);
}

// Level of detail log2(max(v, 1)) held in 0..5 (NaN reads as 1): the lower
// level, the upper level and the blend between them, always inside the
// pyramid.
struct MipBlend {
    int lo;
    int hi;
    float t;
};

inline MipBlend mipBlendFor(float v) {
    float lod = crtClamp(log2(fmax(v, 1.0f)), 0.0f, 5.0f);
    MipBlend b;
    b.lo = crtClampI(crtFloorToInt(lod), 0, 5);
    b.hi = crtMinI(b.lo + 1, 5);
    b.t = lod - float(b.lo);
    return b;
}

inline float3 sampleMipBlend(CRT_THREAD const MipPyramid& mips, MipBlend b, float2 uv) {
    return crtMix(sampleMip(mips, b.lo, uv), sampleMip(mips, b.hi, uv), b.t);
}

// The screen blurred by radius pixels: a radius up to 1 reads L0, 2 L1, 4 L2
// and so on to L5 from 32; neighbouring levels blend by the fraction of
// log2(radius).
inline float3 sampleMipLod(CRT_THREAD const MipPyramid& mips, float2 uv, float radius) {
    return sampleMipBlend(mips, mipBlendFor(radius), uv);
}

// Ten taps along a line through uv (blurType 2 directional, 3 zoom, 4 spin),
// blurAmount pixels of a 1080-line frame long, each tap clamped to the card.
inline float3 streakBlur(CRT_CONSTANT const CRTParams& p, float2 uv, float aspect,
                         float pxScale, CRT_THREAD const MipPyramid& mips) {
    float amtPx = p.blurAmount * pxScale;
    MipBlend b = mipBlendFor(amtPx / 10.0f);
    float2 d = float2((uv.x - p.blurCx) * aspect, uv.y - p.blurCy);
    float h0 = float(mips.height[0]);
    float3 acc = float3(0.0f);
    for (int k = 0; k < 10; ++k) {
        float s = float(k) / 9.0f - 0.5f;
        float g = s * amtPx / h0;
        float2 duv = p.blurType == 2   ? float2(p.blurAngCos / aspect, p.blurAngSin) * g
                     : p.blurType == 3 ? float2(d.x / aspect, d.y) * g
                                       : float2(-d.y / aspect, d.x) * g;
        float2 su = float2(crtClamp(uv.x + duv.x, 0.0f, 1.0f), crtClamp(uv.y + duv.y, 0.0f, 1.0f));
        acc += sampleMipBlend(mips, b, su);
    }
    return acc / 10.0f;
}

// Blur radius in pixels at card coordinates uv, hit at distance distP from
// the camera: depth of field around the focus point with autoFocus, else the
// blur style (1 Gaussian, 5 radial soft, otherwise the radial blur field).
inline float blurRadius(CRT_CONSTANT const CRTParams& p, float2 uv, float distP,
                        float focusDepth, float aspect, float pxScale) {
    if (p.autoFocus != 0) {
        float coc = abs(distP - focusDepth) / fmax(focusDepth, 0.001f);
        return (p.focusRange * 60.0f * coc + p.defocus * 12.0f) * pxScale;
    }
    if (p.blurType == 1) return (p.defocus * 12.0f + p.blurAmount) * pxScale;
    float2 d = float2((uv.x - p.blurCx) * aspect, uv.y - p.blurCy);
    if (p.blurType == 5) {
        float fr = sqrt(d.x * d.x + d.y * d.y);
        float ramp = crtSmoothstep(0.0f, fmax(p.blurFalloff, 0.01f), fr);
        return (p.defocus * 12.0f + p.blurAmount * ramp) * pxScale;
    }
    float dz = abs(distP - p.focalDist) / fmax(p.focalDist, 0.001f);
    float rx = p.blurCos * d.x + p.blurSin * d.y;
    float ry = (-p.blurSin * d.x + p.blurCos * d.y) * p.blurAspect;
    float fr = sqrt(rx * rx + ry * ry);
    float f = crtClamp((fr - p.blurWidth) / fmax(p.blurFalloff, 0.001f), 0.0f, 1.0f);
    f = f * f * (3.0f - 2.0f * f);
    float fieldPx = crtMix(p.blurInner, p.blurOuter, f);
    return (p.defocus * 12.0f + p.depthBlur * 40.0f * dz + fieldPx) * pxScale;
}

// One camera ray through the screen position (ndcX, ndcY) onto the card:
// the blurred colour where it hits and the card's coverage there. A miss
// (ray parallel to or away from the plane, plane behind the camera, outside
// the card with edge modes 0 and 1) leaves black and coverage 0.
inline void castCard(CRT_CONSTANT const CRTParams& p, float ndcX, float ndcY, float aspect,
                     float pxScale, float3 camPos, float3 camR, float3 camU, float3 camF,
                     float tanHF, float focusDepth, CRT_THREAD const MipPyramid& mips,
                     CRT_THREAD float3& outRgb, CRT_THREAD float& outCov) {
    outRgb = float3(0.0f);
    outCov = 0.0f;
    float a = ndcX * tanHF;
    float b = ndcY * tanHF;
    float3 dir = crtNormalize((camF + a * camR) + b * camU);
    if (dir.z >= -1e-6f) return;
    float t = -camPos.z / dir.z;
    if (t <= 0.0f) return;

    float3 hit = camPos + t * dir;
    float u = (hit.x / aspect) * 0.5f + 0.5f;
    float v = hit.y * 0.5f + 0.5f;
    float cov = 1.0f;
    if (p.edgeMode < 2) {
        float es = fmax(p.edgeSoft, 0.0015f);
        cov = ((crtSmoothstep(0.0f, es, u) * (1.0f - crtSmoothstep(1.0f - es, 1.0f, u))) *
               crtSmoothstep(0.0f, es, v)) *
              (1.0f - crtSmoothstep(1.0f - es, 1.0f, v));
        u = crtClamp(u, 0.0f, 1.0f);
        v = crtClamp(v, 0.0f, 1.0f);
        if (cov <= 0.0f) return;
    } else {
        u = edgeRemap(u, p.edgeMode);
        v = edgeRemap(v, p.edgeMode);
    }
    float distP = crtLength(hit - camPos);
    float2 uv = float2(u, v);

    bool streak = p.autoFocus == 0 && (p.blurType == 2 || p.blurType == 3 || p.blurType == 4);
    outRgb = streak ? streakBlur(p, uv, aspect, pxScale, mips)
                    : sampleMipLod(mips, uv, blurRadius(p, uv, distP, focusDepth, aspect, pxScale));
    outCov = cov;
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
inline float4 cameraPass(CRT_CONSTANT const CRTParams& p, CRT_THREAD const CameraRig& rig,
                         CRT_DEVICE const float* src, CRT_THREAD const MipPyramid& mips, int x,
                         int y) {
    float4 orig = readPx(src, x, y, p.width, p.height);
    float3 ssAccRgb = float3(0.0f);
    float ssAccCov = 0.0f;
    for (int sy = 0; sy < rig.ss; ++sy) {
        for (int sx = 0; sx < rig.ss; ++sx) {
            float subX = float(x) + (float(sx) + 0.5f) * rig.inv;
            float subY = float(y) + (float(sy) + 0.5f) * rig.inv;
            float ndcX = ((subX / rig.width) * 2.0f - 1.0f) * rig.aspect;
            float ndcY = (subY / rig.height) * 2.0f - 1.0f;
            float3 sRgb;
            float sCov;
            if (rig.samples <= 1) {
                castCard(p, ndcX, ndcY, rig.aspect, rig.pxScale, rig.posA, rig.rightA, rig.upA,
                         rig.fwdA, p.tanHalfFov, p.focusDepth, mips, sRgb, sCov);
            } else {
                float3 accRgb = float3(0.0f);
                float accCov = 0.0f;
                for (int s = 0; s < rig.samples; ++s) {
                    float w = float(s) / float(rig.samples - 1);
                    float3 c;
                    float k;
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
                sRgb = accCov > 1e-5f ? accRgb / accCov : float3(0.0f);
            }
            ssAccRgb += sRgb * sCov;
            ssAccCov += sCov;
        }
    }
    float cov = ssAccCov / (float(rig.ss) * float(rig.ss));  // exact, and no int overflow
    float3 rgb = ssAccCov > 1e-5f ? ssAccRgb / ssAccCov : float3(0.0f);

    float3 card = finalizeColor(rgb, p);
    float3 comp = card;
    float compA = 1.0f;
    if (p.edgeMode == 0) {
        comp = card * cov;
        compA = cov;
    } else if (p.edgeMode == 1) {
        comp = crtMix(float3(p.bgR, p.bgG, p.bgB), card, cov);
    }
    float3 outRgb = crtMix(float3(orig.x, orig.y, orig.z), comp, p.mixAmt);
    float outA = crtMix(orig.w, compA, p.mixAmt);
    applyPost(outRgb, outA, p, uint(x), uint(y), p.width, p.height);
    return float4(outRgb, outA);
}

CRT_MATHS_END
