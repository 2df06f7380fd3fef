/*
 * Connects the host's calls on one effect instance to the parameter handles fetched at
 * construction. For a frame, the host can learn from isIdentity that the source may pass through,
 * and from getFramesNeeded which source time is wanted; render then builds a fresh processor and
 * hands it to the set-up. Edits and button presses arrive through changedParam, which picks the
 * action by parameter name. The held time comes from one helper, so the frame announced to the
 * host follows the same rule wherever that helper is used.
 */
#include "OstrelCRTPlugin.h"

#include "BuiltinLooks.h"
#include "CRTProcessor.h"
#include "EnsureDir.h"
#include "ParamNames.h"
#include "PresetFolder.h"
#include "RenderValues.h"
#include "launcher/Launcher.h"

namespace ostrel {

// Each fetch names a parameter and its type, and the support library throws when the name is
// unknown or the type differs from the described one. A parameter added here therefore has to be
// described under the same name and type, or no instance can be created.
OstrelCRTPlugin::OstrelCRTPlugin(OfxImageEffectHandle handle) : OFX::ImageEffect(handle)
{
    // These are the standard OpenFX clip names, so the description has to define clips under
    // exactly these two.
    dstClip = fetchClip(kOfxImageEffectOutputClipName);
    srcClip = fetchClip(kOfxImageEffectSimpleSourceClipName);

    preset = fetchChoiceParam(kParamPreset);
    camMotion = fetchChoiceParam(kParamCamMotion);
    motionSpeed = fetchDoubleParam(kParamMotionSpeed);
    motionAmount = fetchDoubleParam(kParamMotionAmount);
    focusReact = fetchDoubleParam(kParamFocusReact);
    mono = fetchDoubleParam(kParamMono);
    brightness = fetchDoubleParam(kParamBrightness);
    inputGamma = fetchDoubleParam(kParamInputGamma);
    satBoost = fetchDoubleParam(kParamSatBoost);
    tonemap = fetchDoubleParam(kParamTonemap);
    bulbRefl = fetchDoubleParam(kParamBulbRefl);
    quality = fetchChoiceParam(kParamQuality);
    smear = fetchDoubleParam(kParamSmear);
    ghosting = fetchDoubleParam(kParamGhosting);
    maskType = fetchChoiceParam(kParamMaskType);
    pitch = fetchDoubleParam(kParamPitch);
    fillRatio = fetchDoubleParam(kParamFillRatio);
    cellSoftness = fetchDoubleParam(kParamCellSoftness);
    maskStrength = fetchDoubleParam(kParamMaskStrength);
    brightComp = fetchDoubleParam(kParamBrightComp);
    pixelate = fetchDoubleParam(kParamPixelate);
    scanIntensity = fetchDoubleParam(kParamScanIntensity);
    scanWidth = fetchDoubleParam(kParamScanWidth);
    scanSoftness = fetchDoubleParam(kParamScanSoftness);
    scanSpeed = fetchDoubleParam(kParamScanSpeed);
    bulge = fetchDoubleParam(kParamBulge);
    vignette = fetchDoubleParam(kParamVignette);
    aberration = fetchDoubleParam(kParamAberration);
    noiseAmt = fetchDoubleParam(kParamNoiseAmt);
    flickerAmt = fetchDoubleParam(kParamFlickerAmt);
    rollingBand = fetchDoubleParam(kParamRollingBand);
    jitterAmt = fetchDoubleParam(kParamJitterAmt);
    lineTear = fetchDoubleParam(kParamLineTear);
    dropout = fetchDoubleParam(kParamDropout);
    posterize = fetchDoubleParam(kParamPosterize);
    screenTint = fetchRGBParam(kParamScreenTint);
    // Fetched as an integer, unlike the numeric sliders around it, so it has to be described as an
    // integer parameter too.
    seed = fetchIntParam(kParamSeed);
    glowIntensity = fetchDoubleParam(kParamGlowIntensity);
    glowThreshold = fetchDoubleParam(kParamGlowThreshold);
    glowRadius = fetchDoubleParam(kParamGlowRadius);
    camTiltX = fetchDoubleParam(kParamCamTiltX);
    camTiltY = fetchDoubleParam(kParamCamTiltY);
    camRoll = fetchDoubleParam(kParamCamRoll);
    camZoom = fetchDoubleParam(kParamCamZoom);
    camPanX = fetchDoubleParam(kParamCamPanX);
    camPanY = fetchDoubleParam(kParamCamPanY);
    camFov = fetchDoubleParam(kParamCamFov);
    defocus = fetchDoubleParam(kParamDefocus);
    depthBlur = fetchDoubleParam(kParamDepthBlur);
    edgeSoft = fetchDoubleParam(kParamEdgeSoft);
    bulgeCenter = fetchDouble2DParam(kParamBulgeCenter);
    blurInner = fetchDoubleParam(kParamBlurInner);
    blurOuter = fetchDoubleParam(kParamBlurOuter);
    blurCenter = fetchDouble2DParam(kParamBlurCenter);
    blurWidth = fetchDoubleParam(kParamBlurWidth);
    blurFalloff = fetchDoubleParam(kParamBlurFalloff);
    blurAspect = fetchDoubleParam(kParamBlurAspect);
    blurRot = fetchDoubleParam(kParamBlurRot);
    bulgeEnable = fetchBooleanParam(kParamBulgeEnable);
    blurEnable = fetchBooleanParam(kParamBlurEnable);
    blurType = fetchChoiceParam(kParamBlurType);
    blurAmount = fetchDoubleParam(kParamBlurAmount);
    blurAngle = fetchDoubleParam(kParamBlurAngle);
    autoFocus = fetchBooleanParam(kParamAutoFocus);
    focus3dCenter = fetchDouble2DParam(kParamFocus3dCenter);
    focusRange = fetchDoubleParam(kParamFocusRange);
    dolly = fetchDoubleParam(kParamDolly);
    autoFocusBulge = fetchBooleanParam(kParamAutoFocusBulge);
    edgeMode = fetchChoiceParam(kParamEdgeMode);
    bgColor = fetchRGBParam(kParamBgColor);
    motionBlur = fetchBooleanParam(kParamMotionBlur);
    mbQuality = fetchDoubleParam(kParamMbQuality);
    shutter = fetchDoubleParam(kParamShutter);
    transIn = fetchChoiceParam(kParamTransIn);
    transOut = fetchChoiceParam(kParamTransOut);
    transInDur = fetchDoubleParam(kParamTransInDur);
    transOutDur = fetchDoubleParam(kParamTransOutDur);
    transDelay = fetchDoubleParam(kParamTransDelay);
    transStrength = fetchDoubleParam(kParamTransStrength);
    overlay = fetchChoiceParam(kParamOverlay);
    overlayAmt = fetchDoubleParam(kParamOverlayAmt);
    frameHold = fetchDoubleParam(kParamFrameHold);
    blurPreset = fetchChoiceParam(kParamBlurPreset);
    presetName = fetchStringParam(kParamPresetName);
    presetFolder = fetchStringParam(kParamPresetFolder);
    savePreset = fetchPushButtonParam(kParamSavePreset);
    loadPreset = fetchPushButtonParam(kParamLoadPreset);
    openFolder = fetchPushButtonParam(kParamOpenFolder);
    ostrelWeb = fetchPushButtonParam(kParamOstrelWeb);
    mix = fetchDoubleParam(kParamMix);
}

OstrelCRTPlugin::~OstrelCRTPlugin() = default;

// Lets the host skip the render when the effect would not show. The two outputs are written only
// when the answer is true.
bool OstrelCRTPlugin::isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& identityClip,
                                 double& identityTime)
{
    // A NaN mix is not <= 0, so it renders.
    if (mix->getValueAtTime(args.time) <= 0.0) {
        identityClip = srcClip;
        // The current time is passed on, not the held one, so at mix 0 the source plays normally
        // even while the "Choppy" overlay is chosen.
        identityTime = args.time;
        return true;
    }
    return false;
}

