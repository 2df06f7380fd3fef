// The screen model: the colour of the simulated screen at one sub-sample
// position, before the output stage. One fixed chain: bulge warp, horizontal
// defects, inside test, source fetch, input stage, posterize, monochrome,
// subpixel mask, scanlines, vignette, rolling band, flicker, dropout, tint,
// bulb glints, noise, saturation.
//
// The integer pixel keys every random value, so all sub-samples of a pixel
// share them. What is fixed for the whole frame is gathered once in
// ScreenFrame, what depends on the output row in ScreenLine, what depends on
// the sub-sample row alone in ScreenRow; each value is computed exactly as
// the chain would compute it in place.
#pragma once

#include "sourceFetch.h"

CRT_MATHS_BEGIN

struct ScreenFrame {
    SourceFetch fetch;
    float structFade;    // fades mask, scanlines and glints out below a pitch of 3.5 px
    int maskKind;        // 0 stripes (also every unknown type), 1 slot mask, 2 shadow mask
    float maskStrength;
    float maskAa;
    float maskHw;
    float slotPeriod;    // slot mask: vertical period
    float dotHw;         // shadow mask: vertical half-width of a dot
    float vertAa;        // slot and shadow mask: vertical edge softness
    float compMask;      // makes up for the mask's mean transmission
    float scanI;
    float scanHw;
    float scanAa;
    float compScan;      // makes up for the scanlines' mean transmission
    float bandPos;       // rolling band centre, 0..1 of the frame height
    float flickMul;
    float3 tint;
    float glintBase;
};

// One output row: the horizontal shift of its reads and its dropout.
struct ScreenLine {
    float shiftX;        // frame jitter plus this row's tear
    float dropMul;       // 0.15 on a dead row, else 1
};

struct ScreenRow {
    float uvY;
    float scanMul;
    float rollMul;
    float glintPre;      // every glint factor that does not depend on the colour
    float dotShift;      // shadow mask: half a pitch on odd rows of dots, else 0
    float rowVcov;       // vertical mask coverage: stripes 1, shadow mask its dots
    float slotPhase;     // slot mask: py / period
};

inline ScreenFrame makeScreenFrame(CRT_CONSTANT const CRTParams& p) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    ScreenFrame scr;
    scr.fetch = makeSourceFetch(p);

    scr.structFade = crtSmoothstep(2.0f, 3.5f, p.pitch);
    scr.maskKind = (p.maskType == 1 || p.maskType == 2) ? p.maskType : 0;
    scr.maskStrength = p.maskStrength * scr.structFade;
    scr.maskAa = crtMax(p.softness / 6.0f, 0.7f / p.pitch);
    scr.maskHw = p.fillRatio / 6.0f;
    scr.slotPeriod = p.pitch * 1.5f;
    scr.dotHw = p.fillRatio * 0.4f;
    float vavg = 1.0f;
    scr.vertAa = 0.0f;
    if (scr.maskKind == 1) {
        scr.vertAa = crtMax(p.softness * 0.1f, 0.7f / scr.slotPeriod);
        vavg = 0.8f;
    } else if (scr.maskKind == 2) {
        scr.vertAa = crtMax(p.softness * 0.1f, 0.7f / p.pitch);
        vavg = p.fillRatio * 0.8f;
    }
    float avgMask = crtMix(1.0f, (p.fillRatio / 3.0f) * vavg, scr.maskStrength);
    scr.compMask = crtMix(1.0f, 1.0f / crtMax(avgMask, 0.05f), p.brightComp);

    scr.scanI = p.scanIntensity * scr.structFade;
    scr.scanHw = p.scanWidth * 0.5f;
    scr.scanAa = crtMax(p.scanSoftness * 0.3f, 0.7f / p.pitch);
    float avgScan = crtMax(1.0f - scr.scanI * p.scanWidth, 0.1f);
    scr.compScan = crtMix(1.0f, 1.0f / avgScan, p.brightComp);

    scr.bandPos = crtFract(float(p.frame) * 0.0137f + hash01(seed * 977u + 5u) * 0.5f);

    // flickerAmt 0 gives exactly 1 (flick is finite), so the sine is spared.
    scr.flickMul = 1.0f;
    if (p.flickerAmt != 0.0f) {
        float osc = sin(float(p.frame) * 2.399f + 6.2832f * hash01(seed * 331u + 11u)) * 0.5f + 0.5f;
        float flick = 0.6f * osc + 0.4f * hash01(frame * 523u + seed * 77u + 13u);
        scr.flickMul = 1.0f - p.flickerAmt * 0.35f * flick;
    }

    scr.tint = float3(p.tintR, p.tintG, p.tintB);
    scr.glintBase = p.bulbRefl * scr.structFade;
    return scr;
}

