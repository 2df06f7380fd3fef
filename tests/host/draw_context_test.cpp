// The host's draw suite: what it accepts and records, and what it paints
// into an image (a 33 x 17 float RGBA fixture, one pixel per unit unless a
// case says otherwise).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ofxDrawSuite.h"
#include "ostrel/host/DrawContext.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {
namespace {

// Fully opaque, so painting replaces what is below and a covered pixel reads exactly 1.
const OfxRGBAColourF kRed{1.0f, 0.0f, 0.0f, 1.0f};

// Draws through the suite's function table, as a plug-in does, and then looks at the recorded
// calls or at the image. The target points to the fixture's own image, so a context must not be
// used after the fixture is gone.
class DrawSuiteTest : public ::testing::Test {
 protected:
  DrawSuiteTest() : suite(static_cast<const OfxDrawSuiteV1*>(host.fetchSuite(kOfxDrawSuite, 1))) {}

  // A context painting into `image` at `pixelsPerUnit`, open as during a
  // draw action with one canonical unit per viewer pixel.
  std::unique_ptr<DrawContext> painter(double pixelsPerUnit = 1.0) {
    DrawTarget target;
    target.image = &image;
    // The scale is the same in both directions: at 0.5 a pixel is two canonical units wide, which
    // is the pixel size passed to open below.
    target.pixelsPerUnitX = target.pixelsPerUnitY = pixelsPerUnit;
    auto context = std::make_unique<DrawContext>(target);
    context->open(OfxPointD{1.0 / pixelsPerUnit, 1.0 / pixelsPerUnit});
    return context;
  }
  OfxStatus line(DrawContext& c, OfxPointD a, OfxPointD b) {
    const OfxPointD points[2] = {a, b};
    return suite->draw(c.handle(), kOfxDrawPrimitiveLines, points, 2);
  }
  float red(int x, int y) const { return image.channel(x, y, 0); }
  // Counts by alpha, so a pixel painted in any colour that isn't fully transparent is included. It
  // relies on the image starting out empty.
  int paintedPixels() const {
    int n = 0;
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 33; ++x) n += image.channel(x, y, 3) > 0.0f ? 1 : 0;
    return n;
  }

  // Has to stay ahead of suite: members are initialised in the order of declaration, and the
  // constructor fetches the suite from this host.
  Host host;
  const OfxDrawSuiteV1* suite;
  PixelBuffer image{OfxRectI{0, 0, 33, 17}, kOfxBitDepthFloat, kOfxImageComponentRGBA};
};

