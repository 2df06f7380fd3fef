// Pen events through the host: which centre a pen-down grabs, what a drag
// writes, and the events the overlay leaves to the host.

#include <gtest/gtest.h>

#include "OverlayHost.h"
#include "ostrel/host/OverlayDriver.h"

namespace ostrel::test {
namespace {

// grabbedBy() pairs these by index with the values it saves, and its loop bound of 3 must match
// the number of entries.
const char* const kCentres[] = {kParamBulgeCenter, kParamBlurCenter, kParamFocus3dCenter};

class OverlayPen : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the overlay
    // without checking for it again.
    void SetUp() override { ASSERT_TRUE(effect.hasOverlay()); }

    // The centre a pen-down at `pen` grabs, found by dragging it to a mark
    // and seeing which centre moved; "" when nothing was grabbed.
    std::string grabbedBy(OfxPointD pen)
    {
        // At pixel scale 1, with the handle scale set to 1, a centre's reach is 130 units. The
        // distances in the case table depend on this.
        const host::OverlayView view = OverlayHost::view(1.0);
        // Saved before the pen goes down, so a grab is recognised by a changed value and the
        // returned statuses can be checked against it independently.
        std::vector<std::vector<double>> before;
        for (const char* c : kCentres)
            before.push_back(effect.value(c));
        const OfxStatus down = effect.overlay().penDown(view, pen);
        const OfxStatus motion = effect.overlay().penMotion(view, kMark);
        // Sent even after a miss, so that no case leaves a drag open for the next one.
        const OfxStatus up = effect.overlay().penUp(view, kMark);
        std::string moved;
        for (size_t i = 0; i < 3; ++i) {
            const std::vector<double> now = effect.value(kCentres[i]);
            if (now == before[i])
                continue;
            EXPECT_EQ(now, (std::vector<double>{kMark.x, kMark.y}));
            // Names are joined, so if two centres moved at once the result would match no expected
            // name.
            moved += kCentres[i];
        }
        // All three events must agree: each is handled when a centre moved, and each is left to
        // the host when none did.
        const OfxStatus expected = moved.empty() ? kOfxStatReplyDefault : kOfxStatOK;
        EXPECT_EQ(down, expected);
        EXPECT_EQ(motion, expected);
        EXPECT_EQ(up, expected);
        return moved;
    }

