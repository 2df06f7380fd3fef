/*
 * Paints strokes and polygons by measuring how far each pixel is covered and then blending one
 * colour through that mask. Both painting functions take the same path: bound the points, cut the
 * bounds to the image, size a Coverage to the result, fill it, and composite it once at the end. A
 * stroke fills its mask segment by segment through coverSegment, which clips, consults the dashes
 * and measures distances, while a polygon tests pixel centres directly. ellipseOutline paints
 * nothing; it builds a polyline that either function can take points from.
 */
#include "DrawRaster.h"

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace host {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct PixelRect {
  int x1, y1, x2, y2;
  bool empty() const { return x1 >= x2 || y1 >= y2; }
};

bool finite(const PixelPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The pixels touched by [lo, hi] widened by `margin`, within the image; the
// arithmetic stays in doubles until the result is inside the image, so far
// away points cannot overflow an int.
PixelRect pixelsNear(PixelPoint lo, PixelPoint hi, double margin, const OfxRectI& image) {
  const double x1 = std::max(std::floor(lo.x - margin), static_cast<double>(image.x1));
  const double y1 = std::max(std::floor(lo.y - margin), static_cast<double>(image.y1));
  const double x2 = std::min(std::ceil(hi.x + margin), static_cast<double>(image.x2));
  const double y2 = std::min(std::ceil(hi.y + margin), static_cast<double>(image.y2));
  // Written as negated comparisons so that a NaN bound also gives the empty rectangle. A shape
  // without points arrives with lo at plus infinity and hi at minus infinity and ends here too.
  if (!(x1 < x2) || !(y1 < y2)) return PixelRect{0, 0, 0, 0};
  return PixelRect{static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2), static_cast<int>(y2)};
}

// Rectangles that do not meet give x1 >= x2 or y1 >= y2, which empty() recognises.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  return PixelRect{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// How much of each pixel of a rectangle one shape covers, 0 to 1.
class Coverage {
 public:
  // Needs x2 >= x1 and y2 >= y1, since a negative extent would turn into a huge size_t; the
  // callers return on an empty rectangle first.
  explicit Coverage(PixelRect rect)
      : rect_(rect), width_(rect.x2 - rect.x1),
        values_(static_cast<size_t>(width_) * static_cast<size_t>(rect.y2 - rect.y1), 0.0f) {}

  const PixelRect& rect() const { return rect_; }
  void cover(int x, int y, float c) {
    float& v = values_[static_cast<size_t>(y - rect_.y1) * static_cast<size_t>(width_) +
                       static_cast<size_t>(x - rect_.x1)];
    // Taking the larger value instead of the sum keeps overlaps even: a pixel at a joint covered
    // 0.6 and then 0.7 ends at 0.7.
    v = std::max(v, c);
  }

  // "Over": the colour at its alpha times the coverage, onto what is there.
  void composite(PixelBuffer& image, const OfxRGBAColourF& colour) const {
    const float alpha = colour.a >= 0.0f ? std::min(colour.a, 1.0f) : 0.0f;  // NaN gives 0
    const float rgb[3] = {colour.r, colour.g, colour.b};
    const int channels = image.channels();
    // One-channel images are treated as alpha alone, and three-channel images get colour but no
    // alpha.
    const int alphaChannel = channels == 4 ? 3 : channels == 1 ? 0 : -1;
    for (int y = rect_.y1; y < rect_.y2; ++y) {
      for (int x = rect_.x1; x < rect_.x2; ++x) {
        const float a = alpha * values_[static_cast<size_t>(y - rect_.y1) * static_cast<size_t>(width_) +
                                        static_cast<size_t>(x - rect_.x1)];
        if (!(a > 0.0f)) continue;
        // The colour is multiplied by a before it is stored, so the result is premultiplied. A
        // channel value of 1 at a = 0.25 over 0.4 gives 0.25 + 0.4 * 0.75 = 0.55.
        if (channels >= 3)
          for (int c = 0; c < 3; ++c) image.setChannel(x, y, c, rgb[c] * a + image.channel(x, y, c) * (1.0f - a));
        if (alphaChannel >= 0)
          image.setChannel(x, y, alphaChannel, a + image.channel(x, y, alphaChannel) * (1.0f - a));
      }
    }
  }

 private:
  PixelRect rect_;
  // Must stay declared between rect_ and values_: members are initialised in declaration order,
  // and the size of values_ is computed from width_.
  int width_;
  std::vector<float> values_;
};

// The on and off lengths of a stipple pattern, in pixels along the stroke.
class Dashes {
 public:
  // Entries alternate on and off, starting with on. A pattern that matches no case leaves the list
  // empty, which on() reads as solid.
  explicit Dashes(int pattern) {
    switch (pattern) {
      case kOfxDrawLineStipplePatternDot: lengths_ = {1.0, 3.0}; break;
      case kOfxDrawLineStipplePatternDash: lengths_ = {6.0, 4.0}; break;
      case kOfxDrawLineStipplePatternAltDash: lengths_ = {9.0, 3.0, 3.0, 3.0}; break;
      case kOfxDrawLineStipplePatternDotDash: lengths_ = {1.0, 3.0, 6.0, 3.0}; break;
      default: break;  // solid
    }
    for (double l : lengths_) period_ += l;
  }
  bool on(double along) const {
    if (lengths_.empty()) return true;
    // Folds the distance into one period, then walks the entries. For the alternate dash (period
    // 18), along = 28 folds to 10; taking off the first 9 leaves 1, which falls in entry 1, a gap.
    double m = std::fmod(along, period_);
    for (size_t i = 0; i < lengths_.size(); ++i) {
      if (m < lengths_[i]) return i % 2 == 0;
      m -= lengths_[i];
    }
    return true;
  }

 private:
  std::vector<double> lengths_;
  double period_ = 0.0;
};

// Shortens segment a-b to the part inside [lo, hi], moving `along` with its
// start; false when nothing is left. Each cut point is put on the edge it
// crosses, so a segment far larger than the image keeps the precision of
// the pixels it passes.
bool clipSegment(PixelPoint& a, PixelPoint& b, double& along, PixelPoint lo, PixelPoint hi) {
  // Two finite ends can still lie so far apart that their difference overflows to infinity, which
  // would spoil the slopes below.
  if (!std::isfinite(b.x - a.x) || !std::isfinite(b.y - a.y)) return false;
  // The point of p-q (which crosses the edge) on x = edge, or on y = edge.
  auto onX = [](PixelPoint p, PixelPoint q, double edge) {
    // p lies beyond the edge and q does not, because segments wholly beyond it were rejected
    // first, so the divisor is not zero.
    return PixelPoint{edge, p.y + (edge - p.x) * ((q.y - p.y) / (q.x - p.x))};
  };
  auto onY = [](PixelPoint p, PixelPoint q, double edge) {
    return PixelPoint{p.x + (edge - p.y) * ((q.x - p.x) / (q.y - p.y)), edge};
  };
  const PixelPoint start = a;
  if ((a.x < lo.x && b.x < lo.x) || (a.x > hi.x && b.x > hi.x)) return false;
  if (a.x < lo.x) a = onX(a, b, lo.x);
  else if (a.x > hi.x) a = onX(a, b, hi.x);
  if (b.x < lo.x) b = onX(b, a, lo.x);
  else if (b.x > hi.x) b = onX(b, a, hi.x);
  // Tested on the ends as already cut in x, so a segment that passes diagonally outside a corner
  // is dropped here.
  if ((a.y < lo.y && b.y < lo.y) || (a.y > hi.y && b.y > hi.y)) return false;
  if (a.y < lo.y) a = onY(a, b, lo.y);
  else if (a.y > hi.y) a = onY(a, b, hi.y);
  if (b.y < lo.y) b = onY(b, a, lo.y);
  else if (b.y > hi.y) b = onY(b, a, hi.y);
  // Moving a from x = -10 to x = -2 on a level line adds 8, so the dashes keep their place.
  // Cutting b leaves the start unchanged and needs no correction.
  along += std::hypot(a.x - start.x, a.y - start.y);
  return true;
}

// Covers the pixels whose centres lie within halfWidth of segment a-b
// (softened over one pixel); `along` is the stroke's length before a.
void coverSegment(Coverage& mask, PixelPoint a, PixelPoint b, double halfWidth, const Dashes& dashes,
                  double along) {
  const double margin = halfWidth + 1.0;
  const PixelRect& m = mask.rect();
  // Clipping happens a full margin outside the mask, so the round end that a cut creates is too
  // far away to touch a pixel in it.
  if (!clipSegment(a, b, along, PixelPoint{m.x1 - margin, m.y1 - margin}, PixelPoint{m.x2 + margin, m.y2 + margin}))
    return;
  const PixelPoint lo{std::min(a.x, b.x), std::min(a.y, b.y)};
  const PixelPoint hi{std::max(a.x, b.x), std::max(a.y, b.y)};
  const PixelRect r = intersect(pixelsNear(lo, hi, margin, OfxRectI{m.x1, m.y1, m.x2, m.y2}), m);
  if (r.empty()) return;
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  const double length = std::sqrt(length2);
  for (int y = r.y1; y < r.y2; ++y) {
    const double py = y + 0.5;
    for (int x = r.x1; x < r.x2; ++x) {
      const double px = x + 0.5;
      double t = length2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0.0;
      // Clamping the projection to the segment is what makes the ends round: beyond an end,
      // distance is measured to the end point itself. A zero-length segment uses t = 0 and becomes
      // a dot.
      t = std::min(1.0, std::max(0.0, t));
      if (!dashes.on(along + t * length)) continue;
      const double d = std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
      // With halfWidth 1.5, a centre at distance 1 or less is fully covered, one at 1.2 gets 0.8,
      // and one at 2 gets nothing.
      const double c = halfWidth + 0.5 - d;
      if (c > 0.0) mask.cover(x, y, static_cast<float>(std::min(c, 1.0)));
    }
  }
}

}  // namespace

