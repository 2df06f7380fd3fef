// What the overlay draws, as the host's draw suite records it: the handle
// sizes, the bulge cross and the focus marker of each focus state, and no
// drawing at all without a draw suite or a draw context.

#include <gtest/gtest.h>

#include <charconv>

#include "OverlayHost.h"
#include "ostrel/host/DrawContext.h"

namespace ostrel::test {
namespace {

using host::DrawCall;

// Shortest round-trip text of a number: equal texts are equal values.
std::string num(double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating null, so the end pointer sets the length.
    return std::string(buf, r.ptr);
}

// Kept apart from the double version because the shortest text depends on the type: 0.65f prints
// as 0.65 here, but widened to double it would print as 0.6499999761581421.
std::string num(float v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string pt(double x, double y)
{
    return num(x) + "," + num(y);
}

std::string describe(const DrawCall& c)
{
    // A call that the draw suite refused gets its status as a prefix, so it cannot match an
    // expected line.
    std::string s = c.status == kOfxStatOK ? "" : "status " + std::to_string(c.status) + " ";
    switch (c.kind) {
    case DrawCall::Kind::SetColour:
        return s + "colour " + num(c.colour.r) + " " + num(c.colour.g) + " " + num(c.colour.b) + " " +
               num(c.colour.a);
    case DrawCall::Kind::Draw:
        s += "draw " + std::to_string(c.primitive);
        for (const OfxPointD& p : c.points)
            s += " " + pt(p.x, p.y);
        return s;
    case DrawCall::Kind::DrawText:
        return s + "text \"" + c.text + "\" " + pt(c.points.at(0).x, c.points.at(0).y) + " align " +
               std::to_string(c.alignment);
    default:
        return s + "other call";
    }
}

std::vector<std::string> drawn(OverlayHost& effect, const host::OverlayView& view)
{
    // A new context for each draw, so the list holds the calls of this draw alone, in order.
    host::DrawContext context;
    EXPECT_EQ(effect.overlay().draw(view, &context), kOfxStatOK);
    std::vector<std::string> out;
    for (const DrawCall& c : context.calls())
        out.push_back(describe(c));
    return out;
}

// Colours as the overlay sets them, single precision.
std::string colour(float r, float g, float b)
{
    return "colour " + num(r) + " " + num(g) + " " + num(b) + " 1";
}

// The expected calls in drawing order. With centre 960,540 and r = 95 the arms run from 865 to
// 1055 and from 445 to 635. Texts are compared exactly, so rewriting an expression here in a way
// that rounds differently can break a match.
std::vector<std::string> bulgeMarker(double bx, double by, double r)
{
    return {colour(1.0f, 0.65f, 0.2f),
            "draw 0 " + pt(bx - r, by) + " " + pt(bx + r, by),
            "draw 0 " + pt(bx, by - r) + " " + pt(bx, by + r),
            "draw 5 " + pt(bx - 0.55 * r, by - 0.55 * r) + " " + pt(bx + 0.55 * r, by + 0.55 * r),
            "text \"Bulge\" " + pt(bx + 1.1 * r, by + 0.4 * r) + " align 1"};
}

// The colour comes in as a finished call text because it differs between focus states, while the
// shape is shared. At r = 95 the inner cross reaches 28.5 each way.
std::vector<std::string> focusMarker(const std::string& colourCall, const char* label, double fx,
                                     double fy, double r)
{
    return {colourCall,
            "draw 5 " + pt(fx - r, fy - r) + " " + pt(fx + r, fy + r),
            "draw 0 " + pt(fx - 0.3 * r, fy) + " " + pt(fx + 0.3 * r, fy),
            "draw 0 " + pt(fx, fy - 0.3 * r) + " " + pt(fx, fy + 0.3 * r),
            std::string("text \"") + label + "\" " + pt(fx + 1.2 * r, fy - 0.4 * r) + " align 1"};
}

class OverlayDraw : public ::testing::Test {
protected:
    // The tests use the overlay without checking it, so a missing one has to stop them here.
    void SetUp() override { ASSERT_TRUE(effect.hasOverlay()); }
    OverlayHost effect;
};

TEST_F(OverlayDraw, HandleSizesFollowTheCursorSizeAndShrinkWithThePixelScale)
{
    struct Case {
        double scale, px, drawRadius, hitRadius;
    };
    // The draw radius is 95 and the grab radius 130, times the handle size held between 0.5 and 4,
    // divided by the pixel scale. Size 0.2 thus counts as 0.5 and gives 47.5, and size 6 counts as
    // 4 and gives 380. A pixel scale of zero or below counts as 1.
    const Case cases[] = {
        {0.2, 1.0, 47.5, 65.0},  {1.0, 1.0, 95.0, 130.0},  {4.0, 1.0, 380.0, 520.0},
        {6.0, 1.0, 380.0, 520.0}, {0.2, 0.0, 47.5, 65.0},  {1.0, 0.0, 95.0, 130.0},
        {4.0, 0.0, 380.0, 520.0}, {6.0, 0.0, 380.0, 520.0}, {1.0, -1.0, 95.0, 130.0},
        {0.2, 2.0, 23.75, 32.5},  {1.0, 2.0, 47.5, 65.0},  {4.0, 2.0, 190.0, 260.0},
        {6.0, 2.0, 190.0, 260.0},
    };
    // Only the bulge marker, and only the bulge to grab.
    effect.set(kParamAutoFocusBulge, {1.0});
    effect.set(kParamBulgeCenter, {960.0, 540.0});
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + num(c.scale) + " at pixel scale " + num(c.px));
        effect.set(kParamViewerHandleScale, {c.scale});
        const host::OverlayView view = OverlayHost::view(c.px);
        EXPECT_EQ(drawn(effect, view), bulgeMarker(960.0, 540.0, c.drawRadius));

        host::Overlay& overlay = effect.overlay();
        // The grab radius itself is outside: a press exactly on it is not taken, while one 1/64
        // closer is. That step is a power of two, so the sums stay exact.
        EXPECT_EQ(overlay.penDown(view, {960.0 + c.hitRadius, 540.0}), kOfxStatReplyDefault);
        EXPECT_EQ(overlay.penDown(view, {960.0, 540.0 - (c.hitRadius - 0.015625)}), kOfxStatOK);
        // Ends the drag before the next case, which expects the cross at 960,540 again.
        EXPECT_EQ(overlay.penUp(view, {960.0, 540.0}), kOfxStatOK);
    }
}

TEST_F(OverlayDraw, EachFocusStateDrawsItsMarkerAtItsCentre)
{
    // Three different centres, so a marker drawn from the wrong parameter shows up in the
    // coordinates.
    effect.set(kParamBulgeCenter, {700.0, 400.0});
    effect.set(kParamBlurCenter, {1200.0, 300.0});
    effect.set(kParamFocus3dCenter, {500.0, 800.0});
    effect.set(kParamViewerHandleScale, {1.0});
    const double r = 95.0;
    struct Case {
        const char* state;
        bool autoFocusBulge, autoFocus;
        std::vector<std::string> focus;
    };
    // Focus on the bulge wins over the 3D mode and draws no second marker. The 3D setting matters
    // only when it is off.
    const Case cases[] = {
        {"focus on the bulge", true, true, {}},
        {"focus on the bulge, 3D mode off", true, false, {}},
        {"3D focus", false, true,
         focusMarker(colour(0.3f, 1.0f, 0.4f), "3D Focus", 500.0, 800.0, r)},
        {"blur field focus", false, false,
         focusMarker(colour(0.3f, 0.8f, 1.0f), "Focus", 1200.0, 300.0, r)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        effect.set(kParamAutoFocusBulge, {c.autoFocusBulge ? 1.0 : 0.0});
        effect.set(kParamAutoFocus, {c.autoFocus ? 1.0 : 0.0});
        // The bulge marker comes first in every state, and the focus marker follows it if there is
        // one.
        std::vector<std::string> expected = bulgeMarker(700.0, 400.0, r);
        expected.insert(expected.end(), c.focus.begin(), c.focus.end());
        EXPECT_EQ(drawn(effect, OverlayHost::view(1.0)), expected);
    }
}

TEST_F(OverlayDraw, TheBulgeCrossIsDrawnWithTheBulgeSwitchedOff)
{
    effect.set(kParamBulgeEnable, {0.0});
    effect.set(kParamAutoFocusBulge, {1.0});
    // No centre or handle size is set here, so this also pins the defaults: the middle of the 1920
    // x 1080 project and size 1, which gives the radius 95.
    EXPECT_EQ(drawn(effect, OverlayHost::view(1.0)), bulgeMarker(960.0, 540.0, 95.0));
}

TEST_F(OverlayDraw, WithoutADrawContextNothingIsDrawnAndThePenStillWorks)
{
    host::Overlay& overlay = effect.overlay();
    EXPECT_EQ(overlay.draw(OverlayHost::view(), nullptr), kOfxStatReplyDefault);
    // The pen finds the handle though nothing has been drawn, so hit testing may not depend on a
    // previous draw.
    EXPECT_EQ(overlay.penDown(OverlayHost::view(), {960.0, 540.0}), kOfxStatOK);
    EXPECT_EQ(overlay.penMotion(OverlayHost::view(), {10.0, 20.0}), kOfxStatOK);
    // The centre takes the pen's position as it is.
    EXPECT_EQ(effect.value(kParamBulgeCenter), (std::vector<double>{10.0, 20.0}));
}

TEST(OverlayDrawSuite, AHostWithoutADrawSuiteGetsNoDrawingAndAWorkingPen)
{
    // Builds its own effect instead of using the fixture, because the missing suite must be known
    // before the plug-in is loaded.
    host::HostOptions options;
    options.missingSuites = {kOfxDrawSuite};
    OverlayHost effect(options);
    ASSERT_TRUE(effect.hasOverlay());
    host::DrawContext context;
    EXPECT_EQ(effect.overlay().draw(OverlayHost::view(), &context), kOfxStatReplyDefault);
    // Even with a valid context the overlay replies default and makes no calls.
    EXPECT_TRUE(context.calls().empty());
    EXPECT_EQ(effect.overlay().penDown(OverlayHost::view(), {960.0, 540.0}), kOfxStatOK);
    EXPECT_EQ(effect.overlay().penUp(OverlayHost::view(), {960.0, 540.0}), kOfxStatOK);
}

}  // namespace
}  // namespace ostrel::test
