// The effect's clips and its one parameter page, in the order the host shows
// them. The description is the same in every context.

#include "BuiltinLooks.h"
#include "OstrelCRTFactory.h"
#include "ParamNames.h"
#include "PresetFolder.h"

#include <iterator>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Option texts of `transIn` and `transOut`, in TransitionType order.
constexpr const char* kTransitionNames[] = {
    "None",           "Chromatic Glow", "CRT Power On", "Signal Lock",
    "Channel Build",  "Pixel Dissolve", "Iris Reveal",  "Scanline Wipe",
    "Glitch Slices",  "Bloom Flash",    "Hue Drift",
};

// Option 0 of `preset` and `blurPreset`, before the looks of the tables.
constexpr char kNoPresetOption[] = "None (Custom)";

using Group = OFX::GroupParamDescriptor;

// Gives the label, short label and long label the same text, so a host shows one name whichever of
// the three it picks. It takes the base descriptor, which lets groups and buttons go through it as
// well as value parameters.
void setLabels(OFX::ParamDescriptor& param, const char* label)
{
    param.setLabels(label, label, label);
}

// Builds a slider whose hard limits and slider span start out equal. A caller that wants a
// narrower slider or another step has to change them on the returned pointer, as `bulge` does
// below. The descriptor belongs to `desc`, so the pointer is only borrowed and must not be
// deleted. A null `parent` leaves the parameter at the top level, outside the groups.
OFX::DoubleParamDescriptor* defineDoubleParam(OFX::ImageEffectDescriptor& desc, const char* name,
                                              const char* label, const char* hint, double dflt,
                                              double min, double max, const Group* parent)
{
    OFX::DoubleParamDescriptor* param = desc.defineDoubleParam(name);
    setLabels(*param, label);
    // The script name is the parameter name, so an expression or script in the host uses the same
    // identifier as the code.
    param->setScriptName(name);
    param->setHint(hint);
    param->setDefault(dflt);
    param->setRange(min, max);
    // The step is in the parameter's own units and does not scale with the range: it is 0.01 for a
    // 0 to 1 amount and also for an angle from -180 to 180.
    param->setIncrement(0.01);
    // `setRange` bounds the value itself and `setDisplayRange` only the slider. Setting both from
    // `min` and `max` lets the whole legal range be dragged.
    param->setDisplayRange(min, max);
    if (parent)
        param->setParent(*parent);
    return param;
}

// A group holds no list of its members. Each child names its group through `setParent`, so the
// group must be defined before the parameters that go inside it. `open` is only the initial state
// of the twirl-down in the host.
Group* defineGroup(OFX::ImageEffectDescriptor& desc, const char* name, const char* label,
                   bool open)
{
    Group* group = desc.defineGroupParam(name);
    setLabels(*group, label);
    group->setOpen(open);
    return group;
}

// Choice options carry their text only: an option label would be appended to
// the hint.
OFX::ChoiceParamDescriptor* defineChoice(OFX::ImageEffectDescriptor& desc, const char* name,
                                         const char* label, const char* hint,
                                         const std::vector<std::string>& options, int dflt,
                                         const Group* parent)
{
    // The value of a choice is the zero-based position of its option, and that number is what a
    // project stores. Inserting or reordering options changes what saved projects mean, so a new
    // option belongs at the end of the list, with the code that reads the index updated to match.
    OFX::ChoiceParamDescriptor* param = desc.defineChoiceParam(name);
    setLabels(*param, label);
    param->setHint(hint);
    for (const std::string& option : options)
        param->appendOption(option);
    // `dflt` is an index into `options` and must be smaller than its size. For example, 1 in the
    // quality list selects "Preview".
    param->setDefault(dflt);
    if (parent)
        param->setParent(*parent);
    return param;
}

// "None (Custom)", then one option per row of a look table.
template <class Look, size_t N>
std::vector<std::string> lookOptions(const Look (&looks)[N])
{
    // The extra first entry shifts the table by one: option 0 is no look, option 1 is row 0 and
    // option 3 is row 2. Code that turns the chosen option back into a row must test for 0 and
    // then subtract 1.
    std::vector<std::string> options{kNoPresetOption};
    for (const Look& look : looks)
        options.emplace_back(look.name);
    return options;
}

