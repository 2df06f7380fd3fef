// Every value a look writes must be one the host accepts for its parameter,
// as the effect described that parameter.

#include "BuiltinLooks.h"
#include "DescribedPlugin.h"
#include "ParamNames.h"

#include <gtest/gtest.h>

#include <string>

namespace ostrel::test {
namespace {

// A value a look writes, and when it writes it.
enum class Written { Always, WithAutoFocus, WithCamMotion };

// One row of a look table: the parameter's name, how to read its value from a look, and when the
// look writes it. As a template it lets one checker serve both kinds of look.
template <class Look>
struct Field {
    const char* param;
    // A plain function pointer, which the tables fill with lambdas that capture nothing. The
    // common double result lets choices, integers and doubles share one range check.
    double (*value)(const Look&);
    // Rows that leave this out are checked for every look.
    Written when = Written::Always;
};

// Kept by hand: a value without a row here is not checked, so a new look field needs a new row.
// The double() casts are required, because a lambda returning another type would not convert to
// the pointer type of the value column. The rows marked with a condition are checked only for
// looks that turn on autofocus or camera motion.
const Field<CRTPreset> kLookFields[] = {
    {kParamMaskType, [](const CRTPreset& l) { return double(l.maskType); }},
    {kParamPitch, [](const CRTPreset& l) { return l.pitch; }},
    {kParamFillRatio, [](const CRTPreset& l) { return l.fillRatio; }},
    {kParamCellSoftness, [](const CRTPreset& l) { return l.cellSoftness; }},
    {kParamMaskStrength, [](const CRTPreset& l) { return l.maskStrength; }},
    {kParamBrightComp, [](const CRTPreset& l) { return l.brightComp; }},
    {kParamPixelate, [](const CRTPreset& l) { return l.pixelate; }},
    {kParamScanIntensity, [](const CRTPreset& l) { return l.scanIntensity; }},
    {kParamScanWidth, [](const CRTPreset& l) { return l.scanWidth; }},
    {kParamScanSoftness, [](const CRTPreset& l) { return l.scanSoftness; }},
    {kParamScanSpeed, [](const CRTPreset& l) { return l.scanSpeed; }},
    {kParamBulge, [](const CRTPreset& l) { return l.bulge; }},
    {kParamVignette, [](const CRTPreset& l) { return l.vignette; }},
    {kParamAberration, [](const CRTPreset& l) { return l.aberration; }},
    {kParamPosterize, [](const CRTPreset& l) { return l.posterize; }},
    {kParamMono, [](const CRTPreset& l) { return l.mono; }},
    {kParamFlickerAmt, [](const CRTPreset& l) { return l.flickerAmt; }},
    {kParamRollingBand, [](const CRTPreset& l) { return l.rollingBand; }},
    {kParamJitterAmt, [](const CRTPreset& l) { return l.jitterAmt; }},
    {kParamLineTear, [](const CRTPreset& l) { return l.lineTear; }},
    {kParamDropout, [](const CRTPreset& l) { return l.dropout; }},
    {kParamNoiseAmt, [](const CRTPreset& l) { return l.noiseAmt; }},
    {kParamSeed, [](const CRTPreset& l) { return double(l.seed); }},
    {kParamGlowIntensity, [](const CRTPreset& l) { return l.glowIntensity; }},
    {kParamGlowThreshold, [](const CRTPreset& l) { return l.glowThreshold; }},
    {kParamGlowRadius, [](const CRTPreset& l) { return l.glowRadius; }},
    {kParamBlurInner, [](const CRTPreset& l) { return l.blurInner; }},
    {kParamBlurOuter, [](const CRTPreset& l) { return l.blurOuter; }},
    {kParamBlurWidth, [](const CRTPreset& l) { return l.blurWidth; }},
    {kParamBlurFalloff, [](const CRTPreset& l) { return l.blurFalloff; }},
    {kParamBlurAspect, [](const CRTPreset& l) { return l.blurAspect; }},
    {kParamBlurRot, [](const CRTPreset& l) { return l.blurRot; }},
    {kParamCamTiltX, [](const CRTPreset& l) { return l.camTiltX; }},
    {kParamCamTiltY, [](const CRTPreset& l) { return l.camTiltY; }},
    {kParamCamRoll, [](const CRTPreset& l) { return l.camRoll; }},
    {kParamCamZoom, [](const CRTPreset& l) { return l.camZoom; }},
    {kParamCamPanX, [](const CRTPreset& l) { return l.camPanX; }},
    {kParamCamPanY, [](const CRTPreset& l) { return l.camPanY; }},
    {kParamCamFov, [](const CRTPreset& l) { return l.camFov; }},
    {kParamDefocus, [](const CRTPreset& l) { return l.defocus; }},
    {kParamDepthBlur, [](const CRTPreset& l) { return l.depthBlur; }},
    {kParamEdgeSoft, [](const CRTPreset& l) { return l.edgeSoft; }},
    {kParamSmear, [](const CRTPreset& l) { return l.smear; }},
    {kParamGhosting, [](const CRTPreset& l) { return l.ghosting; }},
    {kParamDolly, [](const CRTPreset& l) { return l.dolly; }},
    {kParamFocusRange, [](const CRTPreset& l) { return l.focusRange; }, Written::WithAutoFocus},
    {kParamCamMotion, [](const CRTPreset& l) { return double(l.camMotion); }},
    {kParamMotionSpeed, [](const CRTPreset& l) { return l.motionSpeed; }, Written::WithCamMotion},
    {kParamMotionAmount, [](const CRTPreset& l) { return l.motionAmount; },
     Written::WithCamMotion},
    {kParamFocusReact, [](const CRTPreset& l) { return l.focusReact; }, Written::WithCamMotion},
};

// No row has a condition, so the focus range is checked for every blur look, whereas the full
// looks check it only with autofocus on.
const Field<CRTBlurPreset> kBlurLookFields[] = {
    {kParamBlurInner, [](const CRTBlurPreset& l) { return l.blurInner; }},
    {kParamBlurOuter, [](const CRTBlurPreset& l) { return l.blurOuter; }},
    {kParamBlurWidth, [](const CRTBlurPreset& l) { return l.blurWidth; }},
    {kParamBlurFalloff, [](const CRTBlurPreset& l) { return l.blurFalloff; }},
    {kParamBlurAspect, [](const CRTBlurPreset& l) { return l.blurAspect; }},
    {kParamSmear, [](const CRTBlurPreset& l) { return l.smear; }},
    {kParamGhosting, [](const CRTBlurPreset& l) { return l.ghosting; }},
    {kParamDefocus, [](const CRTBlurPreset& l) { return l.defocus; }},
    {kParamFocusRange, [](const CRTBlurPreset& l) { return l.focusRange; }},
};

// Tells whether a look writes a field of the given kind. A look with camMotion 0 leaves speed,
// amount and focus reaction alone, so whatever it stores for them is not checked.
bool writes(const CRTPreset& look, Written when)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new Written value; until it is handled it counts as written.
    switch (when) {
    case Written::WithAutoFocus: return look.autoFocus != 0;
    case Written::WithCamMotion: return look.camMotion > 0;
    case Written::Always: break;
    }
    return true;
}
// The checker calls writes() for either look type, so blur looks need this overload even though
// they have no conditions.
bool writes(const CRTBlurPreset&, Written) { return true; }

// The accepted span of a parameter as described: its range, or the option
// indices of a choice.
struct Span {
    // Both ends are accepted values. A max below min makes an empty span that no value fits.
    double min, max;
};

// Takes the limits from the parameter as the bundle described it, so the looks are held to what a
// host sees and not to a second list of ranges.
Span describedSpan(const host::Param& param)
{
    const host::PropertySet& props = param.props();
    switch (param.kind()) {
    case host::ParamKind::Double:
        // These are the hard limits, not the narrower display range a host may use for its slider.
        return {props.getDouble(kOfxParamPropMin), props.getDouble(kOfxParamPropMax)};
    case host::ParamKind::Integer:
        return {double(props.getInt(kOfxParamPropMin)), double(props.getInt(kOfxParamPropMax))};
    case host::ParamKind::Choice:
        // Choices are stored as indices from 0, so 5 options give 0 to 4. The size is converted
        // before 1 is subtracted, so an empty list gives -1 and not a huge unsigned number.
        return {0, double(props.getStrings(kOfxParamPropChoiceOption).size()) - 1};
    default:
        ADD_FAILURE() << param.name() << " is not a number the looks write";
        // An empty span, so any value then checked against it fails too.
        return {0, -1};
    }
}

// Both array sizes are deduced from the references, so a look or a row added to a table is covered
// without changing a count.
template <class Look, size_t N, size_t M>
void expectInsideDescribedRanges(const Look (&looks)[N], const Field<Look> (&fields)[M])
{
    // Must outlive the loop, since the parameter set and each parameter found in it belong to this
    // description.
    const DescribedPlugin described = describeIn();
    const host::ParamSet& params = described.context(kOfxImageEffectContextFilter).params();
    for (const Field<Look>& field : fields) {
        const host::Param* param = params.find(field.param);
        // Returns from this function at the first unknown name, because the pointer is used next.
        // ASSERT macros need the void return type.
        ASSERT_NE(param, nullptr) << field.param;
        const Span span = describedSpan(*param);
        // Fields are the outer loop so that each span is looked up once and then used for all
        // looks.
        for (const Look& look : looks) {
            if (!writes(look, field.when))
                continue;
            const double v = field.value(look);
            // A NaN fails as well, since both comparisons are false for it. The check is not
            // fatal, so one run reports every value out of range.
            EXPECT_TRUE(v >= span.min && v <= span.max)
                << look.name << ": " << field.param << " = " << v << " outside " << span.min
                << " .. " << span.max;
        }
    }
}

TEST(BuiltinLooks, WriteOnlyValuesInsideTheDescribedRanges)
{
    expectInsideDescribedRanges(kPresets, kLookFields);
}

// The centres have two components and so have no row in kLookFields; they are checked here against
// 0 to 1 on each axis, not against a described range.
TEST(BuiltinLooks, CentresAreFractionsOfTheSource)
{
    for (const CRTPreset& look : kPresets) {
        for (const double* centre : {look.bulgeCenter, look.blurCenter, look.focus3dCenter}) {
            for (int axis = 0; axis < 2; ++axis)
                EXPECT_TRUE(centre[axis] >= 0 && centre[axis] <= 1) << look.name;
        }
    }
}

TEST(BlurLooks, WriteOnlyValuesInsideTheDescribedRanges)
{
    expectInsideDescribedRanges(kBlurPresets, kBlurLookFields);
}

}  // namespace
}  // namespace ostrel::test
