// Render records for tests, built in code.
#pragma once

#include "CRTParams.h"

namespace ostrel {

// A record of a w x h frame with every effect at rest: no bulge, defects,
// mask, scanlines, vignette, glow, camera, overlay or transition; unit gamma,
// brightness, saturation and tint; mixAmt 1 and tonemap 0. The main pass then
// reproduces the source (negative channels clamped at 0, alpha kept) and
// writes the output itself (applyMixInMain 1). Values that only matter once
// their effect is switched on are typical ones, so a test can switch on one
// effect by setting its strength.
inline CRTParams neutralRecord(int w, int h) {
    CRTParams p{};
    p.width = w;
    p.height = h;
    p.maskType = 0;
    p.pitch = 3.0f;
    p.fillRatio = 0.7f;
    p.softness = 0.3f;
    p.scanWidth = 0.5f;
    p.scanSoftness = 0.5f;
    p.mixAmt = 1.0f;
    p.applyMixInMain = 1;
    p.tintR = p.tintG = p.tintB = 1.0f;
    p.glowThreshold = 0.8f;
    p.glowRadius = 1.0f;
    p.tanHalfFov = 0.41421356f;  // 45 degrees
    p.bulgeCx = p.bulgeCy = 0.5f;
    p.bulgeCxB = p.bulgeCyB = 0.5f;
    p.bulgeMbSamples = 1;
    p.blurCx = p.blurCy = 0.5f;
    p.blurWidth = 0.3f;
    p.blurFalloff = 0.3f;
    p.blurAspect = 1.0f;
    p.blurCos = 1.0f;
    p.brightness = 1.0f;
    p.inputGamma = 1.0f;
    p.satBoost = 1.0f;
    p.ssaa = 1;
    p.focusCx = p.focusCy = 0.5f;
    p.lookAtCx = p.lookAtCy = 0.5f;
    p.mbSamples = 1;
    p.tanHalfFovB = p.tanHalfFov;
    p.transInProg = 1.0f;
    p.transOutProg = 1.0f;
    p.transStrength = 1.0f;
    p.blurAngCos = 1.0f;
    return p;
}

}  // namespace ostrel
