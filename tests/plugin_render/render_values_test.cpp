// The rules that turn parameter values into record values.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "RenderValues.h"

namespace ostrel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SaturatingInt, TruncatesTowardsZeroAndSaturatesEverythingElse)
{
    struct Case {
        double in;
        int out;
    };
    // Converting a double outside the int range is undefined in C++, so the limits have to be
    // tested before the cast. NaN fails every ordered comparison, slips past such tests and needs
    // its own result, 0. The row with 2147483646.9 shows that the fraction is cut off and not
    // rounded, even next to the limit.
    const Case cases[] = {
        {0.0, 0},         {2.99, 2},        {-2.99, -2},      {12.0, 12},
        {2147483646.9, 2147483646},         {2147483647.0, INT_MAX},
        {3e9, INT_MAX},   {-3e9, INT_MIN},  {-2147483648.9, INT_MIN},
        {kInf, INT_MAX},  {-kInf, INT_MIN}, {kNaN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saturatingInt(c.in), c.out) << c.in;
}

TEST(HeldFrameTime, ChoppyHoldsFloorOfTOverTheHold)
{
    struct Case {
        int overlay;
        double hold, t, held;
    };
    // The held time is floor(t / hold) * hold: 12 / 5 gives 2 * 5 = 10. Negative times need a true
    // floor, since truncation would hold -1 at 0 instead of -5. An infinite hold has to be caught
    // beforehand because 0 * infinity is NaN.
    const Case cases[] = {
        {2, 5.0, 12.0, 10.0}, {2, 5.0, 10.0, 10.0}, {2, 5.0, 9.99, 5.0},
        {2, 5.0, -1.0, -5.0}, {2, 5.0, -3.0, -5.0}, {2, 2.5, 6.0, 5.0},
        {2, 0.4, 7.6, 7.0},   // a hold below 1 counts as 1
        {2, kNaN, 7.6, 7.0},  // so does NaN
        {2, kInf, 7.6, 7.6},  // no finite hold: the render time
        {0, 5.0, 12.0, 12.0}, {1, 5.0, 12.5, 12.5}, {3, 5.0, 9.99, 9.99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heldFrameTime(c.overlay, c.hold, c.t), c.held)
            << "overlay " << c.overlay << " hold " << c.hold << " t " << c.t;
}

TEST(MotionBlurSamples, RoundsHalfUpWithin2To16)
{
    struct Case {
        double quality;
        int samples;
    };
    // The limits apply as well as the rounding: 1.0 rises to 2 and 40 drops to 16. NaN has to end
    // at the lower limit instead of reaching an integer conversion.
    const Case cases[] = {{8.0, 8},   {2.49, 2}, {15.5, 16}, {7.5, 8},  {1.0, 2},
                          {40.0, 16}, {-3.0, 2}, {kNaN, 2},  {kInf, 16}, {-kInf, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(motionBlurSamples(c.quality), c.samples) << c.quality;
}

TEST(SupersamplingFor, DraftAndPreviewOneHighTwoUltraThree)
{
    // The list starts at quality -1, hence the shift by one when it is indexed. Values beyond
    // either end take the nearest setting's count.
    const int expected[] = {1, 1, 1, 2, 3, 3};  // quality -1 .. 4
    for (int quality = -1; quality <= 4; ++quality)
        EXPECT_EQ(supersamplingFor(quality), expected[quality + 1]) << quality;
}

TEST(TransitionProgress, RampsOverTheDurationInsideTheSourceRange)
{
    // Entrance progress is (t - start - delay) / duration and exit progress is (end - t) /
    // duration, both held within 0 to 1.
    const TransitionSpan span = transitionSpanFor(0.0, 100.0);
    struct Case {
        double t, progress;
    };
    // transIn 1, duration 20, delay 5.
    for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{15, 0.5}, Case{25, 1}, Case{60, 1}})
        EXPECT_DOUBLE_EQ(entranceProgress(1, span, c.t, 5.0, 20.0), c.progress) << c.t;
    // transOut 1, duration 20.
    for (const Case& c : {Case{50, 1}, Case{80, 1}, Case{90, 0.5}, Case{100, 0}, Case{120, 0}})
        EXPECT_DOUBLE_EQ(exitProgress(1, span, c.t, 20.0), c.progress) << c.t;
    // A duration below 1 counts as 1.
    EXPECT_DOUBLE_EQ(exitProgress(1, span, 99.5, 0.5), 0.5);
    // A NaN duration also counts as 1, so the result is 0.5 / 1.
    EXPECT_DOUBLE_EQ(entranceProgress(1, span, 0.5, 0.0, kNaN), 0.5);
}

TEST(TransitionProgress, FullyPresentWithoutATransitionOrASpan)
{
    const TransitionSpan span = transitionSpanFor(0.0, 100.0);
    EXPECT_EQ(entranceProgress(0, span, 0.0, 0.0, 20.0), 1.0);
    EXPECT_EQ(exitProgress(0, span, 100.0, 20.0), 1.0);
    // An empty range and a reversed one both collapse to 0..0, which the progress functions take
    // as no span.
    for (const TransitionSpan& none : {transitionSpanFor(7.0, 7.0), transitionSpanFor(9.0, 3.0)}) {
        EXPECT_EQ(none.start, 0.0);
        EXPECT_EQ(none.end, 0.0);
        EXPECT_EQ(entranceProgress(1, none, 0.0, 0.0, 20.0), 1.0);
        EXPECT_EQ(exitProgress(1, none, 0.0, 20.0), 1.0);
    }
    // A NaN time must not pass through into the record; the entrance reports 0, not yet begun.
    EXPECT_EQ(entranceProgress(1, span, kNaN, 0.0, 20.0), 0.0);
}

TEST(SourceNormaliser, FractionsOfTheRegionHeldAtLeastOneByOne)
{
    // A coordinate is measured from the lower corner and divided by the size, so 270 / 1080 =
    // 0.25.
    const SourceNormaliser full(0.0, 0.0, 1920.0, 1080.0);
    EXPECT_DOUBLE_EQ(full.u(960.0), 0.5);
    EXPECT_DOUBLE_EQ(full.v(270.0), 0.25);
    EXPECT_DOUBLE_EQ(full.aspect(), 1920.0 / 1080.0);

    // The corner has to be subtracted before dividing: (0 + 960) / 1920 = 0.5.
    const SourceNormaliser offset(-960.0, -540.0, 960.0, 540.0);
    EXPECT_DOUBLE_EQ(offset.u(0.0), 0.5);
    EXPECT_DOUBLE_EQ(offset.v(-540.0), 0.0);

    // Zero size: each centre becomes its offset from (x1, y1).
    const SourceNormaliser empty(10.0, 20.0, 10.0, 20.0);
    // The size counts as 1 on both axes, so 13.5 - 10 stays 3.5 and nothing is divided by zero.
    // Results outside 0 to 1 are not clamped.
    EXPECT_DOUBLE_EQ(empty.u(13.5), 3.5);
    EXPECT_DOUBLE_EQ(empty.v(19.0), -1.0);
    EXPECT_DOUBLE_EQ(empty.aspect(), 1.0);
}

}  // namespace
}  // namespace ostrel
