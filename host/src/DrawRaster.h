// Painting the draw suite's primitives into an image: strokes with
// anti-aliased edges, round ends and a stipple pattern, and filled polygons
// sampled at pixel centres. Every point is in pixels of the image (pixel x
// covers [x, x + 1)); each shape is gathered into one coverage mask and
// composited "over" once, so the joints of a stroke do not darken.
#pragma once

#include <vector>

#include "ofxDrawSuite.h"
#include "ostrel/host/Image.h"

namespace ostrel {
namespace host {

struct PixelPoint {
  double x;
  double y;
};

struct Stroke {
  OfxRGBAColourF colour;
  double width;  // in pixels; anything below 1 draws a one-pixel line
  int stipple;   // an OfxDrawLineStipplePattern
};

// Paths of a shape: each is an open or closed polyline.
struct Polyline {
  std::vector<PixelPoint> points;
  bool closed = false;
};

// Strokes every polyline of one shape. Shapes with a point that is not
// finite are skipped; everything outside the image is clipped.
void strokeShape(PixelBuffer& image, const std::vector<Polyline>& shape, const Stroke& stroke);

// Fills a polygon by the even-odd rule.
void fillPolygon(PixelBuffer& image, const std::vector<PixelPoint>& polygon, const OfxRGBAColourF& colour);

// The outline of the ellipse inside the box with opposite corners a and b,
// as a closed polyline fine enough that its segments do not show.
Polyline ellipseOutline(PixelPoint a, PixelPoint b);

}  // namespace host
}  // namespace ostrel
