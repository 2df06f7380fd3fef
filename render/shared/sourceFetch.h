// Where and how the main pass reads the source: the bulge warp, the
// horizontal signal defects (frame jitter, line tear) and the source fetch
// with bulge motion blur, chromatic aberration, pixelate, smear and ghost.
// Every read is a clamped bilinear sample, so no position, however far off
// or non-finite, can read outside the image.
#pragma once

#include "primitives.h"

CRT_MATHS_BEGIN

// The squared aspect-corrected distance from the bulge centre to the
// farthest corner of the frame: the radius that the warp keeps in place.
inline float bulgeRmax2(float2 ctr, float aspect) {
    float dxm = crtMax(ctr.x, 1.0f - ctr.x) * aspect;
    float dym = crtMax(ctr.y, 1.0f - ctr.y);
    return dxm * dxm + dym * dym;
}

template <class F>
struct BulgeWarpOf {
    typename Lanes<F>::F2 pos;  // warped position, 0..1 of the frame
    F r2;                       // squared aspect-corrected radius of uv about the centre
};
typedef BulgeWarpOf<float> BulgeWarp;

// The bulge warp of uv about ctr, with den = 1 + k * bulgeRmax2(ctr). A
// positive k draws samples towards the centre (the middle is enlarged); a
// zero den makes the position non-finite, which fails every inside test.
template <class V2>
inline BulgeWarpOf<typename Lanes<V2>::F> bulgeWarp(V2 uv, float2 ctr, float aspect, float k,
                                                  float den) {
    typedef typename Lanes<V2>::F F;
    V2 cc = uv - V2(ctr);
    cc.x = cc.x * aspect;
    F r2 = cc.x * cc.x + cc.y * cc.y;
    F f = (1.0f + k * r2) / den;
    BulgeWarpOf<F> w;
    w.pos = V2(ctr) + V2(cc.x * f / aspect, cc.y * f);
    w.r2 = r2;
    return w;
}

// The frame jitter, in 0..1 of the frame width: one value per frame and
// seed, shifting the whole picture.
inline float frameJitter(CRT_CONSTANT const CRTParams& p, float resX) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    return (hash01(frame * 7919u + seed * 101u + 1u) - 0.5f) * 2.0f * p.jitterAmt / resX;
}

// The tear of row iy, in 0..1 of the frame width; 0 on a row that does not
// tear. It is in output pixels of this frame, deliberately not scaled by
// pxScale.
inline float lineTear(CRT_CONSTANT const CRTParams& p, float resX, uint iy) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    float tearOff = 0.0f;
    float tearRnd = hash01(iy * 373u + frame * 9277u + seed * 101u + 7u);
    if (tearRnd < p.lineTear * 0.25f)
        tearOff = (hash01(iy * 523u + frame * 4271u + seed) - 0.5f) * p.lineTear * 80.0f / resX;
    return tearOff;
}

// Everything the source fetch needs that is fixed for the whole frame.
struct SourceFetch {
    float2 res;         // frame size in pixels
    float aspect;
    float k;            // bulge strength of the warp
    float2 ctr;         // bulge centre at the render time
    float2 ctrB;        // bulge centre at the shutter end
    float rmax2;        // bulgeRmax2 about ctr
    float warpDen;      // 1 + k * rmax2
    float jitterX;      // frameJitter
    int bulgeSamples;   // 1, or the motion-blur samples when the centre moves
    float3 caScale;     // aberration scale of red, green, blue
    bool sharedReads;   // all three channels read the same positions
    bool smearOn;
    float smearOff[6];  // tap kk + 1 lies smearOff[kk] pixels to the left
    float smearW[6];
    float smearWSum;    // 1 for the main read plus the six tap weights
    bool ghostOn;
    float ghostPx;
    float ghostW;
};

inline SourceFetch makeSourceFetch(CRT_CONSTANT const CRTParams& p) {
    SourceFetch sf;
    sf.res = float2(float(p.width), float(p.height));
    sf.aspect = sf.res.x / sf.res.y;
    sf.k = p.bulge * 2.0f;
    sf.ctr = float2(p.bulgeCx, p.bulgeCy);
    sf.ctrB = float2(p.bulgeCxB, p.bulgeCyB);
    sf.rmax2 = bulgeRmax2(sf.ctr, sf.aspect);
    sf.warpDen = 1.0f + sf.k * sf.rmax2;
    sf.jitterX = frameJitter(p, sf.res.x);

    bool moved = abs(p.bulgeCxB - p.bulgeCx) + abs(p.bulgeCyB - p.bulgeCy) > 1e-5f;
    sf.bulgeSamples = (p.bulgeMbSamples > 1 && moved) ? p.bulgeMbSamples : 1;

    sf.caScale = 1.0f + p.aberration * 0.012f * float3(-1.0f, 0.0f, 1.0f);
    // With every scale exactly 1 the three channels' positions are the same
    // bits, so one four-channel read serves all three.
    sf.sharedReads = sf.caScale.x == 1.0f && sf.caScale.y == 1.0f && sf.caScale.z == 1.0f;

    float pxScale = crtPxScale(p.height);
    float smearPx = p.smear * 40.0f * pxScale;
    sf.smearOn = p.smear > 0.001f;
    sf.smearWSum = 1.0f;
    for (int kk = 1; kk <= 6; ++kk) {
        sf.smearOff[kk - 1] = 0.0f;
        sf.smearW[kk - 1] = 0.0f;
        if (sf.smearOn) {
            float wgt = exp(-float(kk) * 0.6f);
            sf.smearOff[kk - 1] = float(kk) / 6.0f * smearPx;
            sf.smearW[kk - 1] = wgt;
            sf.smearWSum += wgt;
        }
    }
    sf.ghostOn = p.ghosting > 0.001f;
    sf.ghostPx = 14.0f * pxScale;
    sf.ghostW = p.ghosting * 0.5f;
    return sf;
}