void strokeShape(PixelBuffer& image, const std::vector<Polyline>& shape, const Stroke& stroke) {
  PixelPoint lo{HUGE_VAL, HUGE_VAL};
  PixelPoint hi{-HUGE_VAL, -HUGE_VAL};
  for (const Polyline& line : shape) {
    for (const PixelPoint& p : line.points) {
      // Bounds are gathered over all the polylines before painting, so a bad point in the last one
      // still leaves the image untouched.
      if (!finite(p)) return;
      lo = PixelPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
      hi = PixelPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
  }
  const double halfWidth = std::max(stroke.width, 1.0) * 0.5;
  const PixelRect rect = pixelsNear(lo, hi, halfWidth + 1.0, image.bounds());
  if (rect.empty()) return;

  Coverage mask(rect);
  const Dashes dashes(stroke.stipple);
  for (const Polyline& line : shape) {
    const size_t n = line.points.size();
    if (n == 0) continue;
    if (n == 1) {
      coverSegment(mask, line.points[0], line.points[0], halfWidth, dashes, 0.0);
      continue;
    }
    double along = 0.0;
    // Closing a two-point line would only retrace its single segment, so it takes at least three
    // points to add the closing one.
    const size_t segments = line.closed && n > 2 ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
      const PixelPoint a = line.points[i];
      const PixelPoint b = line.points[(i + 1) % n];
      coverSegment(mask, a, b, halfWidth, dashes, along);
      // Adds the full, unclipped length, since coverSegment works on its own copies of the points.
      // The pattern therefore runs on through the joints.
      along += std::hypot(b.x - a.x, b.y - a.y);
    }
  }
  mask.composite(image, stroke.colour);
}

