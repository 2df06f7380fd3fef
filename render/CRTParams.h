// The C++ view of the render record, with its byte layout checked at compile
// time: the GPU kernels declare the same fields in the same order.
#pragma once

#include <cstddef>

#include "shared/CRTParams.h"

namespace ostrel {

// Pins the byte layout of CRTParams while compiling and adds no run-time code. The size and
// alignment are checked first, then the offset of each field from width to blurAngSin in
// declaration order. Together the checks leave no room for padding: 91 fields of one word and 8
// fields of three words make 91 * 4 + 8 * 12 = 460 bytes. Inserting, removing or resizing a field
// shifts the ones after it, so the first offset that fails marks where the layout changed. Any
// such change has to be made in the kernels' declaration too.
static_assert(sizeof(CRTParams) == 460, "CRTParams is 115 words");
// The strictest member needs only 4-byte alignment, so the compiler has no reason to put gaps
// between words or round the size up. A member with 8- or 16-byte alignment would raise this value
// and could move its neighbours, even if the fields kept their order.
static_assert(alignof(CRTParams) == 4, "CRTParams is 4-byte aligned");
// The offsets catch what the size cannot: swapping two one-word fields keeps 460 bytes but breaks
// two of these lines. They see position only, so changing a field from float to int of the same
// width passes here and has to be matched in the kernels by hand.
static_assert(offsetof(CRTParams, width) == 0, "CRTParams layout");
static_assert(offsetof(CRTParams, height) == 4, "CRTParams layout");
static_assert(offsetof(CRTParams, maskType) == 8, "CRTParams layout");
static_assert(offsetof(CRTParams, pitch) == 12, "CRTParams layout");
static_assert(offsetof(CRTParams, fillRatio) == 16, "CRTParams layout");
static_assert(offsetof(CRTParams, softness) == 20, "CRTParams layout");
static_assert(offsetof(CRTParams, maskStrength) == 24, "CRTParams layout");
static_assert(offsetof(CRTParams, brightComp) == 28, "CRTParams layout");
static_assert(offsetof(CRTParams, pixelate) == 32, "CRTParams layout");
static_assert(offsetof(CRTParams, scanIntensity) == 36, "CRTParams layout");
static_assert(offsetof(CRTParams, scanWidth) == 40, "CRTParams layout");
static_assert(offsetof(CRTParams, scanSoftness) == 44, "CRTParams layout");
static_assert(offsetof(CRTParams, scanPhase) == 48, "CRTParams layout");
static_assert(offsetof(CRTParams, bulge) == 52, "CRTParams layout");
static_assert(offsetof(CRTParams, vignette) == 56, "CRTParams layout");
static_assert(offsetof(CRTParams, mixAmt) == 60, "CRTParams layout");
static_assert(offsetof(CRTParams, applyMixInMain) == 64, "CRTParams layout");
static_assert(offsetof(CRTParams, frame) == 68, "CRTParams layout");
static_assert(offsetof(CRTParams, seed) == 72, "CRTParams layout");
static_assert(offsetof(CRTParams, aberration) == 76, "CRTParams layout");
static_assert(offsetof(CRTParams, noiseAmt) == 80, "CRTParams layout");
static_assert(offsetof(CRTParams, flickerAmt) == 84, "CRTParams layout");
static_assert(offsetof(CRTParams, rollingBand) == 88, "CRTParams layout");
static_assert(offsetof(CRTParams, jitterAmt) == 92, "CRTParams layout");
static_assert(offsetof(CRTParams, lineTear) == 96, "CRTParams layout");
static_assert(offsetof(CRTParams, dropout) == 100, "CRTParams layout");
static_assert(offsetof(CRTParams, posterize) == 104, "CRTParams layout");
// The tint is held as three separate words, so each component has its own check and exchanging
// tintR with tintB fails to compile. The same holds for bgR, bgG and bgB further down.
static_assert(offsetof(CRTParams, tintR) == 108, "CRTParams layout");
static_assert(offsetof(CRTParams, tintG) == 112, "CRTParams layout");
static_assert(offsetof(CRTParams, tintB) == 116, "CRTParams layout");
static_assert(offsetof(CRTParams, glowIntensity) == 120, "CRTParams layout");
static_assert(offsetof(CRTParams, glowThreshold) == 124, "CRTParams layout");
static_assert(offsetof(CRTParams, glowRadius) == 128, "CRTParams layout");
static_assert(offsetof(CRTParams, cameraActive) == 132, "CRTParams layout");
// From here the step is twelve bytes for four fields: 136, 148, 160, 172, then 184 for tanHalfFov.
// Each vector is three packed words. A three-component vector type aligned to 16 bytes would not
// fit, since 136 is not a multiple of 16: camPos would move to 144 and everything after it would
// follow.
static_assert(offsetof(CRTParams, camPos) == 136, "CRTParams layout");
static_assert(offsetof(CRTParams, camRight) == 148, "CRTParams layout");
static_assert(offsetof(CRTParams, camUp) == 160, "CRTParams layout");
static_assert(offsetof(CRTParams, camFwd) == 172, "CRTParams layout");
static_assert(offsetof(CRTParams, tanHalfFov) == 184, "CRTParams layout");
static_assert(offsetof(CRTParams, focalDist) == 188, "CRTParams layout");
static_assert(offsetof(CRTParams, defocus) == 192, "CRTParams layout");
static_assert(offsetof(CRTParams, depthBlur) == 196, "CRTParams layout");
static_assert(offsetof(CRTParams, edgeSoft) == 200, "CRTParams layout");
static_assert(offsetof(CRTParams, bulgeCx) == 204, "CRTParams layout");
static_assert(offsetof(CRTParams, bulgeCy) == 208, "CRTParams layout");
static_assert(offsetof(CRTParams, bulgeCxB) == 212, "CRTParams layout");
static_assert(offsetof(CRTParams, bulgeCyB) == 216, "CRTParams layout");
static_assert(offsetof(CRTParams, bulgeMbSamples) == 220, "CRTParams layout");
static_assert(offsetof(CRTParams, blurInner) == 224, "CRTParams layout");
static_assert(offsetof(CRTParams, blurOuter) == 228, "CRTParams layout");
static_assert(offsetof(CRTParams, blurCx) == 232, "CRTParams layout");
static_assert(offsetof(CRTParams, blurCy) == 236, "CRTParams layout");
static_assert(offsetof(CRTParams, blurWidth) == 240, "CRTParams layout");
static_assert(offsetof(CRTParams, blurFalloff) == 244, "CRTParams layout");
static_assert(offsetof(CRTParams, blurAspect) == 248, "CRTParams layout");
static_assert(offsetof(CRTParams, blurCos) == 252, "CRTParams layout");
static_assert(offsetof(CRTParams, blurSin) == 256, "CRTParams layout");
static_assert(offsetof(CRTParams, mono) == 260, "CRTParams layout");
static_assert(offsetof(CRTParams, linearWorkflow) == 264, "CRTParams layout");
static_assert(offsetof(CRTParams, autoExposure) == 268, "CRTParams layout");
static_assert(offsetof(CRTParams, brightness) == 272, "CRTParams layout");
static_assert(offsetof(CRTParams, inputGamma) == 276, "CRTParams layout");
static_assert(offsetof(CRTParams, satBoost) == 280, "CRTParams layout");
static_assert(offsetof(CRTParams, tonemap) == 284, "CRTParams layout");
static_assert(offsetof(CRTParams, bulbRefl) == 288, "CRTParams layout");
static_assert(offsetof(CRTParams, ssaa) == 292, "CRTParams layout");
static_assert(offsetof(CRTParams, smear) == 296, "CRTParams layout");
static_assert(offsetof(CRTParams, ghosting) == 300, "CRTParams layout");
static_assert(offsetof(CRTParams, autoFocus) == 304, "CRTParams layout");
static_assert(offsetof(CRTParams, focusDepth) == 308, "CRTParams layout");
static_assert(offsetof(CRTParams, focusRange) == 312, "CRTParams layout");
static_assert(offsetof(CRTParams, focusCx) == 316, "CRTParams layout");
static_assert(offsetof(CRTParams, focusCy) == 320, "CRTParams layout");
static_assert(offsetof(CRTParams, lookAtEnable) == 324, "CRTParams layout");
static_assert(offsetof(CRTParams, lookAtCx) == 328, "CRTParams layout");
static_assert(offsetof(CRTParams, lookAtCy) == 332, "CRTParams layout");
static_assert(offsetof(CRTParams, dolly) == 336, "CRTParams layout");
static_assert(offsetof(CRTParams, edgeMode) == 340, "CRTParams layout");
static_assert(offsetof(CRTParams, bgR) == 344, "CRTParams layout");
static_assert(offsetof(CRTParams, bgG) == 348, "CRTParams layout");
static_assert(offsetof(CRTParams, bgB) == 352, "CRTParams layout");
static_assert(offsetof(CRTParams, mbSamples) == 356, "CRTParams layout");
// The B vectors repeat the order and packing of the earlier group, each 224 bytes after its
// counterpart: 360 - 136 for camPos up to 408 - 184 for tanHalfFov. The match ends there, because
// focalDist follows tanHalfFov while focusDepthB follows tanHalfFovB, and focusDepth itself sits
// apart at 308. The two groups therefore cannot be treated as one repeated block beyond those five
// fields.
static_assert(offsetof(CRTParams, camPosB) == 360, "CRTParams layout");
static_assert(offsetof(CRTParams, camRightB) == 372, "CRTParams layout");
static_assert(offsetof(CRTParams, camUpB) == 384, "CRTParams layout");
static_assert(offsetof(CRTParams, camFwdB) == 396, "CRTParams layout");
static_assert(offsetof(CRTParams, tanHalfFovB) == 408, "CRTParams layout");
static_assert(offsetof(CRTParams, focusDepthB) == 412, "CRTParams layout");
static_assert(offsetof(CRTParams, transIn) == 416, "CRTParams layout");
static_assert(offsetof(CRTParams, transOut) == 420, "CRTParams layout");
static_assert(offsetof(CRTParams, transInProg) == 424, "CRTParams layout");
static_assert(offsetof(CRTParams, transOutProg) == 428, "CRTParams layout");
static_assert(offsetof(CRTParams, transStrength) == 432, "CRTParams layout");
static_assert(offsetof(CRTParams, overlay) == 436, "CRTParams layout");
static_assert(offsetof(CRTParams, overlayAmt) == 440, "CRTParams layout");
static_assert(offsetof(CRTParams, blurType) == 444, "CRTParams layout");
static_assert(offsetof(CRTParams, blurAmount) == 448, "CRTParams layout");
static_assert(offsetof(CRTParams, blurAngCos) == 452, "CRTParams layout");
// The last word ends at 456 + 4 = 460, the full size, so there is no tail padding. A field
// appended after this one leaves every offset valid and trips only the size check; it needs its
// own line here, starting at 460, and a new size and word count above.
static_assert(offsetof(CRTParams, blurAngSin) == 456, "CRTParams layout");

}  // namespace ostrel
