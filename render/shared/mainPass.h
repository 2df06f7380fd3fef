// The main pass for one output pixel: the screen model supersampled over
// ssaa x ssaa sub-samples and averaged, then either finished (output stage,
// final mix, source alpha, post stage) when the main pass writes the output,
// or left raw for the glow and camera passes.
//
// A caller that renders many pixels builds the ScreenFrame once per frame
// and the MainPassLine once per output row; a GPU thread builds both for its
// own pixel. Either way every value is the same.
#pragma once

#include "post.h"
#include "primitives.h"
#include "screen.h"

CRT_MATHS_BEGIN

// Sub-sample rows a line keeps ready: all of them for every ssaa in use.
enum { kLineSubRows = 3 };

// The offset of sub-sample s of ss across a pixel: 0 for ss 1, +-0.25 for
// ss 2, -1/3, 0, +1/3 for ss 3.
inline float subSampleOffset(int s, float fss) { return (float(s) + 0.5f) / fss - 0.5f; }

// What every pixel of output row y shares: the row's defects and the first
// kLineSubRows of its sub-sample rows.
struct MainPassLine {
    ScreenLine screen;
    int ss;
    int readyRows;
    ScreenRow rows[kLineSubRows];
};

inline MainPassLine makeMainPassLine(CRT_CONSTANT const CRTParams& p,
                                     CRT_THREAD const ScreenFrame& scr, int y) {
    MainPassLine line;
    line.screen = makeScreenLine(p, scr, uint(y));
    line.ss = crtMaxI(p.ssaa, 1);
    line.readyRows = crtMinI(line.ss, int(kLineSubRows));
    float fss = float(line.ss);
    for (int sy = 0; sy < line.readyRows; ++sy)
        line.rows[sy] = makeScreenRow(p, scr, (float(y) + 0.5f) + subSampleOffset(sy, fss));
    return line;
}

// Pixel (x, y) of the main pass on line = makeMainPassLine(p, scr, y), with
// scr = makeScreenFrame(p); x may be a batch of pixels of row y.
template <class I>
inline typename Lanes<I>::F4 mainPassColor(CRT_CONSTANT const CRTParams& p,
                                           CRT_THREAD const ScreenFrame& scr,
                                           CRT_THREAD const MainPassLine& line,
                                           CRT_DEVICE const float* src, I x, int y) {
    typedef typename Lanes<I>::F F;
    typedef typename Lanes<I>::F3 F3;
    typedef typename Lanes<I>::F4 F4;
    F4 orig = readPx(src, x, I(y), p.width, p.height);
    int ss = line.ss;
    float fss = float(ss);
    F noise = pixelNoise(p, crtUintOf(x), uint(y));

    F3 rgb = F3(0.0f);
    for (int sy = 0; sy < ss; ++sy) {
        float fy = (float(y) + 0.5f) + subSampleOffset(sy, fss);
        ScreenRow row = sy < line.readyRows ? line.rows[sy] : makeScreenRow(p, scr, fy);
        for (int sx = 0; sx < ss; ++sx) {
            F fx = (crtFloatOf(x) + 0.5f) + subSampleOffset(sx, fss);
            rgb += screenSample(p, src, scr, line.screen, row, noise, fx);
        }
    }
    rgb = rgb / float(ss * ss);

    if (p.applyMixInMain == 0) return F4(rgb, orig.w);

    rgb = finalizeColor(rgb, p);
    rgb = crtMix(F3(orig.x, orig.y, orig.z), rgb, p.mixAmt);
    F a = orig.w;
    applyPost(rgb, a, p, crtUintOf(x), crtUintOf(I(y)), p.width, p.height);
    return F4(rgb, a);
}

// Pixel (x, y) of the main pass on its own. avgLuma is unused: no exposure
// gain is applied.
inline float4 mainPassColor(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src,
                            float avgLuma, int x, int y) {
    (void)avgLuma;
    ScreenFrame scr = makeScreenFrame(p);
    MainPassLine line = makeMainPassLine(p, scr, y);
    return mainPassColor(p, scr, line, src, x, y);
}

CRT_MATHS_END
