// Entrance and exit transitions: one rule per TransitionType, driven by the
// progress prog (1 = clip fully present, 0 = full effect).
#pragma once

#include "primitives.h"

CRT_MATHS_BEGIN

// max(channel, 0) on each channel (NaN to 0): the last step of every active
// overlay and transition.
inline float3 clampNegativeChannels(float3 c) {
    return float3(fmax(c.x, 0.0f), fmax(c.y, 0.0f), fmax(c.z, 0.0f));
}

// The rule of an active transition (type above 0, prog below 0.999); see
// applyTransition.
inline void applyActiveTransition(CRT_THREAD float3& rgb, CRT_THREAD float& a, int type,
                                  float prog, float strength, float2 uv, float fcx, float fcy,
                                  uint ix, uint iy, uint frame, uint seed) {
    float q = (1.0f - prog) * crtClamp(strength, 0.0f, 1.0f);
    float3 c = rgb;
    bool cut = false;
    switch (type) {
        case 1: {  // Chromatic Glow; its own luma weights, not Rec.601
            float3 glow = c * (1.0f + 5.0f * q);
            float luma = 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
            c = crtMix(glow, float3(luma + 0.4f), 0.6f * q);
            a *= prog;
            break;
        }
        case 2: {  // CRT Power On: a band about mid-height with bright inner edges
            float dy = abs(uv.y - 0.5f);
            float bandHalf = 0.5f * prog;
            if (dy > bandHalf) cut = true;
            else if (dy > bandHalf - 0.01f) c += 0.8f;
            break;
        }
        case 3: {  // Signal Lock: grey per-pixel noise giving way to the picture
            float nz = hash01((iy * 1024u + ix) * 13u + frame * 51u + seed);
            c = crtMix(float3(nz), c, prog);
            break;
        }
        case 4: {  // Channel Build: red arrives first, blue last
            float rIn = crtSmoothstep(0.0f, 0.6f, prog);
            float gIn = crtSmoothstep(0.2f, 0.8f, prog);
            float bIn = crtSmoothstep(0.4f, 1.0f, prog);
            c = c * float3(rIn, gIn, bIn);
            a *= crtMax(crtMax(rIn, gIn), bIn);
            break;
        }
        case 5: {  // Pixel Dissolve: no frame term, the pattern only coarsens
            float blk = crtMix(48.0f, 1.0f, prog);
            uint bx = uint(crtFloorToInt(uv.x * blk));
            uint by = uint(crtFloorToInt(uv.y * blk));
            if (hash01(bx * 73u + by * 911u + seed) > prog) cut = true;
            break;
        }
        case 6: {  // Iris Reveal, measured in frame fractions (an ellipse)
            float du = uv.x - fcx;
            float dv = uv.y - fcy;
            if (1.7f * sqrt(du * du + dv * dv) > prog) cut = true;
            break;
        }
        case 7: {  // Scanline Wipe from the bottom row up, a bright moving edge
            if (uv.y > prog) cut = true;
            else if (uv.y > prog - 0.012f) c += float3(0.2f, 0.8f, 1.0f);
            break;
        }
        case 8: {  // Glitch Slices: 14 horizontal slices, new offsets each frame
            uint slice = uint(crtFloorToInt(uv.y * 14.0f));
            float off = (hash01(slice * 71u + frame * 31u + seed) - 0.5f) * q;
            c = crtMix(c, hueRotate(c, 4.0f * off), 0.6f) * (1.0f - 1.5f * abs(off));
            a *= prog;
            break;
        }
        case 9:  // Bloom Flash
            c = crtMix(c, float3(1.3f), q);
            a *= crtMix(prog, 1.0f, 0.3f);
            break;
        case 10:  // Hue Drift
            c = hueRotate(c, q * 3.14159f);
            break;
        default:
            break;
    }
    if (cut) {
        c = float3(0.0f);
        a = 0.0f;
    }
    rgb = clampNegativeChannels(c);
}

// One transition on one pixel, colour and alpha in place. uv is the pixel
// centre as a fraction of the frame (v up), (fcx, fcy) the iris centre.
// Inactive (type <= 0, or prog at or above 0.999) it leaves the pixel
// exactly as it is, negative channels included; otherwise negative channels
// end at 0. Alpha is scaled or cut, never clamped. The test stands apart so
// that an inactive transition costs the caller no call.
CRT_HOT_INLINE void applyTransition(CRT_THREAD float3& rgb, CRT_THREAD float& a, int type,
                                    float prog, float strength, float2 uv, float fcx, float fcy,
                                    uint ix, uint iy, uint frame, uint seed) {
    if (type <= 0 || prog >= 0.999f) return;
    applyActiveTransition(rgb, a, type, prog, strength, uv, fcx, fcy, ix, iy, frame, seed);
}

CRT_MATHS_END
