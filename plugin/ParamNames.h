/*
 * Supplies the texts through which the effect's controls are described and found. The constructor
 * of OstrelCRTPlugin fetches its handles by these names, and changedParam compares incoming names
 * with them to choose an action. Constants mostly come in threes: the name is the lookup key,
 * while label and hint are display text. Being inline constexpr arrays, they can sit in a header
 * used by many source files without duplicate definitions. Changing a label is a matter of
 * wording; changing a name breaks whatever stored or looks up the old one.
 */
#pragma once

// Names, labels and hints of the effect's page, groups and parameters.
// The names are the effect's external interface: the host, the instance, the
// looks, the user preset files and the overlay all reach a parameter through
// them, so each is spelt exactly once, here.
//
// OSTREL_SHOP_HOST (the maker's web host, without scheme) is a build setting.

#ifndef OSTREL_SHOP_HOST
#error "OSTREL_SHOP_HOST must be defined by the build"
#endif

namespace ostrel {

// The maker's shop page, opened by the `ostrelWeb` button.
inline constexpr char kShopAddress[] = "https://" OSTREL_SHOP_HOST "/boutique/";

// A page has a name only, without label or hint here, and the instance fetches no handle for it.
inline constexpr char kPageControls[] = "Controls";

// Top level

inline constexpr char kParamOstrelWeb[] = "ostrelWeb";
// The star is not ASCII, so this file has to stay UTF-8. Each star takes three bytes: the 12
// visible characters make 16 bytes before the terminator, so byte length is not character count.
inline constexpr char kParamOstrelWebLabel[] = "✦ VELDMARK ✦";
// The host macro is joined to its neighbours as adjacent string literals, so the build has to
// define it with the quotes included. The path is spelt here and in kShopAddress, and a change has
// to touch both.
inline constexpr char kParamOstrelWebHint[] =
    "OstrelCRT by Veldmark - click to open the shop (" OSTREL_SHOP_HOST "/boutique)";

// A choice whose option 0 applies no look; options from 1 up to kPresetCount select a table entry,
// so the option list and kPresets have to stay in the same order.
inline constexpr char kParamPreset[] = "preset";
inline constexpr char kParamPresetLabel[] = "Preset";
// The look is applied when this choice changes, not on each render, which is why later edits of
// single parameters hold.
inline constexpr char kParamPresetHint[] =
    "Applies a complete look; every parameter stays editable afterwards";

// Read as an option index, so the order of the options matters as much as their text.
inline constexpr char kParamQuality[] = "quality";
inline constexpr char kParamQualityLabel[] = "Quality";
inline constexpr char kParamQualityHint[] =
    "Render quality: Draft/Preview are fastest; High and Ultra supersample the mask to kill "
    "moire (use for export)";

// My Presets

inline constexpr char kParamUserPresetGroup[] = "userPresetGroup";
// Groups are parameters too in OpenFX and share one set of names with the controls inside them,
// hence the "Group" ending on their names.
inline constexpr char kParamUserPresetGroupLabel[] = "My Presets";

// A string parameter. Saving and loading both go by it, so the same text has to be present for a
// preset to be found again.
inline constexpr char kParamPresetName[] = "presetName";
inline constexpr char kParamPresetNameLabel[] = "Preset Name";
inline constexpr char kParamPresetNameHint[] = "Name used when saving or loading your own preset";

// A button holds no value; its press reaches changedParam as this name, compared whole and with
// case.
inline constexpr char kParamSavePreset[] = "savePreset";
inline constexpr char kParamSavePresetLabel[] = "Save Preset";
// The file extension is part of this hint and of the one for loading, so both need the same edit
// if it changes.
inline constexpr char kParamSavePresetHint[] =
    "Writes all current settings to a .crtpreset file in the folder below";

// Handled like the save button, except that the handler passes no time on.
inline constexpr char kParamLoadPreset[] = "loadPreset";
inline constexpr char kParamLoadPresetLabel[] = "Load Preset";
inline constexpr char kParamLoadPresetHint[] =
    "Loads the .crtpreset matching the name above from the folder below";

// An empty text is allowed and stands for the default folder, so code that reads this parameter
// has to replace an empty value before using it as a path.
inline constexpr char kParamPresetFolder[] = "presetFolder";
inline constexpr char kParamPresetFolderLabel[] = "Preset Folder";
inline constexpr char kParamPresetFolderHint[] =
    "Folder where your presets are stored; point it anywhere to import/export (a shared drive, "
    "USB, etc.)";

// The handler creates the folder before opening it, so the button works before the first save. A
// text that the launcher refuses leads to neither step.
inline constexpr char kParamOpenFolder[] = "openFolder";
inline constexpr char kParamOpenFolderLabel[] = "Open Preset Folder";
// Finder is the macOS file manager, so this wording fits that platform.
inline constexpr char kParamOpenFolderHint[] =
    "Reveals the preset folder in Finder to copy presets in or out";

// Input / Output

inline constexpr char kParamIoGroup[] = "ioGroup";
inline constexpr char kParamIoGroupLabel[] = "Input / Output";

// The neutral value is 1 and not 0, because a gain multiplies: 0.5 times 1 stays 0.5.
inline constexpr char kParamBrightness[] = "brightness";
inline constexpr char kParamBrightnessLabel[] = "Brightness";
inline constexpr char kParamBrightnessHint[] = "Input gain; 1 is neutral";

// Also neutral at 1, since raising a value to the power 1 returns it unchanged.
inline constexpr char kParamInputGamma[] = "inputGamma";
inline constexpr char kParamInputGammaLabel[] = "Input Gamma";
inline constexpr char kParamInputGammaHint[] =
    "Gamma applied to the source before everything; 1 is neutral";

// The name and the label differ in word order; lookups go by the name.
inline constexpr char kParamSatBoost[] = "satBoost";
inline constexpr char kParamSatBoostLabel[] = "Boost Saturation";
inline constexpr char kParamSatBoostHint[] = "Output saturation; 1 is neutral";

inline constexpr char kParamTonemap[] = "tonemap";
inline constexpr char kParamTonemapLabel[] = "Tonemapping";
inline constexpr char kParamTonemapHint[] =
    "Soft highlight rolloff; keeps glow and HDR peaks from clipping";

// OstrelCRTPlugin fetches no handle for this one and changedParam does not react to it. Its hint
// limits it to the size of the handles drawn in the viewer.
inline constexpr char kParamViewerHandleScale[] = "viewerHandleScale";
inline constexpr char kParamViewerHandleScaleLabel[] = "Viewer Cursor Size";
inline constexpr char kParamViewerHandleScaleHint[] =
    "Scales the Bulge and 3D Focus viewer handles; raise it when working on 4K or zoomed-out "
    "timelines";

// Pixel Matrix

inline constexpr char kParamMatrixGroup[] = "matrixGroup";
inline constexpr char kParamMatrixGroupLabel[] = "Pixel Matrix";

// The name says mask and the label says display. Preset and lookup code has to use the name,
// whatever the user sees.
inline constexpr char kParamMaskType[] = "maskType";
inline constexpr char kParamMaskTypeLabel[] = "Display Type";
inline constexpr char kParamMaskTypeHint[] = "Subpixel mask pattern of the simulated display";

// Given in pixels, so the same number covers a larger share of a small frame than of a large one.
inline constexpr char kParamPitch[] = "pitch";
inline constexpr char kParamPitchLabel[] = "Pitch";
inline constexpr char kParamPitchHint[] = "Size of one RGB triad in pixels";

inline constexpr char kParamFillRatio[] = "fillRatio";
inline constexpr char kParamFillRatioLabel[] = "Fill Ratio";
inline constexpr char kParamFillRatioHint[] = "Width of each subpixel inside its slot";

// This one softens the subpixels; the scanlines have a softness parameter of their own,
// `scanSoftness`.
inline constexpr char kParamCellSoftness[] = "cellSoftness";
inline constexpr char kParamCellSoftnessLabel[] = "Cell Softness";
inline constexpr char kParamCellSoftnessHint[] = "Softness of the subpixel edges";

inline constexpr char kParamMaskStrength[] = "maskStrength";
inline constexpr char kParamMaskStrengthLabel[] = "Mask Intensity";
inline constexpr char kParamMaskStrengthHint[] = "Visibility of the subpixel mask";

// The abbreviated label is what the user sees, and the hint carries the full explanation.
inline constexpr char kParamBrightComp[] = "brightComp";
inline constexpr char kParamBrightCompLabel[] = "Brightness Comp";
inline constexpr char kParamBrightCompHint[] =
    "Compensates the brightness lost to the mask and scanlines";

inline constexpr char kParamPixelate[] = "pixelate";
inline constexpr char kParamPixelateLabel[] = "Pixelate";
inline constexpr char kParamPixelateHint[] = "Snaps source sampling to the cell grid";

// Screen

inline constexpr char kParamScreenGroup[] = "screenGroup";
inline constexpr char kParamScreenGroupLabel[] = "Screen";

// A boolean next to the strength instead of a zero strength: switching off and on again brings
// back the same curvature.
inline constexpr char kParamBulgeEnable[] = "bulgeEnable";
inline constexpr char kParamBulgeEnableLabel[] = "Bulge Enable";
inline constexpr char kParamBulgeEnableHint[] =
    "Turns the screen curvature on or off without losing your settings";

inline constexpr char kParamBulge[] = "bulge";
inline constexpr char kParamBulgeLabel[] = "Bulge Strength";
inline constexpr char kParamBulgeHint[] =
    "Force of the screen curvature around the Bulge Center; corners stay pinned";

// Fetched as a two-dimensional double, so x and y travel under this single name. The hint ties it
// to the cross in the viewer, as opposed to the circle and the green marker of the other two
// points.
inline constexpr char kParamBulgeCenter[] = "bulgeCenter";
inline constexpr char kParamBulgeCenterLabel[] = "Bulge Center";
inline constexpr char kParamBulgeCenterHint[] =
    "Centre of the screen curvature; drag the cross in the viewer";

// This hint quotes the label "Bulge Center" and the group titles "Blurring" and "Blurring 3D";
// renaming any of them means editing the hint as well.
inline constexpr char kParamAutoFocusBulge[] = "autoFocusBulge";
inline constexpr char kParamAutoFocusBulgeLabel[] = "Autofocus Bulge";
// The pieces are joined without a separator, so each one but the last ends in a space; dropping it
// would give "cross)curves".
inline constexpr char kParamAutoFocusBulgeHint[] =
    "Locks the 3D depth-of-field focus onto the Bulge Center: a single marker (the bulge cross) "
    "curves the screen AND stays sharp, with the blur (Blurring / Blurring 3D) falling off "
    "around it. Move the bulge and the focus follows it.";

inline constexpr char kParamVignette[] = "vignette";
inline constexpr char kParamVignetteLabel[] = "Vignette";
inline constexpr char kParamVignetteHint[] = "Darkening towards the corners";

inline constexpr char kParamAberration[] = "aberration";
inline constexpr char kParamAberrationLabel[] = "Chromatic Aberration";
inline constexpr char kParamAberrationHint[] =
    "Radial separation of the RGB channels towards the edges";

// Here 0 is the off value, in contrast to the gain-like controls that are neutral at 1.
inline constexpr char kParamPosterize[] = "posterize";
inline constexpr char kParamPosterizeLabel[] = "Posterize";
inline constexpr char kParamPosterizeHint[] = "Quantizes the colour levels; 0 disables";

// Fetched as a double, not a boolean, so it can take values between off and full.
inline constexpr char kParamMono[] = "mono";
inline constexpr char kParamMonoLabel[] = "Monochrome";
inline constexpr char kParamMonoHint[] =
    "Converts to luminance before the screen tint (green/amber terminals)";

inline constexpr char kParamBulbRefl[] = "bulbRefl";
inline constexpr char kParamBulbReflLabel[] = "Bulb Reflections";
inline constexpr char kParamBulbReflHint[] = "Specular glass glints on the lit cells";

// An RGB parameter: one name stands for three components, and code that stores it has to handle
// all three.
inline constexpr char kParamScreenTint[] = "screenTint";
inline constexpr char kParamScreenTintLabel[] = "Screen Tint";
inline constexpr char kParamScreenTintHint[] = "Colour cast of the screen phosphors";

// Camera

inline constexpr char kParamCamGroup[] = "camGroup";
inline constexpr char kParamCamGroupLabel[] = "Camera";

// The hint gives degrees, so code that passes this to trigonometric functions has to convert: 180
// degrees is pi radians.
inline constexpr char kParamCamTiltX[] = "camTiltX";
inline constexpr char kParamCamTiltXLabel[] = "Tilt X";
inline constexpr char kParamCamTiltXHint[] = "Tilts the screen up/down (degrees)";

inline constexpr char kParamCamTiltY[] = "camTiltY";
inline constexpr char kParamCamTiltYLabel[] = "Tilt Y";
inline constexpr char kParamCamTiltYHint[] = "Turns the screen left/right (degrees)";

inline constexpr char kParamCamRoll[] = "camRoll";
inline constexpr char kParamCamRollLabel[] = "Roll";
inline constexpr char kParamCamRollHint[] = "Rotates the screen around the view axis (degrees)";

// Zoom is a factor with 1 as its resting value, whereas `dolly` is signed and rests at 0. A reset
// that writes the same number to both would move the camera.
inline constexpr char kParamCamZoom[] = "camZoom";
inline constexpr char kParamCamZoomLabel[] = "Zoom";
inline constexpr char kParamCamZoomHint[] = "Framing distance; 1 fills the frame exactly";

// The sign gives the direction, so negative values are meaningful and must not be clamped away.
inline constexpr char kParamDolly[] = "dolly";
inline constexpr char kParamDollyLabel[] = "Dolly";
inline constexpr char kParamDollyHint[] =
    "Real camera move forward/back in 3D (negative = pull back, positive = push in)";

inline constexpr char kParamCamPanX[] = "camPanX";
inline constexpr char kParamCamPanXLabel[] = "Pan X";
inline constexpr char kParamCamPanXHint[] = "Moves the camera target horizontally";

inline constexpr char kParamCamPanY[] = "camPanY";
inline constexpr char kParamCamPanYLabel[] = "Pan Y";
inline constexpr char kParamCamPanYHint[] = "Moves the camera target vertically";

// The name refers to the field of view while the user reads "Perspective"; the value is an angle
// in degrees.
inline constexpr char kParamCamFov[] = "camFov";
inline constexpr char kParamCamFovLabel[] = "Perspective";
inline constexpr char kParamCamFovHint[] =
    "Camera field of view in degrees; higher exaggerates the perspective";

inline constexpr char kParamDefocus[] = "defocus";
inline constexpr char kParamDefocusLabel[] = "Defocus";
inline constexpr char kParamDefocusHint[] = "Uniform out-of-focus blur of the screen";

inline constexpr char kParamDepthBlur[] = "depthBlur";
inline constexpr char kParamDepthBlurLabel[] = "Depth Blur";
inline constexpr char kParamDepthBlurHint[] =
    "Depth of field: parts of the screen away from the focal plane get blurry";

inline constexpr char kParamEdgeSoft[] = "edgeSoft";
inline constexpr char kParamEdgeSoftLabel[] = "Edge Softness";
inline constexpr char kParamEdgeSoftHint[] = "Softness of the screen border once the camera moves";

// A choice, and the hint of `bgColor` below quotes both this label and one of its options.
inline constexpr char kParamEdgeMode[] = "edgeMode";
inline constexpr char kParamEdgeModeLabel[] = "Edge Mode";
inline constexpr char kParamEdgeModeHint[] =
    "What fills the area outside the screen card once the camera moves";

// The colour can be set at any time, but by its hint it shows only with the matching edge mode.
inline constexpr char kParamBgColor[] = "bgColor";
inline constexpr char kParamBgColorLabel[] = "Background Colour";
inline constexpr char kParamBgColorHint[] = "Fill colour used by Edge Mode = Background Colour";

// A choice of movement, with its speed and amplitude in the two parameters after `motionAmount`
// and `motionSpeed` are looked up by name.
inline constexpr char kParamCamMotion[] = "camMotion";
inline constexpr char kParamCamMotionLabel[] = "Camera Motion";
inline constexpr char kParamCamMotionHint[] =
    "Procedural camera animation added on top of the static camera; deterministic per frame";

inline constexpr char kParamMotionSpeed[] = "motionSpeed";
inline constexpr char kParamMotionSpeedLabel[] = "Motion Speed";
inline constexpr char kParamMotionSpeedHint[] = "Speed of the camera motion";

inline constexpr char kParamMotionAmount[] = "motionAmount";
inline constexpr char kParamMotionAmountLabel[] = "Motion Amount";
inline constexpr char kParamMotionAmountHint[] = "Amplitude of the camera motion";

// A double like its neighbours, and separate from `autoFocus` and `focusRange`, which have similar
// names but belong to the 3D focus controls.
inline constexpr char kParamFocusReact[] = "focusReact";
inline constexpr char kParamFocusReactLabel[] = "Focus Reaction";
inline constexpr char kParamFocusReactHint[] =
    "How much the focus lags behind fast moves (adds defocus with motion speed)";

// Motion Blur

inline constexpr char kParamMotionBlurGroup[] = "motionBlurGroup";
// Group and switch share the label "Motion Blur"; only the names `motionBlurGroup` and
// `motionBlur` tell them apart.
inline constexpr char kParamMotionBlurGroupLabel[] = "Motion Blur";

inline constexpr char kParamMotionBlur[] = "motionBlur";
inline constexpr char kParamMotionBlurLabel[] = "Motion Blur";
inline constexpr char kParamMotionBlurHint[] =
    "Blurs movement across the shutter, like a real camera. Works for camera moves "
    "(Tilt/Zoom/Dolly/Pan, keyframed or Camera Motion) AND for the displacement of the Bulge "
    "Center.";

// Fetched as a double although the hint speaks of a count, so a reader that needs whole samples
// has to convert the value.
inline constexpr char kParamMbQuality[] = "mbQuality";
inline constexpr char kParamMbQualityLabel[] = "MB Quality";
inline constexpr char kParamMbQualityHint[] =
    "Number of motion-blur sub-samples (more = smoother, slower)";

// A full turn of 360 degrees is the whole frame interval, so 180 gives 180 / 360 = 0.5 of a frame
// and 90 gives a quarter.
inline constexpr char kParamShutter[] = "shutter";
inline constexpr char kParamShutterLabel[] = "Shutter Angle";
inline constexpr char kParamShutterHint[] =
    "How much of the frame interval the shutter stays open (180 = half a frame)";

// Blurring

inline constexpr char kParamBlurGroup[] = "blurGroup";
inline constexpr char kParamBlurGroupLabel[] = "Blurring";

inline constexpr char kParamBlurEnable[] = "blurEnable";
inline constexpr char kParamBlurEnableLabel[] = "Blurring Enable";
inline constexpr char kParamBlurEnableHint[] =
    "Turns the radial blur field on or off without losing your settings";

// The hint explains which other controls each type uses and quotes their labels, so it has to
// follow any change to "Blur Amount", "Blur Falloff", "Blur Center" or the option names.
inline constexpr char kParamBlurType[] = "blurType";
inline constexpr char kParamBlurTypeLabel[] = "Blur Type";
inline constexpr char kParamBlurTypeHint[] =
    "Style of blur (when 3D Focus Mode is off). Radial Field uses the focus zone controls "
    "below; Radial Soft = sharp on the Blur Center, blurrier outward (Blur Amount = power, Blur "
    "Falloff = softness); the others use Blur Amount.";

inline constexpr char kParamBlurAmount[] = "blurAmount";
inline constexpr char kParamBlurAmountLabel[] = "Blur Amount";
inline constexpr char kParamBlurAmountHint[] =
    "Blur strength in pixels for Gaussian / Directional / Zoom / Spin";

// Degrees again, but for the direction of the blur; the rotation of the focus zone is the separate
// `blurRot`.
inline constexpr char kParamBlurAngle[] = "blurAngle";
inline constexpr char kParamBlurAngleLabel[] = "Blur Angle";
inline constexpr char kParamBlurAngleHint[] = "Direction of the Directional blur (degrees)";

// Changing it makes changedParam call applyBlurPreset. What that writes must not include this name
// or `preset`, or one look would set off another.
inline constexpr char kParamBlurPreset[] = "blurPreset";
inline constexpr char kParamBlurPresetLabel[] = "Blur Preset";
inline constexpr char kParamBlurPresetHint[] =
    "Quick blur-field looks; only changes the Blurring controls";

inline constexpr char kParamSmear[] = "smear";
inline constexpr char kParamSmearLabel[] = "Horizontal Smear";
inline constexpr char kParamSmearHint[] = "Analog horizontal trailing blur";

inline constexpr char kParamGhosting[] = "ghosting";
inline constexpr char kParamGhostingLabel[] = "Ghosting";
inline constexpr char kParamGhostingHint[] = "Offset echo image, like a badly terminated cable";

// Inner and outer blur are both in pixels, so the two can be compared directly.
inline constexpr char kParamBlurInner[] = "blurInner";
inline constexpr char kParamBlurInnerLabel[] = "Inner Blur";
inline constexpr char kParamBlurInnerHint[] = "Blur inside the focus zone, in pixels";

inline constexpr char kParamBlurOuter[] = "blurOuter";
inline constexpr char kParamBlurOuterLabel[] = "Outer Blur";
inline constexpr char kParamBlurOuterHint[] = "Blur outside the focus zone, in pixels";

// A separate point from `bulgeCenter` and `focus3dCenter`, although all three are two-dimensional
// doubles; mixing up the names would still pass the type check of the fetch.
inline constexpr char kParamBlurCenter[] = "blurCenter";
inline constexpr char kParamBlurCenterLabel[] = "Blur Center";
inline constexpr char kParamBlurCenterHint[] =
    "Focus point of the blur field; drag the circle in the viewer";

inline constexpr char kParamBlurWidth[] = "blurWidth";
inline constexpr char kParamBlurWidthLabel[] = "Blur Width";
inline constexpr char kParamBlurWidthHint[] = "Radius of the sharp zone around the focus point";

inline constexpr char kParamBlurFalloff[] = "blurFalloff";
inline constexpr char kParamBlurFalloffLabel[] = "Blur Falloff";
inline constexpr char kParamBlurFalloffHint[] = "Length of the sharp-to-blurry transition";

inline constexpr char kParamBlurAspect[] = "blurAspect";
inline constexpr char kParamBlurAspectLabel[] = "Blur Aspect Ratio";
inline constexpr char kParamBlurAspectHint[] = "Squashes the focus zone into an ellipse";

// Rotation shows only once `blurAspect` has made the zone an ellipse, since a circle looks the
// same at every angle.
inline constexpr char kParamBlurRot[] = "blurRot";
inline constexpr char kParamBlurRotLabel[] = "Blur Rotation";
inline constexpr char kParamBlurRotHint[] = "Rotates the elliptical focus zone (degrees)";

// Blurring 3D

inline constexpr char kParamBlur3dGroup[] = "blur3dGroup";
inline constexpr char kParamBlur3dGroupLabel[] = "Blurring 3D";

// The name says auto focus while the label says "3D Focus Mode". `autoFocusBulge` is a different
// switch, so a comparison has to use the whole name and not a prefix.
inline constexpr char kParamAutoFocus[] = "autoFocus";
inline constexpr char kParamAutoFocusLabel[] = "3D Focus Mode";
inline constexpr char kParamAutoFocusHint[] =
    "Real 3D-camera depth of field: disables the classic blur field and shows the green 3D "
    "Focus marker. The blur comes from the true 3D distance between the camera and the tilted "
    "screen, so it reacts to Tilt, Zoom and Camera Motion. Place the marker on what should stay "
    "sharp and raise Focus Range. (Autofocus Bulge in the Screen group locks this onto the bulge "
    "instead.)";

// Names are case-sensitive: the `d` in `focus3dCenter` is small, although the label writes "3D".
inline constexpr char kParamFocus3dCenter[] = "focus3dCenter";
inline constexpr char kParamFocus3dCenterLabel[] = "3D Focus Point";
inline constexpr char kParamFocus3dCenterHint[] =
    "The surface point kept in focus in 3D Focus Mode; drag the green marker in the viewer";

inline constexpr char kParamFocusRange[] = "focusRange";
inline constexpr char kParamFocusRangeLabel[] = "Focus Range";
inline constexpr char kParamFocusRangeHint[] =
    "Depth-of-field strength in 3D Focus Mode: how fast the screen blurs away from the focus "
    "point's distance";

// Scanlines

inline constexpr char kParamScanGroup[] = "scanGroup";
inline constexpr char kParamScanGroupLabel[] = "Scanlines";

// "Intensity" is also the label of `glowIntensity` and `overlayAmt`. Labels repeat between groups,
// so a label cannot serve as a key.
inline constexpr char kParamScanIntensity[] = "scanIntensity";
inline constexpr char kParamScanIntensityLabel[] = "Intensity";
inline constexpr char kParamScanIntensityHint[] = "Darkness of the scanline gaps";

inline constexpr char kParamScanWidth[] = "scanWidth";
inline constexpr char kParamScanWidthLabel[] = "Width";
inline constexpr char kParamScanWidthHint[] = "Thickness of the dark band between lines";

inline constexpr char kParamScanSoftness[] = "scanSoftness";
inline constexpr char kParamScanSoftnessLabel[] = "Softness";
inline constexpr char kParamScanSoftnessHint[] = "Softness of the scanline edges";

// Counted in lines per frame, so the distance grows with the frame count: 0.5 moves 12 lines in 24
// frames.
inline constexpr char kParamScanSpeed[] = "scanSpeed";
inline constexpr char kParamScanSpeedLabel[] = "Speed";
inline constexpr char kParamScanSpeedHint[] =
    "Scroll speed in lines per frame; 0 keeps the lines static";

// Defects

inline constexpr char kParamDefectsGroup[] = "defectsGroup";
inline constexpr char kParamDefectsGroupLabel[] = "Defects";

// The names of several defects end in "Amt" while their labels do not, so a name cannot be derived
// from its label.
inline constexpr char kParamFlickerAmt[] = "flickerAmt";
inline constexpr char kParamFlickerAmtLabel[] = "Flicker";
inline constexpr char kParamFlickerAmtHint[] = "Deterministic per-frame brightness flicker";

inline constexpr char kParamRollingBand[] = "rollingBand";
inline constexpr char kParamRollingBandLabel[] = "Rolling Band";
inline constexpr char kParamRollingBandHint[] = "Dark horizontal band scrolling down the screen";

// A distance in pixels, unlike the flicker above, which concerns brightness.
inline constexpr char kParamJitterAmt[] = "jitterAmt";
inline constexpr char kParamJitterAmtLabel[] = "Jitter";
inline constexpr char kParamJitterAmtHint[] = "Horizontal frame jitter in pixels";

inline constexpr char kParamLineTear[] = "lineTear";
inline constexpr char kParamLineTearLabel[] = "Line Tear";
inline constexpr char kParamLineTearHint[] = "Random horizontal tearing of individual lines";

inline constexpr char kParamDropout[] = "dropout";
inline constexpr char kParamDropoutLabel[] = "Dropout";
inline constexpr char kParamDropoutHint[] = "Random dead lines";

inline constexpr char kParamNoiseAmt[] = "noiseAmt";
inline constexpr char kParamNoiseAmtLabel[] = "Noise";
inline constexpr char kParamNoiseAmtHint[] = "Per-pixel luminance noise";

// The instance fetches this as an integer. Storing it as a fraction would lose the exact match
// that repeating a pattern depends on.
inline constexpr char kParamSeed[] = "seed";
inline constexpr char kParamSeedLabel[] = "Seed";
inline constexpr char kParamSeedHint[] =
    "Changes the random pattern of all defects; same seed gives the same render";

// Glow

inline constexpr char kParamGlowGroup[] = "glowGroup";
inline constexpr char kParamGlowGroupLabel[] = "Glow";

// By its hint, 0 leaves out the glow passes, so threshold and radius then have nothing to act on.
inline constexpr char kParamGlowIntensity[] = "glowIntensity";
inline constexpr char kParamGlowIntensityLabel[] = "Intensity";
inline constexpr char kParamGlowIntensityHint[] =
    "Strength of the phosphor glow; 0 disables the glow passes";

inline constexpr char kParamGlowThreshold[] = "glowThreshold";
inline constexpr char kParamGlowThresholdLabel[] = "Threshold";
inline constexpr char kParamGlowThresholdHint[] =
    "Brightness level above which pixels start to glow";

inline constexpr char kParamGlowRadius[] = "glowRadius";
inline constexpr char kParamGlowRadiusLabel[] = "Radius";
inline constexpr char kParamGlowRadiusHint[] = "Spread of the glow at each scale";

// Transitions

inline constexpr char kParamTransGroup[] = "transGroup";
inline constexpr char kParamTransGroupLabel[] = "Transitions";

// The entrance and the exit are two independent choices, each with its own duration; the delay
// applies to the entrance.
inline constexpr char kParamTransIn[] = "transIn";
inline constexpr char kParamTransInLabel[] = "Transition In";
inline constexpr char kParamTransInHint[] = "Animation as the clip appears";

inline constexpr char kParamTransOut[] = "transOut";
inline constexpr char kParamTransOutLabel[] = "Transition Out";
inline constexpr char kParamTransOutHint[] = "Animation as the clip leaves";

// Frames, not seconds: 24 frames last 1 second at 24 fps but 0.8 seconds at 30 fps.
inline constexpr char kParamTransInDur[] = "transInDur";
inline constexpr char kParamTransInDurLabel[] = "In Duration";
inline constexpr char kParamTransInDurHint[] = "Length of the entrance animation, in frames";

inline constexpr char kParamTransOutDur[] = "transOutDur";
inline constexpr char kParamTransOutDurLabel[] = "Out Duration";
inline constexpr char kParamTransOutDurHint[] = "Length of the exit animation, in frames";

// The delay comes before the duration: with a delay of 10 and a duration of 20, the entrance ends
// 30 frames in.
inline constexpr char kParamTransDelay[] = "transDelay";
inline constexpr char kParamTransDelayLabel[] = "In Delay";
inline constexpr char kParamTransDelayHint[] = "Frames to wait before the entrance starts";

inline constexpr char kParamTransStrength[] = "transStrength";
inline constexpr char kParamTransStrengthLabel[] = "Strength";
inline constexpr char kParamTransStrengthHint[] = "Intensity of the transition effect";

// Overlay FX

inline constexpr char kParamOvGroup[] = "ovGroup";
inline constexpr char kParamOvGroupLabel[] = "Overlay FX";

// The chosen option also affects timing: heldFrameTime compares it with kOverlayChoppy, and a
// match can change the source frame requested from the host.
inline constexpr char kParamOverlay[] = "overlay";
inline constexpr char kParamOverlayLabel[] = "Overlay";
inline constexpr char kParamOverlayHint[] = "A creative look applied on top of the whole effect";

inline constexpr char kParamOverlayAmt[] = "overlayAmt";
inline constexpr char kParamOverlayAmtLabel[] = "Intensity";
inline constexpr char kParamOverlayAmtHint[] = "Strength of the overlay effect";

// Read for the source time only when the overlay is "Choppy"; otherwise its value has no influence
// there.
inline constexpr char kParamFrameHold[] = "frameHold";
inline constexpr char kParamFrameHoldLabel[] = "Frame Hold (Choppy)";
// The figure in the hint is rounded: 24 / 5 gives 4.8 new images per second.
inline constexpr char kParamFrameHoldHint[] =
    "Choppy: hold the image this many frames (5 ~ a 5fps look at 24fps)";

// Top level, last on the page

inline constexpr char kParamMix[] = "mix";
// A value of 0 or less makes isIdentity pass the source through at the current time, without a
// render.
inline constexpr char kParamMixLabel[] = "Mix";
inline constexpr char kParamMixHint[] = "Blend between the original image and the effect";

}  // namespace ostrel