inline ScreenLine makeScreenLine(CRT_CONSTANT const CRTParams& p, CRT_THREAD const ScreenFrame& scr,
                                 uint iy) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    ScreenLine line;
    line.shiftX = scr.fetch.jitterX + lineTear(p, scr.fetch.res.x, iy);
    float dRnd = hash01(iy * 7129u + frame * 257u + seed * 913u + 3u);
    line.dropMul = dRnd < p.dropout * 0.12f ? 0.15f : 1.0f;
    return line;
}

// The luminance noise of pixel (ix, iy), added to all three channels.
template <class U>
inline typename Lanes<U>::F pixelNoise(CRT_CONSTANT const CRTParams& p, U ix, uint iy) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    typename Lanes<U>::F n =
        hash01((iy * uint(p.width) + ix) * 26699u + frame * 30493u + seed * 7757u + 17u);
    return (n - 0.5f) * p.noiseAmt * 0.35f;
}

// The mask and scanlines sit at the unwarped position: they stay fixed on
// the output while the picture bulges, jitters and tears under them.
inline ScreenRow makeScreenRow(CRT_CONSTANT const CRTParams& p, CRT_THREAD const ScreenFrame& scr,
                               float fy) {
    float py = fy;
    ScreenRow row;
    row.uvY = fy / scr.fetch.res.y;

    float rowT = crtFract(py / p.pitch - p.scanPhase);
    float band = bandCoverage(wrapDist(rowT, 0.0f), scr.scanHw, scr.scanAa);
    row.scanMul = 1.0f - scr.scanI * band;

    float bDist = wrapDist(row.uvY, scr.bandPos);
    row.rollMul = 1.0f - p.rollingBand * 0.45f * crtSmoothstep(0.10f, 0.0f, bDist);

    row.glintPre = 0.0f;
    if (p.bulbRefl > 0.001f) {
        float glintBand = bandCoverage(wrapDist(crtFract(py / p.pitch - 0.30f), 0.0f), 0.10f, 0.06f);
        row.glintPre = scr.glintBase * glintBand;
    }

    row.dotShift = 0.0f;
    row.rowVcov = 1.0f;
    row.slotPhase = 0.0f;
    if (scr.maskKind == 2) {
        float q = py / p.pitch;
        if (crtFmod(floor(q), 2.0f) >= 1.0f) row.dotShift = 0.5f * p.pitch;
        row.rowVcov = bandCoverage(wrapDist(crtFract(q), 0.5f), scr.dotHw, scr.vertAa);
    } else if (scr.maskKind == 1) {
        row.slotPhase = py / scr.slotPeriod;
    }
    return row;
}

// The transmission of the red, green and blue subpixels at output x = fx.
template <class F>
inline typename Lanes<F>::F3 subpixelMask(CRT_CONSTANT const CRTParams& p,
                                          CRT_THREAD const ScreenFrame& scr,
                                          CRT_THREAD const ScreenRow& row, F fx) {
    typedef typename Lanes<F>::F3 F3;
    F px = fx + row.dotShift;
    F q = px / p.pitch;
    F t = crtFract(q);
    F vcov = F(row.rowVcov);
    if (scr.maskKind == 1) {
        // Every other triad column is staggered by half a slot period.
        F yoff = crtSelect(crtFmod(floor(q), 2.0f) < 1.0f, F(0.0f), F(0.5f));
        vcov = bandCoverage(wrapDist(crtFract(row.slotPhase + yoff), 0.5f), 0.4f, scr.vertAa);
    }
    F covR = bandCoverage(wrapDist(t, 1.0f / 6.0f), scr.maskHw, scr.maskAa) * vcov;
    F covG = bandCoverage(wrapDist(t, 0.5f), scr.maskHw, scr.maskAa) * vcov;
    F covB = bandCoverage(wrapDist(t, 5.0f / 6.0f), scr.maskHw, scr.maskAa) * vcov;
    return F3(crtMix(F(1.0f), covR, F(scr.maskStrength)), crtMix(F(1.0f), covG, F(scr.maskStrength)),
              crtMix(F(1.0f), covB, F(scr.maskStrength)));
}