TEST_F(DrawSuiteTest, AcceptsWhatSuitsEachPrimitiveAndRecordsEveryCall) {
  // This context has no image, so its calls are checked and recorded but paint nothing.
  DrawContext context;
  context.open(OfxPointD{1.0, 1.0});
  // All cases share these four points and differ only in how many they pass.
  const OfxPointD p[4] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  struct Case {
    OfxDrawPrimitive primitive;
    int count;
    OfxStatus status;
  };
  // Lines take points in pairs, a strip or loop needs two or more, a rectangle or ellipse two
  // corners, a polygon at least three. The value 7 lies beyond the last primitive, as it does for
  // the standard colours and stipple patterns below.
  const Case cases[] = {
      {kOfxDrawPrimitiveLines, 2, kOfxStatOK},         {kOfxDrawPrimitiveLines, 4, kOfxStatOK},
      {kOfxDrawPrimitiveLines, 3, kOfxStatErrValue},   {kOfxDrawPrimitiveLines, 0, kOfxStatErrValue},
      {kOfxDrawPrimitiveLineStrip, 3, kOfxStatOK},     {kOfxDrawPrimitiveLineStrip, 1, kOfxStatErrValue},
      {kOfxDrawPrimitiveLineLoop, 2, kOfxStatOK},      {kOfxDrawPrimitiveRectangle, 2, kOfxStatOK},
      {kOfxDrawPrimitiveRectangle, 3, kOfxStatErrValue}, {kOfxDrawPrimitivePolygon, 3, kOfxStatOK},
      {kOfxDrawPrimitivePolygon, 2, kOfxStatErrValue}, {kOfxDrawPrimitiveEllipse, 2, kOfxStatOK},
      {kOfxDrawPrimitiveEllipse, 4, kOfxStatErrValue}, {static_cast<OfxDrawPrimitive>(7), 2, kOfxStatErrValue},
  };
  for (const Case& c : cases)
    EXPECT_EQ(suite->draw(context.handle(), c.primitive, p, c.count), c.status) << c.primitive << " " << c.count;
  // Seven of the fourteen calls are refused, yet all fourteen are recorded. The check stops the
  // test on failure because the next lines index into the list.
  ASSERT_EQ(context.calls().size(), std::size(cases));
  EXPECT_EQ(context.calls()[1].points.size(), 4u);
  EXPECT_EQ(context.calls()[1].points[3].x, 3.0);

  // Cleared first, so an alpha of 1 afterwards must have been written by the suite.
  OfxRGBAColourF colour{};
  EXPECT_EQ(suite->getColour(context.handle(), kOfxStandardColourOverlayText, &colour), kOfxStatOK);
  EXPECT_EQ(colour.a, 1.0f);
  EXPECT_EQ(suite->getColour(context.handle(), static_cast<OfxStandardColour>(7), &colour), kOfxStatErrValue);
  EXPECT_EQ(suite->setColour(context.handle(), nullptr), kOfxStatErrValue);
  EXPECT_EQ(suite->setLineWidth(context.handle(), 0.0f), kOfxStatOK);
  EXPECT_EQ(suite->setLineWidth(context.handle(), -1.0f), kOfxStatErrValue);
  // NaN needs a case of its own because every comparison with it is false, so a test for width < 0
  // alone would let it through.
  EXPECT_EQ(suite->setLineWidth(context.handle(), std::numeric_limits<float>::quiet_NaN()), kOfxStatErrValue);
  EXPECT_EQ(suite->setLineStipple(context.handle(), kOfxDrawLineStipplePatternDotDash), kOfxStatOK);
  EXPECT_EQ(suite->setLineStipple(context.handle(), static_cast<OfxDrawLineStipplePattern>(7)), kOfxStatErrValue);
  const OfxPointD at{4.0, 5.0};
  EXPECT_EQ(suite->drawText(context.handle(), "Bulge", &at, kOfxDrawTextAlignmentLeft), kOfxStatOK);
  EXPECT_EQ(suite->drawText(context.handle(), nullptr, &at, kOfxDrawTextAlignmentLeft), kOfxStatErrValue);
  // The last call is the refused one with the null text; it is still recorded as text. The
  // accepted one with its string sits just before it.
  EXPECT_EQ(context.calls().back().kind, DrawCall::Kind::DrawText);
  EXPECT_EQ(context.calls()[context.calls().size() - 2].text, "Bulge");

  // The address of an int stands in for a handle the host did not hand out. The answer must be a
  // bad handle, not the plain failure that a closed context gives.
  int notAContext = 0;
  EXPECT_EQ(suite->setColour(reinterpret_cast<OfxDrawContextHandle>(&notAContext), &kRed), kOfxStatErrBadHandle);
}

TEST_F(DrawSuiteTest, OutsideADrawActionEveryCallFailsAndNothingIsPainted) {
  auto context = painter();
  context->close();
  EXPECT_EQ(suite->setColour(context->handle(), &kRed), kOfxStatFailed);
  EXPECT_EQ(line(*context, {0.5, 8.5}, {30.5, 8.5}), kOfxStatFailed);
  // Both calls are recorded although they failed, so a draw at the wrong time can be traced later.
  EXPECT_EQ(context->calls().size(), 2u);
  EXPECT_EQ(paintedPixels(), 0);
}