// Works out which source time stands in for t. Both parameters are read at t itself, so a
// keyframed overlay or hold length takes effect at the frame being rendered.
double OstrelCRTPlugin::heldFrameTime(double t)
{
    int overlayType = 0;
    overlay->getValueAtTime(t, overlayType);
    // Other overlays leave the time alone, and the hold length is not even read for them.
    if (overlayType != kOverlayChoppy)
        return t;
    // The qualifier is needed: inside the class the plain name finds this one-argument member and
    // hides the namespace function of the same name.
    return ostrel::heldFrameTime(overlayType, frameHold->getValueAtTime(t), t);
}

// Without this the host would assume the source is needed at the render time, which differs from
// the held time during a hold.
void OstrelCRTPlugin::getFramesNeeded(const OFX::FramesNeededArguments& args,
                                      OFX::FramesNeededSetter& frames)
{
    const double held = heldFrameTime(args.time);
    // Equal ends ask for a single frame: a held time of 10 gives the range 10 to 10.
    frames.setFramesNeeded(*srcClip, OfxRangeD{held, held});
}

void OstrelCRTPlugin::changedParam(const OFX::InstanceChangedArgs& args,
                                   const std::string& paramName)
{
    // Whole, case-sensitive names; the reason is not looked at, and nothing a
    // look writes is in this list, so looks never set each other off.
    if (paramName == kParamPreset) {
        // Option 0 applies nothing, and the table starts one option later: option 1 takes
        // kPresets[0] and option kPresetCount takes the last entry. The range test also keeps an
        // unexpected index out of the table.
        int option = 0;
        preset->getValue(option);
        if (option >= 1 && option <= kPresetCount)
            applyPreset(kPresets[option - 1], args.time);
    } else if (paramName == kParamBlurPreset) {
        // The chosen option is not passed along, unlike for the full looks above.
        applyBlurPreset();
    } else if (paramName == kParamSavePreset) {
        // The time of the change goes along because parameters can be keyframed and have a value
        // per time.
        saveUserPreset(args.time);
    } else if (paramName == kParamLoadPreset) {
        loadUserPreset();
    } else if (paramName == kParamOpenFolder) {
        openPresetFolder();
    } else if (paramName == kParamOstrelWeb) {
        currentLauncher().open(kShopAddress);
    }
}

