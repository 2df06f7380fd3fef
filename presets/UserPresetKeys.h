#pragma once

// The keys of a user preset file (".crtpreset"), in the order the file holds
// them. Each key is the name of the parameter whose value follows, except for
// the two colours, which take three keys each (red, green, blue, in that
// order and next to each other). Files made by every earlier version and by
// other machines are read by these exact spellings: never rename or reorder.

#include "ParamNames.h"

namespace ostrel {

inline constexpr char kUserPresetHeader[] = "OstrelCRTPreset 1";
inline constexpr char kUserPresetExtension[] = ".crtpreset";
// The file name used when `presetName` is empty.
inline constexpr char kUserPresetDefaultName[] = "My Preset";

inline constexpr char kPresetKeyTintR[] = "tintR";
inline constexpr char kPresetKeyTintG[] = "tintG";
inline constexpr char kPresetKeyTintB[] = "tintB";
inline constexpr char kPresetKeyBgR[] = "bgR";
inline constexpr char kPresetKeyBgG[] = "bgG";
inline constexpr char kPresetKeyBgB[] = "bgB";

// How a stored value is written and which kind of parameter takes it.
enum class PresetValueKind {
    Double,  // a double parameter
    Choice,  // the option index of a choice parameter
    Int,     // an integer parameter
    Boolean,
    Colour,  // one component of an RGB parameter
};

struct UserPresetKey {
    const char* key;
    const char* param;
    PresetValueKind kind;
    int component;  // 0, 1, 2 for red, green, blue of a colour; else 0
};

inline constexpr int kUserPresetKeyCount = 82;

inline constexpr UserPresetKey kUserPresetKeys[kUserPresetKeyCount] = {
    {kParamMaskType, kParamMaskType, PresetValueKind::Choice, 0},
    {kParamPitch, kParamPitch, PresetValueKind::Double, 0},
    {kParamFillRatio, kParamFillRatio, PresetValueKind::Double, 0},
    {kParamCellSoftness, kParamCellSoftness, PresetValueKind::Double, 0},
    {kParamMaskStrength, kParamMaskStrength, PresetValueKind::Double, 0},
    {kParamBrightComp, kParamBrightComp, PresetValueKind::Double, 0},
    {kParamPixelate, kParamPixelate, PresetValueKind::Double, 0},
    {kParamScanIntensity, kParamScanIntensity, PresetValueKind::Double, 0},
    {kParamScanWidth, kParamScanWidth, PresetValueKind::Double, 0},
    {kParamScanSoftness, kParamScanSoftness, PresetValueKind::Double, 0},
    {kParamScanSpeed, kParamScanSpeed, PresetValueKind::Double, 0},
    {kParamBulge, kParamBulge, PresetValueKind::Double, 0},
    {kParamVignette, kParamVignette, PresetValueKind::Double, 0},
    {kParamAberration, kParamAberration, PresetValueKind::Double, 0},
    {kParamPosterize, kParamPosterize, PresetValueKind::Double, 0},
    {kParamMono, kParamMono, PresetValueKind::Double, 0},
    {kParamBulbRefl, kParamBulbRefl, PresetValueKind::Double, 0},
    {kParamFlickerAmt, kParamFlickerAmt, PresetValueKind::Double, 0},
    {kParamRollingBand, kParamRollingBand, PresetValueKind::Double, 0},
    {kParamJitterAmt, kParamJitterAmt, PresetValueKind::Double, 0},
    {kParamLineTear, kParamLineTear, PresetValueKind::Double, 0},
    {kParamDropout, kParamDropout, PresetValueKind::Double, 0},
    {kParamNoiseAmt, kParamNoiseAmt, PresetValueKind::Double, 0},
    {kParamSeed, kParamSeed, PresetValueKind::Int, 0},
    {kPresetKeyTintR, kParamScreenTint, PresetValueKind::Colour, 0},
    {kPresetKeyTintG, kParamScreenTint, PresetValueKind::Colour, 1},
    {kPresetKeyTintB, kParamScreenTint, PresetValueKind::Colour, 2},
    {kParamGlowIntensity, kParamGlowIntensity, PresetValueKind::Double, 0},
    {kParamGlowThreshold, kParamGlowThreshold, PresetValueKind::Double, 0},
    {kParamGlowRadius, kParamGlowRadius, PresetValueKind::Double, 0},
    {kParamSmear, kParamSmear, PresetValueKind::Double, 0},
    {kParamGhosting, kParamGhosting, PresetValueKind::Double, 0},
    {kParamBlurInner, kParamBlurInner, PresetValueKind::Double, 0},
    {kParamBlurOuter, kParamBlurOuter, PresetValueKind::Double, 0},
    {kParamBlurWidth, kParamBlurWidth, PresetValueKind::Double, 0},
    {kParamBlurFalloff, kParamBlurFalloff, PresetValueKind::Double, 0},
    {kParamBlurAspect, kParamBlurAspect, PresetValueKind::Double, 0},
    {kParamBlurRot, kParamBlurRot, PresetValueKind::Double, 0},
    {kParamBlurType, kParamBlurType, PresetValueKind::Choice, 0},
    {kParamBlurAmount, kParamBlurAmount, PresetValueKind::Double, 0},
    {kParamBlurAngle, kParamBlurAngle, PresetValueKind::Double, 0},
    {kParamCamTiltX, kParamCamTiltX, PresetValueKind::Double, 0},
    {kParamCamTiltY, kParamCamTiltY, PresetValueKind::Double, 0},
    {kParamCamRoll, kParamCamRoll, PresetValueKind::Double, 0},
    {kParamCamZoom, kParamCamZoom, PresetValueKind::Double, 0},
    {kParamDolly, kParamDolly, PresetValueKind::Double, 0},
    {kParamCamPanX, kParamCamPanX, PresetValueKind::Double, 0},
    {kParamCamPanY, kParamCamPanY, PresetValueKind::Double, 0},
    {kParamCamFov, kParamCamFov, PresetValueKind::Double, 0},
    {kParamDefocus, kParamDefocus, PresetValueKind::Double, 0},
    {kParamDepthBlur, kParamDepthBlur, PresetValueKind::Double, 0},
    {kParamEdgeSoft, kParamEdgeSoft, PresetValueKind::Double, 0},
    {kParamEdgeMode, kParamEdgeMode, PresetValueKind::Choice, 0},
    {kPresetKeyBgR, kParamBgColor, PresetValueKind::Colour, 0},
    {kPresetKeyBgG, kParamBgColor, PresetValueKind::Colour, 1},
    {kPresetKeyBgB, kParamBgColor, PresetValueKind::Colour, 2},
    {kParamMotionBlur, kParamMotionBlur, PresetValueKind::Boolean, 0},
    {kParamMbQuality, kParamMbQuality, PresetValueKind::Double, 0},
    {kParamShutter, kParamShutter, PresetValueKind::Double, 0},
    {kParamBulgeEnable, kParamBulgeEnable, PresetValueKind::Boolean, 0},
    {kParamBlurEnable, kParamBlurEnable, PresetValueKind::Boolean, 0},
    {kParamAutoFocus, kParamAutoFocus, PresetValueKind::Boolean, 0},
    {kParamFocusRange, kParamFocusRange, PresetValueKind::Double, 0},
    {kParamBrightness, kParamBrightness, PresetValueKind::Double, 0},
    {kParamInputGamma, kParamInputGamma, PresetValueKind::Double, 0},
    {kParamSatBoost, kParamSatBoost, PresetValueKind::Double, 0},
    {kParamTonemap, kParamTonemap, PresetValueKind::Double, 0},
    {kParamCamMotion, kParamCamMotion, PresetValueKind::Choice, 0},
    {kParamMotionSpeed, kParamMotionSpeed, PresetValueKind::Double, 0},
    {kParamMotionAmount, kParamMotionAmount, PresetValueKind::Double, 0},
    {kParamFocusReact, kParamFocusReact, PresetValueKind::Double, 0},
    {kParamTransIn, kParamTransIn, PresetValueKind::Choice, 0},
    {kParamTransOut, kParamTransOut, PresetValueKind::Choice, 0},
    {kParamTransInDur, kParamTransInDur, PresetValueKind::Double, 0},
    {kParamTransOutDur, kParamTransOutDur, PresetValueKind::Double, 0},
    {kParamTransDelay, kParamTransDelay, PresetValueKind::Double, 0},
    {kParamTransStrength, kParamTransStrength, PresetValueKind::Double, 0},
    {kParamOverlay, kParamOverlay, PresetValueKind::Choice, 0},
    {kParamOverlayAmt, kParamOverlayAmt, PresetValueKind::Double, 0},
    {kParamFrameHold, kParamFrameHold, PresetValueKind::Double, 0},
    {kParamQuality, kParamQuality, PresetValueKind::Choice, 0},
    {kParamMix, kParamMix, PresetValueKind::Double, 0},
};

// A colour's three keys must follow each other, red first: the writer reads
// the colour once for all three and the reader sets it from all three.
constexpr bool colourKeysAreTriples()
{
    for (int i = 0; i < kUserPresetKeyCount; ++i) {
        const UserPresetKey& red = kUserPresetKeys[i];
        if (red.kind != PresetValueKind::Colour)
            continue;
        if (red.component != 0 || i + 2 >= kUserPresetKeyCount)
            return false;
        for (int c = 1; c < 3; ++c) {
            const UserPresetKey& next = kUserPresetKeys[i + c];
            if (next.kind != PresetValueKind::Colour || next.component != c ||
                next.param != red.param)
                return false;
        }
        i += 2;
    }
    return true;
}
static_assert(colourKeysAreTriples(), "colour keys come as red, green, blue triples");

}  // namespace ostrel