TEST_F(DrawSuiteTest, ALineCoversThePixelsOnItWithRoundEnds) {
  auto context = painter();
  suite->setColour(context->handle(), &kRed);
  // Both ends lie on pixel centres, in columns 2 and 30 of row 8.
  ASSERT_EQ(line(*context, {2.5, 8.5}, {30.5, 8.5}), kOfxStatOK);
  for (int x = 2; x <= 30; ++x) EXPECT_EQ(red(x, 8), 1.0f) << x;
  // 30 - 2 + 1 = 29 pixels: the round ends don't reach columns 1 and 31, and rows 7 and 9 stay
  // empty.
  EXPECT_EQ(paintedPixels(), 29);
  EXPECT_EQ(image.channel(16, 8, 3), 1.0f);
  EXPECT_EQ(image.channel(16, 8, 1), 0.0f);
}

TEST_F(DrawSuiteTest, CanonicalUnitsMapToPixelsAndAlphaBlendsOver) {
  auto context = painter(0.5);
  const OfxRGBAColourF halfRed{1.0f, 0.0f, 0.0f, 0.5f};
  suite->setColour(context->handle(), &halfRed);
  // Both points are the same, so the line has no length and only its round ends make the dot. At
  // half a pixel per unit, 9 and 17 become 4.5 and 8.5.
  ASSERT_EQ(line(*context, {9.0, 17.0}, {9.0, 17.0}), kOfxStatOK);  // a dot at pixel (4.5, 8.5)
  EXPECT_EQ(red(4, 8), 0.5f);
  EXPECT_EQ(image.channel(4, 8, 3), 0.5f);
  line(*context, {9.0, 17.0}, {9.0, 17.0});
  // The second dot blends over the first: 1 * 0.5 + 0.5 * (1 - 0.5) = 0.75, and alpha follows the
  // same sum.
  EXPECT_EQ(red(4, 8), 0.75f);
  EXPECT_EQ(image.channel(4, 8, 3), 0.75f);
}

TEST_F(DrawSuiteTest, FilledShapesCoverThePixelsWhoseCentresLieInside) {
  auto context = painter();
  suite->setColour(context->handle(), &kRed);
  const OfxPointD box[2] = {{6.0, 5.0}, {2.0, 3.0}};  // corners in any order
  ASSERT_EQ(suite->draw(context->handle(), kOfxDrawPrimitiveRectangle, box, 2), kOfxStatOK);
  // The box spans x 2..6 and y 3..5, so the centres 2.5 to 5.5 and 3.5 to 4.5 lie inside. Pixel 6
  // has its centre at 6.5 and stays empty.
  EXPECT_EQ(paintedPixels(), 4 * 2);
  EXPECT_EQ(red(2, 3), 1.0f);
  EXPECT_EQ(red(5, 4), 1.0f);
  EXPECT_EQ(red(6, 4), 0.0f);
  // The slanted side is x + y = 30. The centre (21.5, 1.5) adds up to 23 and is inside; (28.5,
  // 8.5) adds up to 37 and is outside.
  const OfxPointD triangle[3] = {{20.0, 0.0}, {30.0, 0.0}, {20.0, 10.0}};
  ASSERT_EQ(suite->draw(context->handle(), kOfxDrawPrimitivePolygon, triangle, 3), kOfxStatOK);
  EXPECT_EQ(red(21, 1), 1.0f);
  EXPECT_EQ(red(28, 8), 0.0f);
}

TEST_F(DrawSuiteTest, AnEllipseIsAnOutlineInItsBox) {
  auto context = painter();
  suite->setColour(context->handle(), &kRed);
  // The centre is (16.5, 8.5) with radii 12 and 8, so the leftmost, rightmost and lowest points
  // fall on the centres of the pixels checked below.
  const OfxPointD box[2] = {{4.5, 0.5}, {28.5, 16.5}};
  ASSERT_EQ(suite->draw(context->handle(), kOfxDrawPrimitiveEllipse, box, 2), kOfxStatOK);
  EXPECT_GT(red(4, 8), 0.99f);   // left
  EXPECT_GT(red(28, 8), 0.99f);  // right
  EXPECT_GT(red(16, 0), 0.99f);  // bottom
  EXPECT_EQ(red(16, 8), 0.0f);   // centre
  EXPECT_EQ(red(1, 1), 0.0f);    // outside
}

