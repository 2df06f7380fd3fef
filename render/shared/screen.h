// The screen model: the colour of the simulated screen at one sub-sample
// position, before the output stage. One fixed chain: bulge warp, horizontal
// defects, inside test, source fetch, input stage, posterize, monochrome,
// subpixel mask, scanlines, vignette, rolling band, flicker, dropout, tint,
// bulb glints, noise, saturation.
//
// The integer pixel keys every random value, so all sub-samples of a pixel
// share them. What is fixed for the pixel is gathered once in ScreenPixel,
// what depends on the sub-sample row alone in ScreenRow; each value is
// computed exactly as the chain would compute it in place.
#pragma once

#include "sourceFetch.h"

namespace ostrel {

struct ScreenPixel {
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
    float dropMul;       // 0.15 on a dead row, else 1
    float noiseAdd;
    float3 tint;
    float glintBase;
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

inline ScreenPixel makeScreenPixel(CRT_CONSTANT const CRTParams& p, uint ix, uint iy) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    ScreenPixel sp;
    sp.fetch = makeSourceFetch(p, iy);

    sp.structFade = crtSmoothstep(2.0f, 3.5f, p.pitch);
    sp.maskKind = (p.maskType == 1 || p.maskType == 2) ? p.maskType : 0;
    sp.maskStrength = p.maskStrength * sp.structFade;
    sp.maskAa = crtMax(p.softness / 6.0f, 0.7f / p.pitch);
    sp.maskHw = p.fillRatio / 6.0f;
    sp.slotPeriod = p.pitch * 1.5f;
    sp.dotHw = p.fillRatio * 0.4f;
    float vavg = 1.0f;
    sp.vertAa = 0.0f;
    if (sp.maskKind == 1) {
        sp.vertAa = crtMax(p.softness * 0.1f, 0.7f / sp.slotPeriod);
        vavg = 0.8f;
    } else if (sp.maskKind == 2) {
        sp.vertAa = crtMax(p.softness * 0.1f, 0.7f / p.pitch);
        vavg = p.fillRatio * 0.8f;
    }
    float avgMask = crtMix(1.0f, (p.fillRatio / 3.0f) * vavg, sp.maskStrength);
    sp.compMask = crtMix(1.0f, 1.0f / crtMax(avgMask, 0.05f), p.brightComp);

    sp.scanI = p.scanIntensity * sp.structFade;
    sp.scanHw = p.scanWidth * 0.5f;
    sp.scanAa = crtMax(p.scanSoftness * 0.3f, 0.7f / p.pitch);
    float avgScan = crtMax(1.0f - sp.scanI * p.scanWidth, 0.1f);
    sp.compScan = crtMix(1.0f, 1.0f / avgScan, p.brightComp);

    sp.bandPos = crtFract(float(p.frame) * 0.0137f + hash01(seed * 977u + 5u) * 0.5f);

    // flickerAmt 0 gives exactly 1 (flick is finite), so the sine is spared.
    sp.flickMul = 1.0f;
    if (p.flickerAmt != 0.0f) {
        float osc = sin(float(p.frame) * 2.399f + 6.2832f * hash01(seed * 331u + 11u)) * 0.5f + 0.5f;
        float flick = 0.6f * osc + 0.4f * hash01(frame * 523u + seed * 77u + 13u);
        sp.flickMul = 1.0f - p.flickerAmt * 0.35f * flick;
    }

    float dRnd = hash01(iy * 7129u + frame * 257u + seed * 913u + 3u);
    sp.dropMul = dRnd < p.dropout * 0.12f ? 0.15f : 1.0f;

    float n = hash01((iy * uint(p.width) + ix) * 26699u + frame * 30493u + seed * 7757u + 17u);
    sp.noiseAdd = (n - 0.5f) * p.noiseAmt * 0.35f;

