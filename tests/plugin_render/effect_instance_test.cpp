// The effect instance in a host: identity, frames needed and the dispatch of
// parameter changes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EffectHost.h"
#include "ParamNames.h"

namespace ostrel::test {
namespace {

// Each test gets its own effect, with an 8 x 6 Source that gives the same frame at times 0 to 100.
class EffectInstance : public ::testing::Test {
protected:
    EffectInstance() { effect.connectSource(steadyFrames(patternFrame({0, 0, 8, 6}))); }
    EffectHost effect;
};

TEST_F(EffectInstance, IsAnIdentityOfSourceExactlyWhenMixIsAtMostZero)
{
    struct Case {
        double mix;
        bool identity;
    };
    // The NaN row pins the direction of the comparison: NaN <= 0 is false, so such a mix must
    // render, whereas a test written as !(mix > 0) would call it an identity.
    const Case cases[] = {{0.0, true},
                          {-0.5, true},
                          {0.0001, false},
                          {1.0, false},
                          {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const Case& c : cases) {
        effect.set(kParamMix, number(c.mix));
        const host::IdentityAnswer answer = effect.instance().isIdentity(7.5);
        EXPECT_EQ(answer.identity, c.identity) << c.mix;
        if (c.identity) {
            EXPECT_EQ(answer.clip, "Source");
            EXPECT_EQ(answer.time, 7.5);
        }
    }
}

TEST_F(EffectInstance, NeedsOneSourceFrameAtTheHeldFrameTime)
{
    struct Case {
        int overlay;
        double frameHold, t, needed;
    };
    // With overlay 2 the time drops to a multiple of the hold: 12 / 5 = 2.4, floored to 2, gives
    // 10. Time -1 gives -5, so the rounding is towards minus infinity, not zero. A hold of 0.4
    // acts as 1, since 3.7 gives 3.0 and not 3.6. The other overlays listed pass the time through
    // unchanged.
    const Case cases[] = {
        {2, 5.0, 12.0, 10.0}, {2, 5.0, 10.0, 10.0}, {2, 5.0, 9.99, 5.0}, {2, 5.0, -1.0, -5.0},
        {2, 2.5, 6.0, 5.0},   {2, 0.4, 3.7, 3.0},   {0, 5.0, 3.7, 3.7},  {1, 5.0, 12.0, 12.0},
        {10, 5.0, 9.99, 9.99},
    };
    for (const Case& c : cases) {
        effect.set(kParamOverlay, number(c.overlay));
        effect.set(kParamFrameHold, number(c.frameHold));
        const auto needed = effect.instance().framesNeeded(c.t);
        // These size checks stop the test before at() could throw or ranges[0] read past the end.
        ASSERT_EQ(needed.size(), 1u);
        const std::vector<OfxRangeD>& ranges = needed.at("Source");
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].min, c.needed) << "overlay " << c.overlay << " t " << c.t;
        EXPECT_EQ(ranges[0].max, c.needed) << "overlay " << c.overlay << " t " << c.t;
    }
}

TEST_F(EffectInstance, DispatchesOnTheWholeCaseSensitiveName)
{
    // The choice is set without a notification; only the exact name acts.
    effect.set(kParamPreset, number(1));
    // The names differ by case, a trailing space, an extra letter and a missing ending, which
    // catches comparisons that fold case or match prefixes. The pitch stays at 6, its value before
    // any look is applied.
    for (const char* name : {"Preset", "preset ", "presets", "pres"}) {
        effect.instance().sendInstanceChanged(kOfxTypeParameter, name, kOfxChangeUserEdited, 0.0);
        EXPECT_EQ(effect.value(kParamPitch), number(6)) << name;
    }
    effect.instance().sendInstanceChanged(kOfxTypeParameter, kParamPreset, kOfxChangePluginEdited,
                                          0.0);
    EXPECT_EQ(effect.value(kParamPitch), number(5));  // "Classic CRT", whatever the reason
}

TEST_F(EffectInstance, OptionZeroAndOptionsOutsideTheTablesChangeNothing)
{
    host::Instance& instance = effect.instance();
    // Taken in the order of the parameter list, so the final loop can pair old and new values by
    // index.
    std::vector<host::ParamValue> before;
    for (const auto& param : instance.params().params())
        before.push_back(param->value());
    for (const char* choice : {kParamPreset, kParamBlurPreset}) {
        instance.userSetValue(choice, number(0));
        // setValue sends no notification, so the out-of-range choice is announced by hand on the
        // next line. Returning to 0 afterwards keeps the choice itself equal to its snapshot.
        instance.requireParam(choice).setValue(number(99), 0.0);  // beyond the options
        instance.sendInstanceChanged(kOfxTypeParameter, choice, kOfxChangeUserEdited, 0.0);
        instance.requireParam(choice).setValue(number(0), 0.0);
    }
    size_t i = 0;
    for (const auto& param : instance.params().params())
        EXPECT_EQ(param->value(), before[i++]) << param->name();
}

TEST(ReleaseBundle, ExportsNoTestHooks)
{
    // EffectHost looks up the hooks only for the test bundle, so constructing it with this one
    // does not throw for their absence.
    EffectHost release(EffectHostOptions{4, kReleaseBundlePath});
    for (const char* hook : {OSTREL_CRT_TEST_SET_RECORD_OBSERVER,
                             OSTREL_CRT_TEST_SET_FRAME_BUFFER_LIMIT,
                             OSTREL_CRT_TEST_SET_LAUNCH_RECORDER})
        EXPECT_EQ(release.plugin().bundle().symbol(hook), nullptr) << hook;
}

}  // namespace
}  // namespace ostrel::test
