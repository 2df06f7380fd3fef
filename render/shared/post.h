// The post stage: the last colour operation on every output pixel, after the
// output stage and the final mix. Creative overlay, then the entrance and
// then the exit transition.
#pragma once

#include "primitives.h"
#include "transitions.h"

CRT_MATHS_BEGIN

// The look of an active creative overlay (type above 0, amt above 0.0001);
// see applyOverlay.
inline float3 applyActiveOverlay(float3 rgb, int type, float amt, uint ix, uint iy, uint frame,
                                 uint seed) {
    float noise = hash01((iy * 1973u + ix) * 9277u + frame * 6151u + seed * 7u);
    float luma = crtLuma(rgb);
    float f = float(frame);
    float3 c = rgb;
    switch (type) {
        case 1: {  // Posterize Hard: amt sets the levels, the result is not blended
            float levels = crtMix(24.0f, 3.0f, amt);
            c = float3(floor(c.x * levels + 0.5f), floor(c.y * levels + 0.5f),
                       floor(c.z * levels + 0.5f)) / levels;
            break;
        }
        case 3: {  // Strobe: two frames on, two dimmed
            float on = crtFmod(f, 4.0f) < 2.0f ? 1.0f : 1.0f - amt;
            c = c * on;
            break;
        }
        case 4: {  // Invert Flash: one frame in seven
            float pulse = crtFmod(f, 7.0f) < 1.0f ? 1.0f : 0.0f;
            c = crtMix(c, 1.0f - c, amt * pulse);
            break;
        }
        case 5:  // Hue Cycle, 0.2 radian per frame
            c = crtMix(c, hueRotate(c, f * 0.20f), amt);
            break;
        case 6: {  // Duotone between deep purple and pink by luma
            float3 tone = crtMix(float3(0.05f, 0.0f, 0.18f), float3(1.0f, 0.45f, 0.85f), luma);
            c = crtMix(c, tone, amt);
            break;
        }
        case 7: {  // Solarize
            float3 s = float3(c.x > 0.5f ? 1.0f - c.x : c.x, c.y > 0.5f ? 1.0f - c.y : c.y,
                              c.z > 0.5f ? 1.0f - c.z : c.z);
            c = crtMix(c, s, amt);
            break;
        }
        case 8: {  // VHS Glitch: one offset per row and frame, then per-pixel noise
            float jitter = hash01(iy * 131u + frame * 977u + seed) - 0.5f;
            c = c + jitter * amt * 0.4f;
            c = crtMix(c, hueRotate(c, jitter * amt * 1.5f), 0.5f);
            c = c + (noise - 0.5f) * amt * 0.3f;
            break;
        }
        case 9: {  // High Contrast
            float3 s = float3(crtSmoothstep(0.18f, 0.82f, c.x), crtSmoothstep(0.18f, 0.82f, c.y),
                              crtSmoothstep(0.18f, 0.82f, c.z));
            c = crtMix(c, s, amt);
            break;
        }
        case 10: {  // Dream Glow: lifted highlights, pushed saturation
            float3 dream = c + c * c * 1.2f;
            dream = crtMix(float3(luma), dream, 1.15f);
            c = crtMix(c, dream, amt);
            break;
        }
        default:  // Choppy and unknown types: only the clamp below
            break;
    }
    return clampNegativeChannels(c);
}

// One creative overlay (OverlayType) on one colour. frame and seed are the
// record's values read as unsigned, so a negative frame times the
// frame-driven looks as a number near 2^32. Inactive (type <= 0, or amt at or
// below 0.0001) it returns the colour exactly; otherwise negative channels
// end at 0, also for Choppy (2), which the render set-up does by holding
// frames, and for unknown types. The test stands apart so that an inactive
// overlay costs the caller no call.
CRT_HOT_INLINE float3 applyOverlay(float3 rgb, int type, float amt, uint ix, uint iy, uint frame,
                                   uint seed) {
    if (type <= 0 || amt <= 0.0001f) return rgb;
    return applyActiveOverlay(rgb, type, amt, ix, iy, frame, seed);
}

// The post stage on one output pixel (ix, iy) of a w x h frame, colour and
// alpha in place. Overlay 0 with both transitions 0 leaves it bit for bit.
inline void applyPost(CRT_THREAD float3& rgb, CRT_THREAD float& a, CRT_CONSTANT const CRTParams& p,
                      uint ix, uint iy, int w, int h) {
    uint frame = uint(p.frame);
    uint seed = uint(p.seed);
    rgb = applyOverlay(rgb, p.overlay, p.overlayAmt, ix, iy, frame, seed);
    float2 uv = float2((float(ix) + 0.5f) / float(w), (float(iy) + 0.5f) / float(h));
    applyTransition(rgb, a, p.transIn, p.transInProg, p.transStrength, uv, p.focusCx, p.focusCy,
                    ix, iy, frame, seed);
    applyTransition(rgb, a, p.transOut, p.transOutProg, p.transStrength, uv, p.focusCx, p.focusCy,
                    ix, iy, frame, seed);
}

CRT_MATHS_END