TEST_F(DrawSuiteTest, TextIsTheOutlineOfItsBoxPlacedByTheAlignment) {
  auto context = painter();
  suite->setColour(context->handle(), &kRed);
  // Two characters of 7 x (10 + 3): the box spans 3.5..17.5 by 2.5..15.5.
  const OfxPointD at{3.5, 5.5};
  ASSERT_EQ(suite->drawText(context->handle(), "ab", &at, kOfxDrawTextAlignmentLeft), kOfxStatOK);
  EXPECT_EQ(red(10, 2), 1.0f);
  EXPECT_EQ(red(10, 15), 1.0f);
  EXPECT_EQ(red(3, 8), 1.0f);
  EXPECT_EQ(red(17, 8), 1.0f);
  EXPECT_EQ(red(10, 8), 0.0f);

  // Assigning to the member empties the image but keeps its address, so the open context goes on
  // painting into it.
  image = PixelBuffer(OfxRectI{0, 0, 33, 17}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  const OfxPointD right{31.5, 15.5};
  // The box now ends at the point: x runs from 31.5 - 14 = 17.5 to 31.5 and y from 15.5 - 13 = 2.5
  // to 15.5.
  suite->drawText(context->handle(), "ab", &right, kOfxDrawTextAlignmentRight | kOfxDrawTextAlignmentTop);
  EXPECT_EQ(red(24, 15), 1.0f);  // the top edge hangs from the point
  EXPECT_EQ(red(24, 2), 1.0f);
  EXPECT_EQ(red(17, 8), 1.0f);   // the left edge, 14 before the point
}

TEST_F(DrawSuiteTest, StipplesLeaveGapsAlongTheLine) {
  auto context = painter();
  suite->setColour(context->handle(), &kRed);
  suite->setLineStipple(context->handle(), kOfxDrawLineStipplePatternDash);  // 6 on, 4 off
  // The pattern repeats every 10 units from x = 0.5. Pixel 3 is 3 along and in a dash, pixel 7 is
  // 7 along and in the gap, and pixel 12 is 12 along, which is 2 into the second dash.
  line(*context, {0.5, 8.5}, {32.5, 8.5});
  EXPECT_EQ(red(3, 8), 1.0f);
  EXPECT_EQ(red(7, 8), 0.0f);
  EXPECT_EQ(red(12, 8), 1.0f);
}

TEST_F(DrawSuiteTest, FarAndNonFinitePointsNeitherOverflowNorPaintWrongly) {
  auto context = painter();
  suite->setColour(context->handle(), &kRed);
  // The square of such a length overflows a double, so a distance computed directly from these
  // ends would be infinite or NaN. The line must still fill its row of 33 pixels.
  ASSERT_EQ(line(*context, {-1e300, 8.5}, {1e300, 8.5}), kOfxStatOK);
  EXPECT_EQ(paintedPixels(), 33);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  line(*context, {nan, 2.5}, {10.5, 2.5});
  line(*context, {-inf, 4.5}, {10.5, 4.5});
  const OfxPointD box[2] = {{-1e300, -1e300}, {1e300, 1e300}};
  suite->draw(context->handle(), kOfxDrawPrimitiveEllipse, box, 2);
  // The count hasn't changed: lines with a NaN or infinite end paint nothing, and the outline of
  // the huge ellipse passes far outside the image.
  EXPECT_EQ(paintedPixels(), 33);
  suite->draw(context->handle(), kOfxDrawPrimitiveRectangle, box, 2);
  // The rectangle of the same box is filled and contains the whole image, so every pixel is
  // painted.
  EXPECT_EQ(paintedPixels(), 33 * 17);
}

}  // namespace
}  // namespace host
}  // namespace ostrel
