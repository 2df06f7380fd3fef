/*
 * Records the drawing calls an overlay makes and, when the context has a target image, paints the
 * successful ones into it. open() starts a drawing pass with fresh pen state and close() ends it;
 * calls outside a pass are still recorded, but fail and change nothing. Each drawing call checks
 * its arguments, fills a DrawCall and hands it to record(), which settles the status. draw() and
 * drawText() then pass accepted shapes to paint() and paintText(), which convert canonical
 * coordinates to image pixels and use the current colour, line width and stipple.
 */
#include "ostrel/host/DrawContext.h"

#include <cmath>

#include "DrawRaster.h"
#include "LiveSet.h"

namespace ostrel {
namespace host {

namespace {

// A function-local static is built on first use, so it is ready even for a context constructed
// during static initialisation.
LiveSet<DrawContext>& liveContexts() {
  static LiveSet<DrawContext> s_Contexts;
  return s_Contexts;
}

// The colours this host suggests for each OfxStandardColour.
const OfxRGBAColourF kStandardColours[] = {
    {0.0f, 0.0f, 0.0f, 1.0f},  // overlay background
    {1.0f, 1.0f, 0.0f, 1.0f},  // active
    {1.0f, 0.5f, 0.0f, 1.0f},  // selected
    {0.6f, 0.6f, 0.6f, 1.0f},  // deselected
    {1.0f, 1.0f, 1.0f, 1.0f},  // marquee foreground
    {0.0f, 0.0f, 0.0f, 0.5f},  // marquee background
    {1.0f, 1.0f, 1.0f, 1.0f},  // text
};
// Bounds the index in getColour(), so the table's order and length must follow the
// OfxStandardColour values.
constexpr int kStandardColourCount = sizeof kStandardColours / sizeof kStandardColours[0];

// Lines take points in pairs: 4 points make two segments, 5 are refused. Negative counts and
// unknown primitives fail too. paint() relies on this check when it reads px[0] and px[1] without
// looking at the size.
bool pointCountSuits(int primitive, int count) {
  switch (primitive) {
    case kOfxDrawPrimitiveLines: return count >= 2 && count % 2 == 0;
    case kOfxDrawPrimitiveLineStrip:
    case kOfxDrawPrimitiveLineLoop: return count >= 2;
    case kOfxDrawPrimitiveRectangle:
    case kOfxDrawPrimitiveEllipse: return count == 2;
    case kOfxDrawPrimitivePolygon: return count >= 3;
    default: return false;
  }
}

// Code points of a UTF-8 text (continuation bytes are not counted).
size_t characters(const std::string& text) {
  // Continuation bytes have the top bits 10. An "é" stored as 0xC3 0xA9 counts once, because 0xA9
  // & 0xC0 is 0x80.
  size_t n = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xc0u) != 0x80u) ++n;
  return n;
}

}  // namespace

DrawContext::DrawContext() : DrawContext(DrawTarget{}) {}

DrawContext::DrawContext(DrawTarget target) : target_(target) { liveContexts().add(this); }

DrawContext::~DrawContext() { liveContexts().remove(this); }

// The handle is looked up among the contexts that constructors registered and destructors have not
// yet removed.
DrawContext* DrawContext::fromHandle(OfxDrawContextHandle handle) { return liveContexts().find(handle); }

// Resets the pen so that no colour, width or stipple carries over from the previous pass. Calls
// already recorded are kept.
void DrawContext::open(OfxPointD pixelScale) {
  open_ = true;
  pixelScale_ = pixelScale;
  colour_ = OfxRGBAColourF{1.0f, 1.0f, 1.0f, 1.0f};
  lineWidth_ = DrawDefaults::kLineWidth;
  stipple_ = kOfxDrawLineStipplePatternSolid;
}

void DrawContext::close() { open_ = false; }

// A closed context overrides whatever status the caller set, so even a bad argument is reported as
// kOfxStatFailed there.
OfxStatus DrawContext::record(DrawCall call) {
  if (!open_) call.status = kOfxStatFailed;
  calls_.push_back(std::move(call));
  return calls_.back().status;
}