    // No case places a centre here, so a grabbed centre always changes value. Both numbers are
    // exact in binary, which lets the test compare with equality.
    static constexpr OfxPointD kMark{-333.25, 2222.5};
    OverlayHost effect;
};

TEST_F(OverlayPen, APenDownGrabsByTheHitRules)
{
    struct Case {
        const char* what;
        bool autoFocusBulge, autoFocus;
        OfxPointD bulge, blur, focus3d, pen;
        const char* grabbed;
    };
    // Thousands of units from every pen position in the table, which takes a centre out of play.
    const OfxPointD far{-4000.0, -4000.0};
    const OfxPointD c{960.0, 540.0};
    // The reach is exclusive: 1090 - 960 = 130 misses, while 129.9 hits. The nearer centre wins
    // (60 beats 100), and at 40 each the bulge wins the tie. With autofocus on, the 3D point
    // replaces the blur centre: a pen right on the blur centre takes the 3D point 60 away. With
    // the autofocus bulge on, only the bulge centre can be grabbed, so a pen on the blur centre,
    // 100 from the bulge, still takes the bulge.
    const Case cases[] = {
        {"exactly 130 units from the bulge", false, false, c, far, far, {1090.0, 540.0}, ""},
        {"just inside the bulge's reach", false, false, c, far, far, {1089.9, 540.0}, kParamBulgeCenter},
        {"40 units from the bulge and the blur centre", false, false, c, {1040.0, 540.0}, far,
         {1000.0, 540.0}, kParamBulgeCenter},
        {"100 from the bulge, 60 from the blur centre", false, false, c, {1120.0, 540.0}, far,
         {1060.0, 540.0}, kParamBlurCenter},
        {"the blur centre alone within reach", false, false, c, {1200.0, 540.0}, far,
         {1090.5, 540.0}, kParamBlurCenter},
        {"3D focus mode takes the 3D point, not the blur centre", false, true, c, {1060.0, 540.0},
         {1120.0, 540.0}, {1060.0, 540.0}, kParamFocus3dCenter},
        {"autofocus bulge: the pen on the blur centre", true, false, c, {1500.0, 540.0}, far,
         {1500.0, 540.0}, ""},
        {"autofocus bulge: the pen on the 3D point", true, true, c, far, {960.0, 900.0},
         {960.0, 900.0}, ""},
        {"autofocus bulge: the blur centre within the bulge's reach", true, false, c,
         {1060.0, 540.0}, far, {1060.0, 540.0}, kParamBulgeCenter},
        {"nothing near", false, true, c, far, {1500.0, 540.0}, {100.0, 100.0}, ""},
    };
    for (const Case& k : cases) {
        // The checks inside grabbedBy() do not know which case is running; the trace adds its
        // description to their failures.
        SCOPED_TRACE(k.what);
        // Every parameter is written again for each case, since the cases share one effect and an
        // earlier drag may have left a centre at the mark.
        effect.set(kParamViewerHandleScale, {1.0});
        effect.set(kParamAutoFocusBulge, {k.autoFocusBulge ? 1.0 : 0.0});
        effect.set(kParamAutoFocus, {k.autoFocus ? 1.0 : 0.0});
        effect.set(kParamBulgeCenter, {k.bulge.x, k.bulge.y});
        effect.set(kParamBlurCenter, {k.blur.x, k.blur.y});
        effect.set(kParamFocus3dCenter, {k.focus3d.x, k.focus3d.y});
        EXPECT_EQ(grabbedBy(k.pen), k.grabbed);
    }
}

TEST_F(OverlayPen, EventsWithoutAGrabAreLeftToTheHost)
{
    host::Overlay& overlay = effect.overlay();
    const host::OverlayView view = OverlayHost::view();
    const std::vector<double> bulge = effect.value(kParamBulgeCenter);
    // Motion and pen-up come first without any pen-down, then again after a pen-down that misses;
    // both must be declined.
    EXPECT_EQ(overlay.penMotion(view, {10.0, 10.0}), kOfxStatReplyDefault);
    EXPECT_EQ(overlay.penUp(view, {10.0, 10.0}), kOfxStatReplyDefault);
    EXPECT_EQ(overlay.penDown(view, {10.0, 10.0}), kOfxStatReplyDefault);  // a miss
    EXPECT_EQ(overlay.penMotion(view, {20.0, 20.0}), kOfxStatReplyDefault);
    EXPECT_EQ(overlay.penUp(view, {20.0, 20.0}), kOfxStatReplyDefault);
    EXPECT_EQ(effect.value(kParamBulgeCenter), bulge);
    // Declined events must not cause redraws either.
    EXPECT_EQ(overlay.redrawRequests(), 0);

    // A pen-up ends the drag: the next motion is the host's again.
    EXPECT_EQ(overlay.penDown(view, {960.0, 540.0}), kOfxStatOK);
    EXPECT_EQ(overlay.penUp(view, {960.0, 540.0}), kOfxStatOK);
    EXPECT_EQ(overlay.penMotion(view, {30.0, 30.0}), kOfxStatReplyDefault);
    // A grab released without a motion writes nothing, so the centre keeps its value.
    EXPECT_EQ(effect.value(kParamBulgeCenter), bulge);
}

TEST_F(OverlayPen, ADragWritesTheCentreExactlyEvenOutsideTheFrameAndAsksForRedraws)
{
    // With autofocus off, the blur centre is the second one that can be grabbed, which the drag at
    // the end of this test needs.
    effect.set(kParamAutoFocus, {0.0});
    // Far from the first press at (960, 540), so the blur centre serves as the one that must stay
    // put.
    effect.set(kParamBlurCenter, {100.0, 100.0});
    // Outside the frame on both axes, with fractions that a double holds exactly, so clamping or
    // rounding would show.
    const OfxPointD end{-250.125, 2000.75};
    const host::DragResult drag =
        host::dragOverlay(effect.overlay(), OverlayHost::view(), {960.0, 540.0}, end, 8);
    EXPECT_TRUE(drag.grabbed());
    EXPECT_EQ(drag.penMotions, std::vector<OfxStatus>(8, kOfxStatOK));
    EXPECT_EQ(drag.penUp, kOfxStatOK);
    EXPECT_EQ(effect.value(kParamBulgeCenter), (std::vector<double>{end.x, end.y}));
    EXPECT_EQ(effect.value(kParamBlurCenter), (std::vector<double>{100.0, 100.0}));
    // One request for each of the eight motions; the pen-down and pen-up add none.
    EXPECT_EQ(effect.overlay().redrawRequests(), 8);

    // The blur centre, dragged at pixel scale 2 (a hit radius of 65).
    const host::DragResult blur = host::dragOverlay(effect.overlay(), OverlayHost::view(2.0),
                                                    {140.0, 150.0}, {1e6, -1e6}, 1);
    // The press is 40 across and 50 up from the centre, about 64.03 units away, just inside the
    // reach of 130 / 2 = 65.
    EXPECT_TRUE(blur.grabbed());
    EXPECT_EQ(effect.value(kParamBlurCenter), (std::vector<double>{1e6, -1e6}));
}

}  // namespace
}  // namespace ostrel::test