    sp.tint = float3(p.tintR, p.tintG, p.tintB);
    sp.glintBase = p.bulbRefl * sp.structFade;
    return sp;
}

// The mask and scanlines sit at the unwarped position: they stay fixed on
// the output while the picture bulges, jitters and tears under them.
inline ScreenRow makeScreenRow(CRT_CONSTANT const CRTParams& p, CRT_THREAD const ScreenPixel& sp,
                               float fy) {
    float py = fy;
    ScreenRow row;
    row.uvY = fy / sp.fetch.res.y;

    float rowT = crtFract(py / p.pitch - p.scanPhase);
    float band = bandCoverage(wrapDist(rowT, 0.0f), sp.scanHw, sp.scanAa);
    row.scanMul = 1.0f - sp.scanI * band;

    float bDist = wrapDist(row.uvY, sp.bandPos);
    row.rollMul = 1.0f - p.rollingBand * 0.45f * crtSmoothstep(0.10f, 0.0f, bDist);

    row.glintPre = 0.0f;
    if (p.bulbRefl > 0.001f) {
        float glintBand = bandCoverage(wrapDist(crtFract(py / p.pitch - 0.30f), 0.0f), 0.10f, 0.06f);
        row.glintPre = sp.glintBase * glintBand;
    }

    row.dotShift = 0.0f;
    row.rowVcov = 1.0f;
    row.slotPhase = 0.0f;
    if (sp.maskKind == 2) {
        float q = py / p.pitch;
        if (crtFmod(floor(q), 2.0f) >= 1.0f) row.dotShift = 0.5f * p.pitch;
        row.rowVcov = bandCoverage(wrapDist(crtFract(q), 0.5f), sp.dotHw, sp.vertAa);
    } else if (sp.maskKind == 1) {
        row.slotPhase = py / sp.slotPeriod;
    }
    return row;
}

// The transmission of the red, green and blue subpixels at output x = fx.
inline float3 subpixelMask(CRT_CONSTANT const CRTParams& p, CRT_THREAD const ScreenPixel& sp,
                           CRT_THREAD const ScreenRow& row, float fx) {
    float px = fx + row.dotShift;
    float q = px / p.pitch;
    float t = crtFract(q);
    float vcov = row.rowVcov;
    if (sp.maskKind == 1) {
        // Every other triad column is staggered by half a slot period.
        float yoff = crtFmod(floor(q), 2.0f) < 1.0f ? 0.0f : 0.5f;
        vcov = bandCoverage(wrapDist(crtFract(row.slotPhase + yoff), 0.5f), 0.4f, sp.vertAa);
    }
    float covR = bandCoverage(wrapDist(t, 1.0f / 6.0f), sp.maskHw, sp.maskAa) * vcov;
    float covG = bandCoverage(wrapDist(t, 0.5f), sp.maskHw, sp.maskAa) * vcov;
    float covB = bandCoverage(wrapDist(t, 5.0f / 6.0f), sp.maskHw, sp.maskAa) * vcov;
    return float3(crtMix(1.0f, covR, sp.maskStrength), crtMix(1.0f, covG, sp.maskStrength),
                  crtMix(1.0f, covB, sp.maskStrength));
}

// The screen colour at (fx, row) for the pixel sp and row were made for.
inline float3 screenSample(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src,
                           CRT_THREAD const ScreenPixel& sp, CRT_THREAD const ScreenRow& row,
                           float fx) {
    CRT_THREAD const SourceFetch& sf = sp.fetch;
    float2 uv = float2(fx / sf.res.x, row.uvY);
    BulgeWarp warpA = bulgeWarp(uv, sf.ctr, sf.aspect, sf.k, sf.warpDen);
    float2 suv = warpA.pos;
    suv.x = suv.x + sf.shiftX;

    // An outside sample ends black whatever the later stages would give
    // (they have no other effect), so they are skipped. NaN is outside.
    bool inside = suv.x >= 0.0f && suv.x <= 1.0f && suv.y >= 0.0f && suv.y <= 1.0f;
    if (!inside) return float3(0.0f);

    float3 c = fetchSource(p, src, sf, uv, suv);

    // Input stage; fmax also turns a NaN into 0.
    c = float3(fmax(c.x, 0.0f), fmax(c.y, 0.0f), fmax(c.z, 0.0f));
    if (p.inputGamma != 1.0f)
        c = float3(pow(c.x, p.inputGamma), pow(c.y, p.inputGamma), pow(c.z, p.inputGamma));
    c = c * p.brightness;

    if (p.posterize > 0.001f) {
        float levels = crtMix(192.0f, 4.0f, crtMin(p.posterize, 1.0f));
        c = float3(floor(c.x * levels + 0.5f) / levels, floor(c.y * levels + 0.5f) / levels,
                   floor(c.z * levels + 0.5f) / levels);
    }
    if (p.mono > 0.001f) c = crtMix(c, float3(crtLuma(c)), p.mono);

    float3 mask = subpixelMask(p, sp, row, fx);
    float rn = warpA.r2 / sf.rmax2;
    float vig = 1.0f - p.vignette * crtSmoothstep(0.2f, 1.2f, rn);
    float gain = sp.compMask * row.scanMul * sp.compScan * vig;
    gain = gain * row.rollMul;
    gain = gain * sp.flickMul;
    gain = gain * sp.dropMul;

    float3 rgb = c * mask * gain * sp.tint;

    if (p.bulbRefl > 0.001f) {
        float maskAvg = (mask.x + mask.y + mask.z) / 3.0f;
        rgb += row.glintPre * maskAvg * crtSmoothstep(0.25f, 1.2f, crtLuma(rgb)) * 0.6f;
    }
    rgb += sp.noiseAdd;
    if (p.satBoost != 1.0f) {
        float lum2 = crtLuma(rgb);
        rgb = float3(lum2) + (rgb - lum2) * p.satBoost;
    }
    return rgb;
}

// The screen colour at (fx, fy) for the integer pixel (ix, iy), black
// outside the screen. avgLuma is unused: no exposure gain is applied.
inline float3 computeScreen(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src, float fx,
                            float fy, uint ix, uint iy, float avgLuma) {
    (void)avgLuma;
    ScreenPixel sp = makeScreenPixel(p, ix, iy);
    ScreenRow row = makeScreenRow(p, sp, fy);
    return screenSample(p, src, sp, row, fx);
}

}  // namespace ostrel
