/*
 * Declares the object the host talks to for one use of the effect. Public overrides receive the
 * host's calls; private helpers do the render set-up, the looks, the preset files and the folder
 * button. The constructor fills the handles below, and later calls read current or timed values
 * through them instead of keeping copies. A new parameter needs a handle here, a fetch in the
 * constructor and a matching description.
 */
#pragma once

#include <string>

#include "camera/CameraPose.h"
#include "ofxsImageEffect.h"

namespace ostrel {

// Forward declarations are enough because both types appear here only as references, which keeps
// their headers out of every file that includes this one.
struct CRTPreset;
class CRTProcessor;

// One use of the effect in the host. It holds nothing but handles to its
// clips and parameters (owned by the base) and reads every value through
// them when it is needed.
class OstrelCRTPlugin final : public OFX::ImageEffect {
public:
    // The handle goes straight to the base, which has to be built first because the fetches in the
    // body are base calls.
    explicit OstrelCRTPlugin(OfxImageEffectHandle handle);
    ~OstrelCRTPlugin() override;

    void render(const OFX::RenderArguments& args) override;
    // A true answer means the host uses identityClip at identityTime in place of a render.
    bool isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& identityClip,
                    double& identityTime) override;
    void getFramesNeeded(const OFX::FramesNeededArguments& args,
                         OFX::FramesNeededSetter& frames) override;
    // Buttons arrive here as well: a press is reported as a change of the button's parameter.
    void changedParam(const OFX::InstanceChangedArgs& args, const std::string& paramName) override;

private:
    // Render set-up (RenderSetup.cpp).
    void setupAndProcess(CRTProcessor& processor, const OFX::RenderArguments& args);
    // The Source time a render at t shows (the frame hold of "Choppy").
    double heldFrameTime(double t);
    // The seven keyframed camera values at `time`, before any camera motion.
    CameraPose keyedPoseAt(double time);

    // Looks (presets/ApplyLook.cpp).
    void applyPreset(const CRTPreset& look, double time);
    // Takes neither a look nor a time, so the implementation has to find the chosen option through
    // the `blurPreset` handle.
    void applyBlurPreset();

    // User preset files (presets/UserPresets.cpp).
    void saveUserPreset(double time);
    // No time is passed, unlike for saving.
    void loadUserPreset();
    // The file the two buttons write and read; an empty `presetFolder` is
    // set to the default folder first.
    std::string presetFilePath();

    // Falls back to the default folder when the text is empty and does nothing when the text is
    // refused as a launch target.
    void openPresetFolder();

    // The handles start null and are set in the constructor body, so their declaration order does
    // not matter. They must not be deleted here.
    OFX::Clip* dstClip = nullptr;
    OFX::Clip* srcClip = nullptr;