// The screen colour at (fx, row) of a pixel on line with luminance noise
// noiseAdd. The stages after the inside test run while some lane is inside.
template <class F>
inline typename Lanes<F>::F3 screenSample(CRT_CONSTANT const CRTParams& p,
                                          CRT_DEVICE const float* src,
                                          CRT_THREAD const ScreenFrame& scr,
                                          CRT_THREAD const ScreenLine& line,
                                          CRT_THREAD const ScreenRow& row, F noiseAdd, F fx) {
    typedef typename Lanes<F>::F2 F2;
    typedef typename Lanes<F>::F3 F3;
    CRT_THREAD const SourceFetch& sf = scr.fetch;
    F2 uv = F2(fx / sf.res.x, F(row.uvY));
    BulgeWarpOf<F> warpA = bulgeWarp(uv, sf.ctr, sf.aspect, sf.k, sf.warpDen);
    F2 suv = warpA.pos;
    suv.x = suv.x + line.shiftX;

    // An outside sample ends black whatever the later stages would give
    // (they have no other effect). NaN is outside.
    typename Lanes<F>::B inside = suv.x >= 0.0f && suv.x <= 1.0f && suv.y >= 0.0f && suv.y <= 1.0f;
    if (!crtAny(inside)) return F3(0.0f);

    F3 c = fetchSource(p, src, sf, uv, suv, line.shiftX);

    // Input stage; fmax also turns a NaN into 0.
    c = F3(fmax(c.x, 0.0f), fmax(c.y, 0.0f), fmax(c.z, 0.0f));
    if (p.inputGamma != 1.0f)
        c = F3(pow(c.x, p.inputGamma), pow(c.y, p.inputGamma), pow(c.z, p.inputGamma));
    c = c * p.brightness;

    if (p.posterize > 0.001f) {
        float levels = crtMix(192.0f, 4.0f, crtMin(p.posterize, 1.0f));
        c = F3(floor(c.x * levels + 0.5f) / levels, floor(c.y * levels + 0.5f) / levels,
               floor(c.z * levels + 0.5f) / levels);
    }
    if (p.mono > 0.001f) c = crtMix(c, F3(crtLuma(c)), p.mono);

    F3 mask = subpixelMask(p, scr, row, fx);
    F rn = warpA.r2 / sf.rmax2;
    F vig = 1.0f - p.vignette * crtSmoothstep(0.2f, 1.2f, rn);
    F gain = scr.compMask * row.scanMul * scr.compScan * vig;
    gain = gain * row.rollMul;
    gain = gain * scr.flickMul;
    gain = gain * line.dropMul;

    F3 rgb = c * mask * gain * F3(scr.tint);

    if (p.bulbRefl > 0.001f) {
        F maskAvg = (mask.x + mask.y + mask.z) / 3.0f;
        rgb += row.glintPre * maskAvg * crtSmoothstep(0.25f, 1.2f, crtLuma(rgb)) * 0.6f;
    }
    rgb += noiseAdd;
    if (p.satBoost != 1.0f) {
        F lum2 = crtLuma(rgb);
        rgb = F3(lum2) + (rgb - lum2) * p.satBoost;
    }
    return crtSelect(inside, rgb, F3(0.0f));
}

// The screen colour at (fx, fy) for the integer pixel (ix, iy), black
// outside the screen, everything derived from the record afresh. avgLuma is
// unused: no exposure gain is applied.
inline float3 computeScreen(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src, float fx,
                            float fy, uint ix, uint iy, float avgLuma) {
    (void)avgLuma;
    ScreenFrame scr = makeScreenFrame(p);
    ScreenLine line = makeScreenLine(p, scr, iy);
    ScreenRow row = makeScreenRow(p, scr, fy);
    return screenSample(p, src, scr, line, row, pixelNoise(p, ix, iy), fx);
}

CRT_MATHS_END