void fillPolygon(PixelBuffer& image, const std::vector<PixelPoint>& polygon, const OfxRGBAColourF& colour) {
  if (polygon.size() < 3) return;
  PixelPoint lo{HUGE_VAL, HUGE_VAL};
  PixelPoint hi{-HUGE_VAL, -HUGE_VAL};
  for (const PixelPoint& p : polygon) {
    if (!finite(p)) return;
    lo = PixelPoint{std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = PixelPoint{std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const PixelRect rect = pixelsNear(lo, hi, 0.0, image.bounds());
  if (rect.empty()) return;
  Coverage mask(rect);
  const size_t n = polygon.size();
  for (int y = rect.y1; y < rect.y2; ++y) {
    const double py = y + 0.5;
    for (int x = rect.x1; x < rect.x2; ++x) {
      const double px = x + 0.5;
      bool inside = false;
      // j trails i by one and starts at the last point, so the closing edge is tested without
      // repeating a vertex.
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const PixelPoint& p = polygon[i];
        const PixelPoint& q = polygon[j];
        // Toggles for each edge that crosses the pixel's row to its right. From (2, 0) to (6, 4),
        // the row at 2.5 is crossed at x = 4.5, so a centre at 3.5 toggles. Comparing both ends
        // with the same > counts a shared vertex consistently and skips level edges, which would
        // divide by zero.
        if ((p.y > py) != (q.y > py) && px < (q.x - p.x) * (py - p.y) / (q.y - p.y) + p.x) inside = !inside;
      }
      if (inside) mask.cover(x, y, 1.0f);
    }
  }
  mask.composite(image, colour);
}

Polyline ellipseOutline(PixelPoint a, PixelPoint b) {
  const PixelPoint c{(a.x + b.x) * 0.5, (a.y + b.y) * 0.5};
  const double rx = std::fabs(b.x - a.x) * 0.5;
  const double ry = std::fabs(b.y - a.y) * 0.5;
  // About one segment per two pixels of the outline.
  const double perimeter = kPi * (rx + ry);
  const double wanted = std::isfinite(perimeter) ? std::ceil(perimeter * 0.5) : 16.0;
  // Clamped while still a double, so the cast stays in range. Radii of 50 give a perimeter near
  // 314.2 and so 158 points.
  const int n = static_cast<int>(std::min(1024.0, std::max(16.0, wanted)));
  Polyline outline;
  outline.closed = true;
  outline.points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const double angle = 2.0 * kPi * i / n;
    outline.points.push_back(PixelPoint{c.x + rx * std::cos(angle), c.y + ry * std::sin(angle)});
  }
  return outline;
}

}  // namespace host
}  // namespace ostrel