// The folder text reaches the opener as its one argument, unchanged and
// uninterpreted. An empty text means the default folder, as it does for
// saving and loading: the opener would refuse an empty argument. A text the
// opener refuses (one it would read as an option) creates no folder either.
void OstrelCRTPlugin::openPresetFolder()
{
    // The default replaces only this local copy; the parameter itself stays empty.
    std::string folder;
    presetFolder->getValue(folder);
    if (folder.empty())
        folder = defaultPresetFolder();
    // This test has to come before ensureDir, otherwise a refused text would still leave a
    // directory behind.
    if (!isLaunchTargetAccepted(folder))
        return;
    // Done before opening, so that a folder nobody has saved to yet can be shown.
    ensureDir(folder);
    currentLauncher().open(folder);
}

void OstrelCRTPlugin::render(const OFX::RenderArguments& args)
{
    // The pixel code works on four floats per pixel, 16 bytes, so another depth or layout would be
    // read with the wrong stride. The exception leaves render, and the support library turns it
    // into the status the host receives.
    if (dstClip->getPixelDepth() != OFX::eBitDepthFloat ||
        dstClip->getPixelComponents() != OFX::ePixelComponentRGBA)
        OFX::throwSuiteStatusException(kOfxStatErrUnsupported);
    // The processor lives for this one call, so its frame buffer and one-time render state are not
    // shared with another render of the same instance.
    CRTProcessor processor(*this);
    setupAndProcess(processor, args);
}

}  // namespace ostrel