// The read position, in output pixels, of the channel scaled by caScale
// about the frame centre, pulled towards its pitch cell's centre.
template <class V2>
inline V2 channelReadPos(CRT_CONSTANT const CRTParams& p, CRT_THREAD const SourceFetch& sf,
                         V2 suvm, float caScale) {
    typedef typename Lanes<V2>::F F;
    V2 cuv = 0.5f + (suvm - 0.5f) * caScale;
    V2 spx = cuv * V2(sf.res);
    F cellX = (floor(spx.x / p.pitch) + 0.5f) * p.pitch;
    F cellY = (floor(spx.y / p.pitch) + 0.5f) * p.pitch;
    return V2(crtMix(spx.x, cellX, p.pixelate), crtMix(spx.y, cellY, p.pixelate));
}

// The main read at spx with its smear taps and ghost echo, all four channels
// (each channel is computed on its own, so a caller may keep any one).
template <class V2>
CRT_HOT_INLINE typename Lanes<V2>::F4 readWithTrails(CRT_CONSTANT const CRTParams& p,
                                                     CRT_DEVICE const float* src,
                                                     CRT_THREAD const SourceFetch& sf, V2 spx) {
    typedef typename Lanes<V2>::F4 F4;
    F4 val = sampleBilinear(src, spx, p.width, p.height);
    if (sf.smearOn) {
        F4 acc = val;
        for (int kk = 0; kk < 6; ++kk)
            acc += sampleBilinear(src, V2(spx.x - sf.smearOff[kk], spx.y), p.width, p.height)
                   * sf.smearW[kk];
        val = acc / sf.smearWSum;
    }
    if (sf.ghostOn)
        val += sf.ghostW * sampleBilinear(src, V2(spx.x + sf.ghostPx, spx.y), p.width, p.height);
    return val;
}

// Red, green and blue read at their own aberrated positions around suvm.
template <class V2>
inline typename Lanes<V2>::F3 fetchChannels(CRT_CONSTANT const CRTParams& p,
                                            CRT_DEVICE const float* src,
                                            CRT_THREAD const SourceFetch& sf, V2 suvm) {
    typedef typename Lanes<V2>::F F;
    typedef typename Lanes<V2>::F3 F3;
    typedef typename Lanes<V2>::F4 F4;
    if (sf.sharedReads) {
        F4 v = readWithTrails(p, src, sf, channelReadPos(p, sf, suvm, sf.caScale.y));
        return F3(v.x, v.y, v.z);
    }
    F r = readWithTrails(p, src, sf, channelReadPos(p, sf, suvm, sf.caScale.x)).x;
    F g = readWithTrails(p, src, sf, channelReadPos(p, sf, suvm, sf.caScale.y)).y;
    F b = readWithTrails(p, src, sf, channelReadPos(p, sf, suvm, sf.caScale.z)).z;
    return F3(r, g, b);
}

// The source colour of one sub-sample, before the input stage (not clamped):
// suv is the state-A warped position with the horizontal shift shiftX (the
// jitter plus the row's tear), uv the unwarped one. With bulge motion blur
// the warp is redone for each centre between the render time and the shutter
// end, shifted alike, the samples equally weighted.
template <class V2>
inline typename Lanes<V2>::F3 fetchSource(CRT_CONSTANT const CRTParams& p,
                                          CRT_DEVICE const float* src,
                                          CRT_THREAD const SourceFetch& sf, V2 uv, V2 suv,
                                          float shiftX) {
    typedef typename Lanes<V2>::F3 F3;
    int bmb = sf.bulgeSamples;
    F3 sum = F3(0.0f);
    for (int bm = 0; bm < bmb; ++bm) {
        V2 suvm = suv;
        if (bmb > 1) {
            float bt = float(bm) / float(bmb - 1);
            float2 ctr2 = float2(crtMix(sf.ctr.x, sf.ctrB.x, bt), crtMix(sf.ctr.y, sf.ctrB.y, bt));
            float den2 = 1.0f + sf.k * bulgeRmax2(ctr2, sf.aspect);
            suvm = bulgeWarp(uv, ctr2, sf.aspect, sf.k, den2).pos;
            suvm.x = suvm.x + shiftX;
        }
        sum += fetchChannels(p, src, sf, suvm);
    }
    return sum / float(bmb);
}

CRT_MATHS_END
