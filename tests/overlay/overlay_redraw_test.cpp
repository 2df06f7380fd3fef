// A viewer that keeps showing the overlay redraws it when the overlay asks
// and when a parameter it is slaved to changes, and only then.

#include <gtest/gtest.h>

#include "OverlayHost.h"
#include "ostrel/host/OverlayDriver.h"

namespace ostrel::test {
namespace {

// The centre of the bulge cross in a record of the overlay's drawing.
OfxPointD crossCentre(const host::DrawContext& context)
{
    // Takes the first line drawing as the cross and its first two points as a horizontal stroke:
    // ends at (90, 200) and (110, 200) give the centre (100, 200). A change in the order of
    // drawing or of the strokes would break this.
    for (const host::DrawCall& c : context.calls())
        if (c.kind == host::DrawCall::Kind::Draw && c.primitive == kOfxDrawPrimitiveLines)
            return OfxPointD{(c.points.at(0).x + c.points.at(1).x) * 0.5, c.points.at(0).y};
    // A function that returns a value cannot use the ASSERT macros, so this records the failure
    // and returns a placeholder point.
    ADD_FAILURE() << "no cross drawn";
    return OfxPointD{0.0, 0.0};
}

class OverlayRedraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(effect.hasOverlay());
        // Showing the overlay draws it once at once, so every count in these tests starts from 1.
        // Later redraws go to the same context, where crossCentre() reads the newest one.
        ASSERT_EQ(effect.overlay().show(OverlayHost::view(), context), kOfxStatOK);
        ASSERT_EQ(effect.overlay().drawCount(), 1);
    }
    OverlayHost effect;
    host::DrawContext context;
};

TEST_F(OverlayRedraw, AUserEditOfASlavedParameterRedrawsAndOthersDoNot)
{
    effect.instance().userSetValue(kParamBulgeCenter, host::ParamValue{{100.0, 200.0}, ""});
    EXPECT_EQ(effect.overlay().drawCount(), 2);
    // The redraw has already happened inside the edit, so nothing is left waiting.
    EXPECT_FALSE(effect.overlay().redrawPending());
    const OfxPointD centre = crossCentre(context);
    EXPECT_EQ(centre.x, 100.0);
    EXPECT_EQ(centre.y, 200.0);

    for (const char* name : {kParamViewerHandleScale, kParamAutoFocus, kParamAutoFocusBulge})
        effect.instance().userSetValue(name, host::ParamValue{{1.0}, ""});
    // Three separate edits cause three redraws: 2 + 3 = 5.
    EXPECT_EQ(effect.overlay().drawCount(), 5);

    // Neither parameter is in the overlay's slave list; kParamBulge is a different parameter from
    // kParamBulgeCenter.
    effect.instance().userSetValue(kParamMix, host::ParamValue{{0.5}, ""});
    effect.instance().userSetValue(kParamBulge, host::ParamValue{{0.5}, ""});
    EXPECT_EQ(effect.overlay().drawCount(), 5);
}

TEST_F(OverlayRedraw, ALookWritingManySlavedParametersRedrawsOnce)
{
    // The look's writes reach the viewer as one batch of plug-in edits.
    effect.instance().userSetValue(kParamPreset, host::ParamValue{{1.0}, ""});
    EXPECT_EQ(effect.overlay().drawCount(), 2);
}

TEST_F(OverlayRedraw, ADragRedrawsAfterEachMotionAndTheLastShowsItsEnd)
{
    const host::DragResult drag = host::dragOverlay(effect.overlay(), OverlayHost::view(),
                                                    {960.0, 540.0}, {400.5, 300.5}, 4);
    ASSERT_TRUE(drag.grabbed());
    EXPECT_EQ(effect.overlay().redrawRequests(), 4);
    // The first draw plus one for each motion, with none for the pen-down or pen-up.
    EXPECT_EQ(effect.overlay().drawCount(), 1 + 4);
    const OfxPointD centre = crossCentre(context);
    EXPECT_EQ(centre.x, 400.5);
    EXPECT_EQ(centre.y, 300.5);
}

TEST_F(OverlayRedraw, AHiddenOverlayKeepsItsRedrawForTheNextDraw)
{
    effect.overlay().hide();
    host::dragOverlay(effect.overlay(), OverlayHost::view(), {960.0, 540.0}, {10.0, 10.0}, 2);
    // Two motions while hidden draw nothing, but leave a redraw pending.
    EXPECT_EQ(effect.overlay().drawCount(), 1);
    EXPECT_TRUE(effect.overlay().redrawPending());
    // Even a draw without a context, which gets the default reply, clears the pending redraw.
    EXPECT_EQ(effect.overlay().draw(OverlayHost::view(), nullptr), kOfxStatReplyDefault);
    EXPECT_FALSE(effect.overlay().redrawPending());
}

}  // namespace
}  // namespace ostrel::test