OfxStatus DrawContext::getColour(int standardColour, OfxRGBAColourF* colour) {
  DrawCall call;
  call.kind = DrawCall::Kind::GetColour;
  call.standardColour = standardColour;
  // Valid indices run from 0 to kStandardColourCount - 1. On a bad index or a closed context the
  // caller's colour is left untouched.
  if (colour == nullptr || standardColour < 0 || standardColour >= kStandardColourCount) {
    call.status = kOfxStatErrValue;
  } else if (open_) {
    call.colour = kStandardColours[standardColour];
    *colour = call.colour;
  }
  return record(std::move(call));
}

// The requested colour is recorded even when the context is closed, but the pen changes only while
// it is open.
OfxStatus DrawContext::setColour(const OfxRGBAColourF* colour) {
  DrawCall call;
  call.kind = DrawCall::Kind::SetColour;
  if (colour == nullptr) {
    call.status = kOfxStatErrValue;
  } else {
    call.colour = *colour;
    if (open_) colour_ = *colour;
  }
  return record(std::move(call));
}

OfxStatus DrawContext::setLineWidth(float width) {
  DrawCall call;
  call.kind = DrawCall::Kind::SetLineWidth;
  call.lineWidth = width;
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // along with negative widths. Infinity needs the second test; zero is accepted.
  if (!(width >= 0.0f) || !std::isfinite(width)) call.status = kOfxStatErrValue;
  else if (open_) lineWidth_ = width;
  return record(std::move(call));
}

OfxStatus DrawContext::setLineStipple(int pattern) {
  DrawCall call;
  call.kind = DrawCall::Kind::SetLineStipple;
  call.stipple = pattern;
  // A plain range test, which counts on the pattern constants being contiguous from solid to
  // dot-dash.
  if (pattern < kOfxDrawLineStipplePatternSolid || pattern > kOfxDrawLineStipplePatternDotDash)
    call.status = kOfxStatErrValue;
  else if (open_) stipple_ = pattern;
  return record(std::move(call));
}

OfxStatus DrawContext::draw(int primitive, const OfxPointD* points, int count) {
  DrawCall call;
  call.kind = DrawCall::Kind::Draw;
  call.primitive = primitive;
  // Must come before the copy below, which would otherwise read through a null pointer or use a
  // negative count.
  if (points == nullptr || !pointCountSuits(primitive, count)) {
    call.status = kOfxStatErrValue;
    return record(std::move(call));
  }
  call.points.assign(points, points + count);
  // Passed as a copy rather than moved, since call.points is still needed for painting. The
  // returned status also covers a closed context, so nothing is painted outside a pass.
  const OfxStatus st = record(call);
  if (st == kOfxStatOK && target_.image != nullptr) paint(primitive, call.points);
  return st;
}

OfxStatus DrawContext::drawText(const char* text, const OfxPointD* position, int alignment) {
  DrawCall call;
  call.kind = DrawCall::Kind::DrawText;
  call.alignment = alignment;
  if (text == nullptr || position == nullptr) {
    call.status = kOfxStatErrValue;
    return record(std::move(call));
  }
  // The text is copied, so the record doesn't depend on the plug-in's string staying alive.
  call.text = text;
  call.points.push_back(*position);
  const OfxStatus st = record(call);
  if (st == kOfxStatOK && target_.image != nullptr) paintText(call.text, *position, alignment);
  return st;
}