    // Choice handles yield an option index from 0, not the option's text, so inserting or
    // reordering options changes what an index means.
    OFX::ChoiceParam* preset = nullptr;
    OFX::ChoiceParam* camMotion = nullptr;
    OFX::DoubleParam* motionSpeed = nullptr;
    OFX::DoubleParam* motionAmount = nullptr;
    OFX::DoubleParam* focusReact = nullptr;
    OFX::DoubleParam* mono = nullptr;
    OFX::DoubleParam* brightness = nullptr;
    OFX::DoubleParam* inputGamma = nullptr;
    OFX::DoubleParam* satBoost = nullptr;
    OFX::DoubleParam* tonemap = nullptr;
    OFX::DoubleParam* bulbRefl = nullptr;
    OFX::ChoiceParam* quality = nullptr;
    OFX::DoubleParam* smear = nullptr;
    OFX::DoubleParam* ghosting = nullptr;
    OFX::ChoiceParam* maskType = nullptr;
    OFX::DoubleParam* pitch = nullptr;
    OFX::DoubleParam* fillRatio = nullptr;
    OFX::DoubleParam* cellSoftness = nullptr;
    OFX::DoubleParam* maskStrength = nullptr;
    OFX::DoubleParam* brightComp = nullptr;
    OFX::DoubleParam* pixelate = nullptr;
    OFX::DoubleParam* scanIntensity = nullptr;
    OFX::DoubleParam* scanWidth = nullptr;
    OFX::DoubleParam* scanSoftness = nullptr;
    OFX::DoubleParam* scanSpeed = nullptr;
    OFX::DoubleParam* bulge = nullptr;
    OFX::DoubleParam* vignette = nullptr;
    OFX::DoubleParam* aberration = nullptr;
    OFX::DoubleParam* noiseAmt = nullptr;
    OFX::DoubleParam* flickerAmt = nullptr;
    OFX::DoubleParam* rollingBand = nullptr;
    OFX::DoubleParam* jitterAmt = nullptr;
    OFX::DoubleParam* lineTear = nullptr;
    OFX::DoubleParam* dropout = nullptr;
    OFX::DoubleParam* posterize = nullptr;
    // Colour handles carry three components under one name, so one fetch covers red, green and
    // blue.
    OFX::RGBParam* screenTint = nullptr;
    OFX::IntParam* seed = nullptr;
    OFX::DoubleParam* glowIntensity = nullptr;
    OFX::DoubleParam* glowThreshold = nullptr;
    OFX::DoubleParam* glowRadius = nullptr;
    OFX::DoubleParam* camTiltX = nullptr;
    OFX::DoubleParam* camTiltY = nullptr;
    OFX::DoubleParam* camRoll = nullptr;
    OFX::DoubleParam* camZoom = nullptr;
    OFX::DoubleParam* camPanX = nullptr;
    OFX::DoubleParam* camPanY = nullptr;
    OFX::DoubleParam* camFov = nullptr;
    OFX::DoubleParam* defocus = nullptr;
    OFX::DoubleParam* depthBlur = nullptr;
    OFX::DoubleParam* edgeSoft = nullptr;
    // Two-dimensional handles read and write x and y together, which keeps a point from being half
    // updated.
    OFX::Double2DParam* bulgeCenter = nullptr;
    OFX::DoubleParam* blurInner = nullptr;
    OFX::DoubleParam* blurOuter = nullptr;
    OFX::Double2DParam* blurCenter = nullptr;
    OFX::DoubleParam* blurWidth = nullptr;
    OFX::DoubleParam* blurFalloff = nullptr;
    OFX::DoubleParam* blurAspect = nullptr;
    OFX::DoubleParam* blurRot = nullptr;
    OFX::ChoiceParam* blurType = nullptr;
    OFX::DoubleParam* blurAmount = nullptr;
    OFX::DoubleParam* blurAngle = nullptr;
    // The switch is separate from `bulge`, so turning it off leaves the strength value in place.
    OFX::BooleanParam* bulgeEnable = nullptr;
    OFX::BooleanParam* blurEnable = nullptr;
    OFX::BooleanParam* autoFocus = nullptr;
    OFX::Double2DParam* focus3dCenter = nullptr;
    OFX::DoubleParam* focusRange = nullptr;
    OFX::DoubleParam* dolly = nullptr;
    OFX::BooleanParam* autoFocusBulge = nullptr;
    OFX::ChoiceParam* edgeMode = nullptr;
    OFX::RGBParam* bgColor = nullptr;
    OFX::BooleanParam* motionBlur = nullptr;
    OFX::DoubleParam* mbQuality = nullptr;
    OFX::DoubleParam* shutter = nullptr;
    OFX::ChoiceParam* transIn = nullptr;
    OFX::ChoiceParam* transOut = nullptr;
    OFX::DoubleParam* transInDur = nullptr;
    OFX::DoubleParam* transOutDur = nullptr;
    OFX::DoubleParam* transDelay = nullptr;
    OFX::DoubleParam* transStrength = nullptr;
    OFX::ChoiceParam* overlay = nullptr;
    OFX::DoubleParam* overlayAmt = nullptr;
    // Consulted for the source time only while `overlay` is set to "Choppy".
    OFX::DoubleParam* frameHold = nullptr;
    OFX::ChoiceParam* blurPreset = nullptr;
    OFX::StringParam* presetName = nullptr;
    OFX::StringParam* presetFolder = nullptr;
    OFX::PushButtonParam* savePreset = nullptr;
    OFX::PushButtonParam* loadPreset = nullptr;
    OFX::PushButtonParam* openFolder = nullptr;
    OFX::PushButtonParam* ostrelWeb = nullptr;
    // At or below 0 the instance reports itself as an identity and the render can be skipped.
    OFX::DoubleParam* mix = nullptr;
};

}  // namespace ostrel
