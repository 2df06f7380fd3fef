// The main pass for one output pixel: the screen model supersampled over
// ssaa x ssaa sub-samples and averaged, then either finished (output stage,
// final mix, source alpha, post stage) when the main pass writes the output,
// or left raw for the glow and camera passes.
#pragma once

#include "post.h"
#include "primitives.h"
#include "screen.h"

namespace ostrel {

inline float4 mainPassColor(CRT_CONSTANT const CRTParams& p, CRT_DEVICE const float* src,
                            float avgLuma, int x, int y) {
    (void)avgLuma;  // no exposure gain is applied
    float4 orig = readPx(src, x, y, p.width, p.height);
    int ss = crtMaxI(p.ssaa, 1);
    float fss = float(ss);

    ScreenPixel sp = makeScreenPixel(p, uint(x), uint(y));
    float3 rgb = float3(0.0f);
    for (int sy = 0; sy < ss; ++sy) {
        float oy = (float(sy) + 0.5f) / fss - 0.5f;
        float fy = (float(y) + 0.5f) + oy;
        ScreenRow row = makeScreenRow(p, sp, fy);
        for (int sx = 0; sx < ss; ++sx) {
            float ox = (float(sx) + 0.5f) / fss - 0.5f;
            float fx = (float(x) + 0.5f) + ox;
            rgb += screenSample(p, src, sp, row, fx);
        }
    }
    rgb = rgb / float(ss * ss);

    if (p.applyMixInMain == 0) return float4(rgb, orig.w);

    rgb = finalizeColor(rgb, p);
    rgb = crtMix(float3(orig.x, orig.y, orig.z), rgb, p.mixAmt);
    float a = orig.w;
    applyPost(rgb, a, p, uint(x), uint(y), p.width, p.height);
    return float4(rgb, a);
}

}  // namespace ostrel