// Copies the name table into strings for `defineChoice`. Both transition menus are filled from
// this one function, so the same index means the same transition in each; "Scanline Wipe", for
// instance, is 7 in both.
std::vector<std::string> transitionOptions()
{
    // The braces pick the iterator-range constructor, because a pointer into the table cannot
    // convert to a string and the two arguments therefore cannot be taken as two elements. The
    // result has one string per table entry, eleven in total.
    return {std::begin(kTransitionNames), std::end(kTransitionNames)};
}

// Defines a checkbox. `parent` is dereferenced without a test, so unlike `defineChoice` this
// helper needs a real group; a checkbox at the top level would need the null check added first.
OFX::BooleanParamDescriptor* defineBoolean(OFX::ImageEffectDescriptor& desc, const char* name,
                                           const char* label, const char* hint, bool dflt,
                                           const Group* parent)
{
    OFX::BooleanParamDescriptor* param = desc.defineBooleanParam(name);
    setLabels(*param, label);
    param->setHint(hint);
    param->setDefault(dflt);
    param->setParent(*parent);
    return param;
}

// A push button holds no value, so there is no default to set. A click reaches the effect instance
// as a parameter change under `name`, and that is where the action has to be carried out.
OFX::PushButtonParamDescriptor* defineButton(OFX::ImageEffectDescriptor& desc, const char* name,
                                             const char* label, const char* hint,
                                             const Group* parent)
{
    OFX::PushButtonParamDescriptor* param = desc.definePushButtonParam(name);
    setLabels(*param, label);
    param->setHint(hint);
    if (parent)
        param->setParent(*parent);
    return param;
}

// Defines a text field and leaves the string type at the host's default, a single line. A caller
// that needs another kind sets it on the returned descriptor. `parent` must not be null.
OFX::StringParamDescriptor* defineString(OFX::ImageEffectDescriptor& desc, const char* name,
                                         const char* label, const char* hint,
                                         const std::string& dflt, const Group* parent)
{
    OFX::StringParamDescriptor* param = desc.defineStringParam(name);
    setLabels(*param, label);
    param->setHint(hint);
    param->setDefault(dflt);
    param->setParent(*parent);
    return param;
}

// A centre the overlay can drag: the default is the middle of the project,
// while every value read or written is in canonical coordinates.
OFX::Double2DParamDescriptor* defineCentre(OFX::ImageEffectDescriptor& desc, const char* name,
                                           const char* label, const char* hint,
                                           const Group* parent)
{
    OFX::Double2DParamDescriptor* param = desc.defineDouble2DParam(name);
    setLabels(*param, label);
    param->setHint(hint);
    // An absolute position, as opposed to a size or an offset, moves with the project's origin and
    // is what hosts expect of a point in the image.
    param->setDoubleType(OFX::eDoubleTypeXYAbsolute);
    // This applies to the default only. In a 1920 by 1080 project with its origin at 0, the
    // default 0.5, 0.5 becomes 960, 540. Without this line the same numbers would be read as
    // canonical units and the point would sit half a unit from the origin, in the bottom left
    // corner.
    param->setDefaultCoordinateSystem(OFX::eCoordinatesNormalised);
    param->setDefault(0.5, 0.5);
    param->setDimensionLabels("x", "y");
    param->setParent(*parent);
    return param;
}

// Defines a colour of three channels, each given as a fraction where 1 is full. There is no alpha
// in the parameter, so code that needs one has to supply it. `parent` must not be null.
OFX::RGBParamDescriptor* defineColour(OFX::ImageEffectDescriptor& desc, const char* name,
                                      const char* label, const char* hint, double r, double g,
                                      double b, const Group* parent)
{
    OFX::RGBParamDescriptor* param = desc.defineRGBParam(name);
    setLabels(*param, label);
    param->setHint(hint);
    param->setDefault(r, g, b);
    param->setParent(*parent);
    return param;
}

}  // namespace

