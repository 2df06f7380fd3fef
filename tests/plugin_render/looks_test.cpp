// Choosing a built-in look or a blur look writes the table's values into the
// parameters, and nothing else.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BuiltinLooks.h"
#include "EffectHost.h"
#include "ParamNames.h"

namespace ostrel::test {
namespace {

using Values = std::vector<double>;

// The parameters a built-in look writes on every choice, with the row's value.
struct LookField {
    // The name of the parameter, used to read the value back from the instance.
    const char* param;
    // Returns a list because a parameter can have several components: the screen tint yields three
    // numbers, the others here one.
    std::function<Values(const CRTPreset&)> value;
};

// Built once, on the first call. Focus range, focus centre and the motion settings are missing
// because a look writes them only under a condition, and the bulge and blur centres because they
// depend on the Source region; the test handles these itself. Two rows are not plain copies:
// kParamAutoFocusBulge is expected to be 0 for every look, and a nonzero autoFocus becomes 1.
const std::vector<LookField>& alwaysWritten()
{
    static const std::vector<LookField> fields = {
        {kParamMaskType, [](const CRTPreset& l) { return Values{double(l.maskType)}; }},
        {kParamPitch, [](const CRTPreset& l) { return Values{l.pitch}; }},
        {kParamFillRatio, [](const CRTPreset& l) { return Values{l.fillRatio}; }},
        {kParamCellSoftness, [](const CRTPreset& l) { return Values{l.cellSoftness}; }},
        {kParamMaskStrength, [](const CRTPreset& l) { return Values{l.maskStrength}; }},
        {kParamBrightComp, [](const CRTPreset& l) { return Values{l.brightComp}; }},
        {kParamPixelate, [](const CRTPreset& l) { return Values{l.pixelate}; }},
        {kParamScanIntensity, [](const CRTPreset& l) { return Values{l.scanIntensity}; }},
        {kParamScanWidth, [](const CRTPreset& l) { return Values{l.scanWidth}; }},
        {kParamScanSoftness, [](const CRTPreset& l) { return Values{l.scanSoftness}; }},
        {kParamScanSpeed, [](const CRTPreset& l) { return Values{l.scanSpeed}; }},
        {kParamBulge, [](const CRTPreset& l) { return Values{l.bulge}; }},
        {kParamVignette, [](const CRTPreset& l) { return Values{l.vignette}; }},
        {kParamAberration, [](const CRTPreset& l) { return Values{l.aberration}; }},
        {kParamPosterize, [](const CRTPreset& l) { return Values{l.posterize}; }},
        {kParamMono, [](const CRTPreset& l) { return Values{l.mono}; }},
        {kParamScreenTint,
         [](const CRTPreset& l) { return Values{l.screenTint[0], l.screenTint[1], l.screenTint[2]}; }},
        {kParamFlickerAmt, [](const CRTPreset& l) { return Values{l.flickerAmt}; }},
        {kParamRollingBand, [](const CRTPreset& l) { return Values{l.rollingBand}; }},
        {kParamJitterAmt, [](const CRTPreset& l) { return Values{l.jitterAmt}; }},
        {kParamLineTear, [](const CRTPreset& l) { return Values{l.lineTear}; }},
        {kParamDropout, [](const CRTPreset& l) { return Values{l.dropout}; }},
        {kParamNoiseAmt, [](const CRTPreset& l) { return Values{l.noiseAmt}; }},
        {kParamSeed, [](const CRTPreset& l) { return Values{double(l.seed)}; }},
        {kParamGlowIntensity, [](const CRTPreset& l) { return Values{l.glowIntensity}; }},
        {kParamGlowThreshold, [](const CRTPreset& l) { return Values{l.glowThreshold}; }},
        {kParamGlowRadius, [](const CRTPreset& l) { return Values{l.glowRadius}; }},
        {kParamBlurInner, [](const CRTPreset& l) { return Values{l.blurInner}; }},
        {kParamBlurOuter, [](const CRTPreset& l) { return Values{l.blurOuter}; }},
        {kParamBlurWidth, [](const CRTPreset& l) { return Values{l.blurWidth}; }},
        {kParamBlurFalloff, [](const CRTPreset& l) { return Values{l.blurFalloff}; }},
        {kParamBlurAspect, [](const CRTPreset& l) { return Values{l.blurAspect}; }},
        {kParamBlurRot, [](const CRTPreset& l) { return Values{l.blurRot}; }},
        {kParamCamTiltX, [](const CRTPreset& l) { return Values{l.camTiltX}; }},
        {kParamCamTiltY, [](const CRTPreset& l) { return Values{l.camTiltY}; }},
        {kParamCamRoll, [](const CRTPreset& l) { return Values{l.camRoll}; }},
        {kParamCamZoom, [](const CRTPreset& l) { return Values{l.camZoom}; }},
        {kParamCamPanX, [](const CRTPreset& l) { return Values{l.camPanX}; }},
        {kParamCamPanY, [](const CRTPreset& l) { return Values{l.camPanY}; }},
        {kParamCamFov, [](const CRTPreset& l) { return Values{l.camFov}; }},
        {kParamDefocus, [](const CRTPreset& l) { return Values{l.defocus}; }},
        {kParamDepthBlur, [](const CRTPreset& l) { return Values{l.depthBlur}; }},
        {kParamEdgeSoft, [](const CRTPreset& l) { return Values{l.edgeSoft}; }},
        {kParamSmear, [](const CRTPreset& l) { return Values{l.smear}; }},
        {kParamGhosting, [](const CRTPreset& l) { return Values{l.ghosting}; }},
        {kParamAutoFocusBulge, [](const CRTPreset&) { return Values{0.0}; }},
        {kParamDolly, [](const CRTPreset& l) { return Values{l.dolly}; }},
        {kParamAutoFocus, [](const CRTPreset& l) { return Values{l.autoFocus != 0 ? 1.0 : 0.0}; }},
        {kParamCamMotion, [](const CRTPreset& l) { return Values{double(l.camMotion)}; }},
    };
    return fields;
}

// Values no look holds, so that a write shows.
const std::vector<std::pair<const char*, Values>> kUntouched = {
    {kParamFocusRange, {4.5}},      {kParamMotionSpeed, {2.75}},   {kParamMotionAmount, {1.75}},
    {kParamFocusReact, {1.25}},     {kParamFocus3dCenter, {-3, -4}}, {kParamBulgeCenter, {-5, -6}},
    {kParamBlurCenter, {-7, -8}},   {kParamQuality, {3}},          {kParamMix, {0.5}},
    {kParamBrightness, {2.5}},      {kParamInputGamma, {2.5}},     {kParamSatBoost, {2.5}},
    {kParamTonemap, {0.75}},        {kParamBulbRefl, {0.75}},      {kParamBulgeEnable, {0}},
    {kParamBlurEnable, {0}},        {kParamBlurType, {4}},         {kParamBlurAmount, {99}},
    {kParamBlurAngle, {33}},        {kParamEdgeMode, {3}},         {kParamBgColor, {0.1, 0.2, 0.3}},
    {kParamMotionBlur, {1}},        {kParamMbQuality, {11}},       {kParamShutter, {90}},
    {kParamTransIn, {4}},           {kParamTransOut, {5}},         {kParamTransInDur, {30}},
    {kParamTransOutDur, {40}},      {kParamTransDelay, {3}},       {kParamTransStrength, {0.3}},
    {kParamOverlay, {6}},           {kParamOverlayAmt, {0.2}},     {kParamFrameHold, {7}},
    {kParamViewerHandleScale, {2}},
};

// Used where the expected value comes from arithmetic, such as a centre scaled to a region, and
// may differ in the last bits.
void expectNear(const host::ParamValue& got, const Values& expected, const std::string& what)
{
    // Guards the indexing below. A failed ASSERT leaves only this helper, so the calling test goes
    // on with its next check.
    ASSERT_EQ(got.numbers.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(got.numbers[i], expected[i], 1e-9) << what << "[" << i << "]";
}

class Looks : public ::testing::Test {
protected:
    // Only the bounds of the frame matter: they give the Source its region of definition, from
    // which the centres are computed. Nothing is rendered in these tests, so the pixels are left
    // unset. A further call replaces the earlier Source.
    void connect(OfxRectI rod)
    {
        effect.connectSource(steadyFrames(std::make_shared<host::PixelBuffer>(
            rod, kOfxBitDepthFloat, kOfxImageComponentRGBA)));
    }
    // Sets the values without a change notification, so marking does not itself trigger any of the
    // effect's reactions.
    void markUntouched()
    {
        for (const auto& [name, value] : kUntouched)
            effect.set(name, numbers(value));
    }
    // Goes through userSetValue, unlike markUntouched, because the effect must be told of the
    // change to apply the look.
    void choose(const char* choice, int option)
    {
        effect.instance().userSetValue(choice, number(option));
    }

    EffectHost effect;
};

TEST_F(Looks, EachBuiltinLookWritesItsRowAndLeavesTheRestAlone)
{
    // The region is 320 x 180 and starts away from the origin, so a centre computed without the
    // offset, or with x and y swapped, gives a wrong number.
    const OfxRectI rod{-40, 10, 280, 190};
    connect(rod);
    // Turns a table centre, given as fractions of the region, into coordinates. For example (0.5,
    // 0.5) gives -40 + 320 * 0.5 = 120 and 10 + 180 * 0.5 = 100.
    auto across = [&](const double (&at)[2]) {
        return Values{rod.x1 + (rod.x2 - rod.x1) * at[0], rod.y1 + (rod.y2 - rod.y1) * at[1]};
    };
    // Option 0 applies no look, so options count from 1 and option n uses row n - 1.
    for (int option = 1; option <= kPresetCount; ++option) {
        const CRTPreset& look = kPresets[option - 1];
        SCOPED_TRACE(look.name);
        // Repeated for each look, because the one before may have written the focus or motion
        // fields, which would hide a missing or unwanted write now.
        markUntouched();
        choose(kParamPreset, option);

        // Compared exactly, since these values are copied from the row without arithmetic.
        for (const LookField& field : alwaysWritten())
            EXPECT_EQ(effect.value(field.param).numbers, field.value(look)) << field.param;
        expectNear(effect.value(kParamBulgeCenter), across(look.bulgeCenter), kParamBulgeCenter);
        expectNear(effect.value(kParamBlurCenter), across(look.blurCenter), kParamBlurCenter);

        // The two flags decide which marked values may change. With auto focus on, the look also
        // writes the focus range and focus centre; with a camera motion above 0, it also writes
        // the motion speed, the motion amount and the focus reaction. With a flag off, its fields
        // must keep their marks.
        const bool focus = look.autoFocus != 0;
        const bool moves = look.camMotion > 0;
        for (const auto& [name, before] : kUntouched) {
            const std::string param = name;
            // Both centres are written by every look and were already compared above.
            if (param == kParamBulgeCenter || param == kParamBlurCenter)
                continue;
            if (focus && param == kParamFocusRange)
                EXPECT_EQ(effect.value(name).numbers, Values{look.focusRange});
            else if (focus && param == kParamFocus3dCenter)
                expectNear(effect.value(name), across(look.focus3dCenter), name);
            else if (moves && param == kParamMotionSpeed)
                EXPECT_EQ(effect.value(name).numbers, Values{look.motionSpeed});
            else if (moves && param == kParamMotionAmount)
                EXPECT_EQ(effect.value(name).numbers, Values{look.motionAmount});
            else if (moves && param == kParamFocusReact)
                EXPECT_EQ(effect.value(name).numbers, Values{look.focusReact});
            else
                EXPECT_EQ(effect.value(name).numbers, before) << name << " was written";
        }
        // The choice keeps the chosen option.
        EXPECT_EQ(effect.value(kParamPreset), number(option));
    }
}

TEST_F(Looks, SearchBarCentresAcrossTwoRegionsOfDefinition)
{
    struct Case {
        OfxRectI rod;
        Values bulge, blur, focus;
    };
    // The row's fractions follow from the first case: the bulge centre is 0.012 * 1920 = 23.04 and
    // 0.995 * 1080 = 1074.6, and the focus centre 0.44 * 1920 = 844.8 and 0.681 * 1080 = 735.48.
    // The second region has the same size but starts at (-960, -540), so each result shifts by
    // that much: 23.04 - 960 = -936.96. With zero width, each x collapses to the left edge, 50,
    // while y is scaled as before.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, {23.04, 1074.6}, {960, 540}, {844.8, 735.48}},
        {{-960, -540, 960, 540}, {-936.96, 534.6}, {0, 0}, {-115.2, 195.48}},
        {{50, 0, 50, 1080}, {50, 1074.6}, {50, 540}, {50, 735.48}},  // zero width
    };
    const int searchBar = 20;
    // The numbers in this test belong to one particular row, so a reordered table stops here and
    // not in a series of puzzling mismatches.
    ASSERT_STREQ(kPresets[searchBar - 1].name, "Search Bar");
    for (const Case& c : cases) {
        connect(c.rod);
        // Option 0 writes nothing; it makes the next choice a real change of value in each round,
        // even though the same look was chosen in the round before.
        choose(kParamPreset, 0);
        choose(kParamPreset, searchBar);
        expectNear(effect.value(kParamBulgeCenter), c.bulge, kParamBulgeCenter);
        expectNear(effect.value(kParamBlurCenter), c.blur, kParamBlurCenter);
        expectNear(effect.value(kParamFocus3dCenter), c.focus, kParamFocus3dCenter);
    }
    // These values do not depend on the region, so checking them once after the last case is
    // enough.
    EXPECT_EQ(effect.value(kParamAutoFocus), number(1));
    EXPECT_EQ(effect.value(kParamFocusRange), number(0.591));
    EXPECT_EQ(effect.value(kParamCamMotion), number(6));
    EXPECT_EQ(effect.value(kParamMotionSpeed), number(1));
    EXPECT_EQ(effect.value(kParamMotionAmount), number(1));
    EXPECT_EQ(effect.value(kParamFocusReact), number(0.5));
    EXPECT_EQ(effect.value(kParamDolly), number(-0.42));
}

TEST_F(Looks, WithoutASourceEverythingButTheCentresIsWritten)
{
    markUntouched();
    // No Source was connected, so there is no region to scale the fractions to. This look has auto
    // focus on, which makes it suitable for showing that the focus range is still written while
    // the focus centre keeps its mark.
    choose(kParamPreset, 20);
    EXPECT_EQ(effect.value(kParamPitch), number(kPresets[19].pitch));
    EXPECT_EQ(effect.value(kParamFocusRange), number(kPresets[19].focusRange));
    EXPECT_EQ(effect.value(kParamBulgeCenter), numbers({-5, -6}));
    EXPECT_EQ(effect.value(kParamBlurCenter), numbers({-7, -8}));
    EXPECT_EQ(effect.value(kParamFocus3dCenter), numbers({-3, -4}));
}

TEST_F(Looks, EachBlurLookWritesItsRowAndSwitchesTheBlurFieldOn)
{
    // A region is available here, so the blur centre keeping its mark below shows that blur looks
    // leave centres alone, not that a Source was missing.
    connect({0, 0, 64, 32});
    for (int option = 1; option <= kBlurPresetCount; ++option) {
        const CRTBlurPreset& look = kBlurPresets[option - 1];
        SCOPED_TRACE(look.name);
        markUntouched();
        // These four are not in kUntouched but are written by a blur look. Starting them at 0.77
        // makes a written 0 distinguishable from a value that was 0 all along.
        for (const char* param : {kParamBlurRot, kParamDepthBlur, kParamSmear, kParamDefocus})
            effect.set(param, number(0.77));
        choose(kParamBlurPreset, option);

        // Rotation and depth blur are reset to 0 whatever the row holds. The focus range is
        // written even when the row has auto focus off, unlike with a built-in look.
        const std::pair<const char*, double> written[] = {
            {kParamBlurEnable, 1},           {kParamBlurInner, look.blurInner},
            {kParamBlurOuter, look.blurOuter}, {kParamBlurWidth, look.blurWidth},
            {kParamBlurFalloff, look.blurFalloff}, {kParamBlurAspect, look.blurAspect},
            {kParamBlurRot, 0},              {kParamSmear, look.smear},
            {kParamGhosting, look.ghosting}, {kParamDefocus, look.defocus},
            {kParamDepthBlur, 0},            {kParamAutoFocus, look.autoFocus != 0 ? 1.0 : 0.0},
            {kParamFocusRange, look.focusRange},
        };
        for (const auto& [name, value] : written)
            EXPECT_EQ(effect.value(name), number(value)) << name;
        for (const auto& [name, before] : kUntouched) {
            const std::string param = name;
            // Both were marked by markUntouched but belong to the written list checked above; the
            // remaining marks must survive, blur type, amount and angle included.
            if (param == kParamBlurEnable || param == kParamFocusRange)
                continue;
            EXPECT_EQ(effect.value(name).numbers, before) << name << " was written";
        }
    }
}

}  // namespace
}  // namespace ostrel::test