void DrawContext::paint(int primitive, const std::vector<OfxPointD>& points) {
  std::vector<PixelPoint> px;
  px.reserve(points.size());
  for (const OfxPointD& p : points) px.push_back(PixelPoint{p.x * target_.pixelsPerUnitX, p.y * target_.pixelsPerUnitY});
  // Line widths are in viewer pixels; the image may show more or fewer.
  const double imagePixelsPerViewerPixel = pixelScale_.x > 0.0 ? pixelScale_.x * target_.pixelsPerUnitX : 1.0;
  // pixelScale_ is canonical units per viewer pixel, so its product with image pixels per unit
  // converts the width. At scale 2 and 1 image pixel per unit, a width of 3 becomes 6 image
  // pixels. The horizontal scale serves both directions, and a scale that isn't positive leaves
  // the width as given.
  const Stroke stroke{colour_, static_cast<double>(lineWidth_) * imagePixelsPerViewerPixel, stipple_};
  PixelBuffer& image = *target_.image;
  switch (primitive) {
    case kOfxDrawPrimitiveLines: {
      std::vector<Polyline> pairs;
      // Segments are separate, open polylines: points 0 and 1, then 2 and 3, with nothing joining
      // 1 to 2.
      for (size_t i = 0; i + 1 < px.size(); i += 2) pairs.push_back(Polyline{{px[i], px[i + 1]}, false});
      strokeShape(image, pairs, stroke);
      break;
    }
    case kOfxDrawPrimitiveLineStrip: strokeShape(image, {Polyline{px, false}}, stroke); break;
    case kOfxDrawPrimitiveLineLoop: strokeShape(image, {Polyline{px, true}}, stroke); break;
    case kOfxDrawPrimitiveRectangle: {
      const PixelPoint a = px[0];
      const PixelPoint b = px[1];
      // The two points are opposite corners, in either order: (10,20) and (30,50) add (30,20) and
      // (10,50). Rectangles and polygons are filled, so line width and stipple don't affect them;
      // an ellipse is stroked as an outline.
      fillPolygon(image, {a, {b.x, a.y}, b, {a.x, b.y}}, colour_);
      break;
    }
    case kOfxDrawPrimitivePolygon: fillPolygon(image, px, colour_); break;
    case kOfxDrawPrimitiveEllipse: strokeShape(image, {ellipseOutline(px[0], px[1])}, stroke); break;
    default: break;
  }
}

// This host draws no glyphs: a text is shown as the outline of the box it
// would fill, at the host's character size, placed by the alignment flags.
void DrawContext::paintText(const std::string& text, OfxPointD position, int alignment) {
  const size_t n = characters(text);
  if (n == 0) return;
  // The character sizes are in viewer pixels; multiplying by units per viewer pixel keeps the box
  // the same size on screen at any zoom. A scale that isn't positive counts as 1.
  const double unitX = pixelScale_.x > 0.0 ? pixelScale_.x : 1.0;
  const double unitY = pixelScale_.y > 0.0 ? pixelScale_.y : 1.0;
  const double width = static_cast<double>(n) * DrawDefaults::kCharWidth * unitX;
  const double ascent = DrawDefaults::kTextAscent * unitY;
  const double descent = DrawDefaults::kTextDescent * unitY;

  const bool left = (alignment & kOfxDrawTextAlignmentLeft) != 0;
  const bool right = (alignment & kOfxDrawTextAlignmentRight) != 0;
  double x1 = position.x;
  // Left and right together mean centred. For a box 40 wide at x = 100, the left edge lands at 80
  // when centred, at 60 for right alone and at 100 otherwise.
  if (left && right) x1 -= width * 0.5;
  else if (right) x1 -= width;

  const bool top = (alignment & kOfxDrawTextAlignmentTop) != 0;
  const bool bottom = (alignment & kOfxDrawTextAlignmentBottom) != 0;
  const bool baseline = (alignment & kOfxDrawTextAlignmentBaseline) != 0;
  double y1 = position.y - descent;  // on the baseline unless told otherwise
  // Top with baseline means centred vertically, and y grows upwards. With ascent 9, descent 3 and
  // y = 50, the lower edge is 44 when centred, 38 for top, 50 for bottom and 47 on the baseline.
  // Top wins over bottom if both are set.
  if (top && baseline) y1 = position.y - (ascent + descent) * 0.5;
  else if (top) y1 = position.y - (ascent + descent);
  else if (bottom) y1 = position.y;

  const double x2 = x1 + width;
  const double y2 = y1 + ascent + descent;
  const double sx = target_.pixelsPerUnitX;
  const double sy = target_.pixelsPerUnitY;
  // Corners run around the box in order, and the closing flag joins the last to the first.
  const Polyline box{{{x1 * sx, y1 * sy}, {x2 * sx, y1 * sy}, {x2 * sx, y2 * sy}, {x1 * sx, y2 * sy}}, true};
  const double imagePixelsPerViewerPixel = pixelScale_.x > 0.0 ? pixelScale_.x * sx : 1.0;
  strokeShape(*target_.image, {box}, Stroke{colour_, static_cast<double>(lineWidth_) * imagePixelsPerViewerPixel, stipple_});
}

}  // namespace host
}  // namespace ostrel