// Declares the clips, then defines each parameter and adds it to the page in the same statement,
// which keeps definition order and page order identical. Moving a statement therefore moves the
// control in both. Parameter names must be unique within the effect, and the instance must fetch
// each one by the name and type used here: asking for `seed` as a double, for example, fails at
// run time because it is an integer.
void OstrelCRTFactory::describeInContext(OFX::ImageEffectDescriptor& desc,
                                         OFX::ContextEnum /*context*/)
{
    // The source and output clips use the names that the OpenFX standard fixes for them. A host
    // looks them up by these names, so they cannot be renamed freely.
    OFX::ClipDescriptor* source = desc.defineClip(kOfxImageEffectSimpleSourceClipName);
    source->addSupportedComponent(OFX::ePixelComponentRGBA);
    // Needed before the effect may fetch source frames at times other than the one being rendered.
    // The output clip has no such setting because it is only written at the current time.
    source->setTemporalClipAccess(true);
    // Asks for whole images instead of tiles, so a pixel may be computed from source positions far
    // away from it. The output clip makes the same request.
    source->setSupportsTiles(false);
    source->setIsMask(false);

    OFX::ClipDescriptor* output = desc.defineClip(kOfxImageEffectOutputClipName);
    output->addSupportedComponent(OFX::ePixelComponentRGBA);
    output->setSupportsTiles(false);

    // The groups below are not added to the page themselves. Only their members are, and the
    // nesting comes from each member's parent.
    OFX::PageParamDescriptor* page = desc.definePageParam(kPageControls);

    // The first three controls and `mix` at the very end pass no parent. They are the only ones
    // that stay visible whichever groups are folded.
    page->addChild(*defineButton(desc, kParamOstrelWeb, kParamOstrelWebLabel, kParamOstrelWebHint,
                                 nullptr));
    {
        // A look writes other parameters, and those ask for the render.
        OFX::ChoiceParamDescriptor* preset = defineChoice(
            desc, kParamPreset, kParamPresetLabel, kParamPresetHint, lookOptions(kPresets), 0,
            nullptr);
        // The helper leaves evaluation on, so it has to be switched off here, after the parameter
        // exists. The instance is still told of the change, which is what allows the look to be
        // applied.
        preset->setEvaluateOnChange(false);
        page->addChild(*preset);
    }
    page->addChild(*defineChoice(desc, kParamQuality, kParamQualityLabel, kParamQualityHint,
                                 {"Draft", "Preview", "High", "Ultra"}, 1, nullptr));

    // The only group that starts open; the others are created folded.
    const Group* presets =
        defineGroup(desc, kParamUserPresetGroup, kParamUserPresetGroupLabel, true);
    page->addChild(*defineString(desc, kParamPresetName, kParamPresetNameLabel,
                                 kParamPresetNameHint, "My Preset", presets));
    page->addChild(*defineButton(desc, kParamSavePreset, kParamSavePresetLabel,
                                 kParamSavePresetHint, presets));
    page->addChild(*defineButton(desc, kParamLoadPreset, kParamLoadPresetLabel,
                                 kParamLoadPresetHint, presets));
    {
        // `defaultPresetFolder()` runs while the host describes the effect, not when an instance
        // is created. The path is thus settled once per description and becomes the default of
        // every new instance.
        OFX::StringParamDescriptor* folder =
            defineString(desc, kParamPresetFolder, kParamPresetFolderLabel,
                         kParamPresetFolderHint, defaultPresetFolder(), presets);
        // Marks the string as a path so that a host can offer a file browser beside the text
        // field. The value itself remains an ordinary string.
        folder->setStringType(OFX::eStringTypeFilePath);
        page->addChild(*folder);
    }
    page->addChild(*defineButton(desc, kParamOpenFolder, kParamOpenFolderLabel,
                                 kParamOpenFolderHint, presets));

    const Group* io = defineGroup(desc, kParamIoGroup, kParamIoGroupLabel, false);
    page->addChild(*defineDoubleParam(desc, kParamBrightness, kParamBrightnessLabel,
                                      kParamBrightnessHint, 1, 0, 4, io));
    // The limits are reciprocal, 1/4 and 4, so the range reaches equally far either side of 1 in
    // ratio, and zero is outside it. `blurAspect` follows the same pattern with 1/5 and 5.
    page->addChild(*defineDoubleParam(desc, kParamInputGamma, kParamInputGammaLabel,
                                      kParamInputGammaHint, 1, 0.25, 4, io));
    page->addChild(*defineDoubleParam(desc, kParamSatBoost, kParamSatBoostLabel,
                                      kParamSatBoostHint, 1, 0, 3, io));
    page->addChild(*defineDoubleParam(desc, kParamTonemap, kParamTonemapLabel,
                                      kParamTonemapHint, 0, 0, 1, io));
    page->addChild(*defineDoubleParam(desc, kParamViewerHandleScale, kParamViewerHandleScaleLabel,
                                      kParamViewerHandleScaleHint, 1, 0.5, 4, io));

    const Group* matrix = defineGroup(desc, kParamMatrixGroup, kParamMatrixGroupLabel, false);
    // The position in the list is the mask number: 0 for the stripes, 1 for the slots and 2 for
    // the dots.
    page->addChild(*defineChoice(desc, kParamMaskType, kParamMaskTypeLabel, kParamMaskTypeHint,
                                 {"RGB Stripe / Aperture Grille", "Slot Mask",
                                  "Shadow Mask (Dots)"},
                                 0, matrix));
    page->addChild(*defineDoubleParam(desc, kParamPitch, kParamPitchLabel, kParamPitchHint, 6, 1.5,
                                      64, matrix));
    page->addChild(*defineDoubleParam(desc, kParamFillRatio, kParamFillRatioLabel,
                                      kParamFillRatioHint, 0.85, 0.2, 1, matrix));
    page->addChild(*defineDoubleParam(desc, kParamCellSoftness, kParamCellSoftnessLabel,
                                      kParamCellSoftnessHint, 0.25, 0, 1, matrix));
    page->addChild(*defineDoubleParam(desc, kParamMaskStrength, kParamMaskStrengthLabel,
                                      kParamMaskStrengthHint, 0.85, 0, 1, matrix));
    page->addChild(*defineDoubleParam(desc, kParamBrightComp, kParamBrightCompLabel,
                                      kParamBrightCompHint, 0.8, 0, 1, matrix));
    page->addChild(*defineDoubleParam(desc, kParamPixelate, kParamPixelateLabel,
                                      kParamPixelateHint, 0.6, 0, 1, matrix));

    const Group* screen = defineGroup(desc, kParamScreenGroup, kParamScreenGroupLabel, false);
    page->addChild(*defineBoolean(desc, kParamBulgeEnable, kParamBulgeEnableLabel,
                                  kParamBulgeEnableHint, true, screen));
    {
        // Strong bulges stay reachable by typing; the slider keeps to the useful span.
        OFX::DoubleParamDescriptor* bulge = defineDoubleParam(
            desc, kParamBulge, kParamBulgeLabel, kParamBulgeHint, 0.12, -8, 8, screen);
        // These two calls must follow `defineDoubleParam`, which has already set a span of -8 to 8
        // and a step of 0.01. The hard limits stay as they were, so 5.5 can be typed although the
        // slider stops at 3. Code that reads the value has to handle the full -8 to 8.
        bulge->setDisplayRange(-3, 3);
        bulge->setIncrement(0.02);
        page->addChild(*bulge);
    }
    page->addChild(*defineCentre(desc, kParamBulgeCenter, kParamBulgeCenterLabel,
                                 kParamBulgeCenterHint, screen));
    page->addChild(*defineBoolean(desc, kParamAutoFocusBulge, kParamAutoFocusBulgeLabel,
                                  kParamAutoFocusBulgeHint, false, screen));
    page->addChild(*defineDoubleParam(desc, kParamVignette, kParamVignetteLabel,
                                      kParamVignetteHint, 0.25, 0, 1, screen));
    page->addChild(*defineDoubleParam(desc, kParamAberration, kParamAberrationLabel,
                                      kParamAberrationHint, 0.3, 0, 4, screen));
    page->addChild(*defineDoubleParam(desc, kParamPosterize, kParamPosterizeLabel,
                                      kParamPosterizeHint, 0, 0, 1, screen));
    page->addChild(*defineDoubleParam(desc, kParamMono, kParamMonoLabel, kParamMonoHint, 0, 0, 1,
                                      screen));
    page->addChild(*defineDoubleParam(desc, kParamBulbRefl, kParamBulbReflLabel,
                                      kParamBulbReflHint, 0, 0, 1, screen));
    page->addChild(*defineColour(desc, kParamScreenTint, kParamScreenTintLabel,
                                 kParamScreenTintHint, 1, 1, 1, screen));

    const Group* cam = defineGroup(desc, kParamCamGroup, kParamCamGroupLabel, false);
    page->addChild(*defineDoubleParam(desc, kParamCamTiltX, kParamCamTiltXLabel,
                                      kParamCamTiltXHint, 0, -75, 75, cam));
    page->addChild(*defineDoubleParam(desc, kParamCamTiltY, kParamCamTiltYLabel,
                                      kParamCamTiltYHint, 0, -75, 75, cam));
    page->addChild(*defineDoubleParam(desc, kParamCamRoll, kParamCamRollLabel, kParamCamRollHint,
                                      0, -180, 180, cam));
    page->addChild(*defineDoubleParam(desc, kParamCamZoom, kParamCamZoomLabel, kParamCamZoomHint,
                                      1, 0.1, 5, cam));
    // The range is lopsided on purpose of its limits: -3 on one side and 8 on the other, so the
    // default of 0 is not in the middle of the slider.
    page->addChild(*defineDoubleParam(desc, kParamDolly, kParamDollyLabel, kParamDollyHint, 0, -3,
                                      8, cam));
    page->addChild(*defineDoubleParam(desc, kParamCamPanX, kParamCamPanXLabel, kParamCamPanXHint,
                                      0, -2, 2, cam));
    page->addChild(*defineDoubleParam(desc, kParamCamPanY, kParamCamPanYLabel, kParamCamPanYHint,
                                      0, -2, 2, cam));
    page->addChild(*defineDoubleParam(desc, kParamCamFov, kParamCamFovLabel, kParamCamFovHint, 30,
                                      5, 90, cam));
    page->addChild(*defineDoubleParam(desc, kParamDefocus, kParamDefocusLabel, kParamDefocusHint,
                                      0, 0, 1, cam));
    page->addChild(*defineDoubleParam(desc, kParamDepthBlur, kParamDepthBlurLabel,
                                      kParamDepthBlurHint, 0, 0, 1, cam));
    page->addChild(*defineDoubleParam(desc, kParamEdgeSoft, kParamEdgeSoftLabel,
                                      kParamEdgeSoftHint, 0.004, 0, 0.1, cam));
    page->addChild(*defineChoice(desc, kParamEdgeMode, kParamEdgeModeLabel, kParamEdgeModeHint,
                                 {"Transparent", "Background Colour", "Duplicate (stretch edges)",
                                  "Wrap (tile)", "Mirror"},
                                 0, cam));
    page->addChild(*defineColour(desc, kParamBgColor, kParamBgColorLabel, kParamBgColorHint, 0, 0,
                                 0, cam));
    // Motion is off by default, but speed and amount below already stand at 1, so picking a motion
    // has a visible setting to work with at once.
    page->addChild(*defineChoice(desc, kParamCamMotion, kParamCamMotionLabel, kParamCamMotionHint,
                                 {"None", "Slow Drift", "Orbit", "Push In", "Pull Back",
                                  "Handheld", "Macro Sweep", "Breathe"},
                                 0, cam));
    page->addChild(*defineDoubleParam(desc, kParamMotionSpeed, kParamMotionSpeedLabel,
                                      kParamMotionSpeedHint, 1, 0.1, 3, cam));
    page->addChild(*defineDoubleParam(desc, kParamMotionAmount, kParamMotionAmountLabel,
                                      kParamMotionAmountHint, 1, 0, 2, cam));
    page->addChild(*defineDoubleParam(desc, kParamFocusReact, kParamFocusReactLabel,
                                      kParamFocusReactHint, 0.5, 0, 2, cam));

    const Group* motionBlur =
        defineGroup(desc, kParamMotionBlurGroup, kParamMotionBlurGroupLabel, false);
    page->addChild(*defineBoolean(desc, kParamMotionBlur, kParamMotionBlurLabel,
                                  kParamMotionBlurHint, false, motionBlur));
    // A double, like the transition durations and `frameHold`, so values between whole numbers can
    // be stored, such as 8.5. Code that needs a count must convert it.
    page->addChild(*defineDoubleParam(desc, kParamMbQuality, kParamMbQualityLabel,
                                      kParamMbQualityHint, 8, 2, 16, motionBlur));
    page->addChild(*defineDoubleParam(desc, kParamShutter, kParamShutterLabel, kParamShutterHint,
                                      180, 0, 360, motionBlur));

    const Group* blur = defineGroup(desc, kParamBlurGroup, kParamBlurGroupLabel, false);
    page->addChild(*defineBoolean(desc, kParamBlurEnable, kParamBlurEnableLabel,
                                  kParamBlurEnableHint, true, blur));
    page->addChild(*defineChoice(desc, kParamBlurType, kParamBlurTypeLabel, kParamBlurTypeHint,
                                 {"Radial Field", "Gaussian (uniform)", "Directional", "Zoom",
                                  "Spin", "Radial Soft"},
                                 0, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurAmount, kParamBlurAmountLabel,
                                      kParamBlurAmountHint, 30, 0, 120, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurAngle, kParamBlurAngleLabel,
                                      kParamBlurAngleHint, 0, -180, 180, blur));
    {
        // Built the same way as `preset`, but from the blur table, so its indices are unrelated to
        // those of `preset`. Both share the rule that option 0 is no look.
        OFX::ChoiceParamDescriptor* blurPreset =
            defineChoice(desc, kParamBlurPreset, kParamBlurPresetLabel, kParamBlurPresetHint,
                         lookOptions(kBlurPresets), 0, blur);
        blurPreset->setEvaluateOnChange(false);
        page->addChild(*blurPreset);
    }
    page->addChild(*defineDoubleParam(desc, kParamSmear, kParamSmearLabel, kParamSmearHint, 0, 0,
                                      1, blur));
    page->addChild(*defineDoubleParam(desc, kParamGhosting, kParamGhostingLabel,
                                      kParamGhostingHint, 0, 0, 1, blur));
    // Inner and outer are independent parameters with different maximums, 50 and 120. Nothing in
    // their definitions keeps them in order, so an inner of 40 with an outer of 10 is a legal
    // pair.
    page->addChild(*defineDoubleParam(desc, kParamBlurInner, kParamBlurInnerLabel,
                                      kParamBlurInnerHint, 0, 0, 50, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurOuter, kParamBlurOuterLabel,
                                      kParamBlurOuterHint, 0, 0, 120, blur));
    page->addChild(*defineCentre(desc, kParamBlurCenter, kParamBlurCenterLabel,
                                 kParamBlurCenterHint, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurWidth, kParamBlurWidthLabel,
                                      kParamBlurWidthHint, 0.25, 0, 1.5, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurFalloff, kParamBlurFalloffLabel,
                                      kParamBlurFalloffHint, 0.5, 0.01, 2, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurAspect, kParamBlurAspectLabel,
                                      kParamBlurAspectHint, 1, 0.2, 5, blur));
    page->addChild(*defineDoubleParam(desc, kParamBlurRot, kParamBlurRotLabel, kParamBlurRotHint,
                                      0, -180, 180, blur));

    const Group* blur3d = defineGroup(desc, kParamBlur3dGroup, kParamBlur3dGroupLabel, false);
    // Separate from `autoFocusBulge` in the screen group: this one starts on, that one starts off,
    // and each has to be read on its own.
    page->addChild(*defineBoolean(desc, kParamAutoFocus, kParamAutoFocusLabel,
                                  kParamAutoFocusHint, true, blur3d));
    page->addChild(*defineCentre(desc, kParamFocus3dCenter, kParamFocus3dCenterLabel,
                                 kParamFocus3dCenterHint, blur3d));
    page->addChild(*defineDoubleParam(desc, kParamFocusRange, kParamFocusRangeLabel,
                                      kParamFocusRangeHint, 1, 0, 5, blur3d));

    const Group* scan = defineGroup(desc, kParamScanGroup, kParamScanGroupLabel, false);
    page->addChild(*defineDoubleParam(desc, kParamScanIntensity, kParamScanIntensityLabel,
                                      kParamScanIntensityHint, 0.5, 0, 1, scan));
    page->addChild(*defineDoubleParam(desc, kParamScanWidth, kParamScanWidthLabel,
                                      kParamScanWidthHint, 0.4, 0.05, 0.9, scan));
    page->addChild(*defineDoubleParam(desc, kParamScanSoftness, kParamScanSoftnessLabel,
                                      kParamScanSoftnessHint, 0.3, 0, 1, scan));
    page->addChild(*defineDoubleParam(desc, kParamScanSpeed, kParamScanSpeedLabel,
                                      kParamScanSpeedHint, 0, -2, 2, scan));

    const Group* defects = defineGroup(desc, kParamDefectsGroup, kParamDefectsGroupLabel, false);
    // All controls in this group default to 0, the seed included. Their scales differ, though:
    // `jitterAmt` runs to 20 while the other amounts stop at 1.
    page->addChild(*defineDoubleParam(desc, kParamFlickerAmt, kParamFlickerAmtLabel,
                                      kParamFlickerAmtHint, 0, 0, 1, defects));
    page->addChild(*defineDoubleParam(desc, kParamRollingBand, kParamRollingBandLabel,
                                      kParamRollingBandHint, 0, 0, 1, defects));
    page->addChild(*defineDoubleParam(desc, kParamJitterAmt, kParamJitterAmtLabel,
                                      kParamJitterAmtHint, 0, 0, 20, defects));
    page->addChild(*defineDoubleParam(desc, kParamLineTear, kParamLineTearLabel,
                                      kParamLineTearHint, 0, 0, 1, defects));
    page->addChild(*defineDoubleParam(desc, kParamDropout, kParamDropoutLabel, kParamDropoutHint,
                                      0, 0, 1, defects));
    page->addChild(*defineDoubleParam(desc, kParamNoiseAmt, kParamNoiseAmtLabel,
                                      kParamNoiseAmtHint, 0, 0, 1, defects));
    {
        // Any seed up to 10000 can be typed; the slider covers the first hundred.
        OFX::IntParamDescriptor* seed = desc.defineIntParam(kParamSeed);
        setLabels(*seed, kParamSeedLabel);
        seed->setHint(kParamSeedHint);
        seed->setDefault(0);
        seed->setRange(0, 10000);
        seed->setDisplayRange(0, 100);
        seed->setParent(*defects);
        page->addChild(*seed);
    }

    const Group* glow = defineGroup(desc, kParamGlowGroup, kParamGlowGroupLabel, false);
    page->addChild(*defineDoubleParam(desc, kParamGlowIntensity, kParamGlowIntensityLabel,
                                      kParamGlowIntensityHint, 0.4, 0, 3, glow));
    page->addChild(*defineDoubleParam(desc, kParamGlowThreshold, kParamGlowThresholdLabel,
                                      kParamGlowThresholdHint, 0.6, 0, 2, glow));
    page->addChild(*defineDoubleParam(desc, kParamGlowRadius, kParamGlowRadiusLabel,
                                      kParamGlowRadiusHint, 1.5, 0.5, 4, glow));

    const Group* trans = defineGroup(desc, kParamTransGroup, kParamTransGroupLabel, false);
    page->addChild(*defineChoice(desc, kParamTransIn, kParamTransInLabel, kParamTransInHint,
                                 transitionOptions(), 0, trans));
    page->addChild(*defineChoice(desc, kParamTransOut, kParamTransOutLabel, kParamTransOutHint,
                                 transitionOptions(), 0, trans));
    // Durations start at 1 and so cannot be set to zero, whereas the delay below may be 0.
    page->addChild(*defineDoubleParam(desc, kParamTransInDur, kParamTransInDurLabel,
                                      kParamTransInDurHint, 20, 1, 240, trans));
    page->addChild(*defineDoubleParam(desc, kParamTransOutDur, kParamTransOutDurLabel,
                                      kParamTransOutDurHint, 20, 1, 240, trans));
    page->addChild(*defineDoubleParam(desc, kParamTransDelay, kParamTransDelayLabel,
                                      kParamTransDelayHint, 0, 0, 240, trans));
    page->addChild(*defineDoubleParam(desc, kParamTransStrength, kParamTransStrengthLabel,
                                      kParamTransStrengthHint, 1, 0, 1, trans));

    const Group* ov = defineGroup(desc, kParamOvGroup, kParamOvGroupLabel, false);
    // This list happens to have eleven entries like the transitions, but it has its own order:
    // "Strobe" is 3 and "Dream Glow" is 10. The amount below defaults to 0.6, so an overlay chosen
    // here does not start from zero.
    page->addChild(*defineChoice(desc, kParamOverlay, kParamOverlayLabel, kParamOverlayHint,
                                 {"None", "Posterize Hard", "Choppy (low FPS)", "Strobe",
                                  "Invert Flash", "Hue Cycle", "Duotone", "Solarize",
                                  "VHS Glitch", "High Contrast", "Dream Glow"},
                                 0, ov));
    page->addChild(*defineDoubleParam(desc, kParamOverlayAmt, kParamOverlayAmtLabel,
                                      kParamOverlayAmtHint, 0.6, 0, 1, ov));
    page->addChild(*defineDoubleParam(desc, kParamFrameHold, kParamFrameHoldLabel,
                                      kParamFrameHoldHint, 5, 1, 12, ov));

    // Defined last so that it closes the page, below the folded groups.
    page->addChild(*defineDoubleParam(desc, kParamMix, kParamMixLabel, kParamMixHint, 1, 0, 1,
                                      nullptr));
}

}  // namespace ostrel
