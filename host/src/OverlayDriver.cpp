/*
 * Drives an overlay from code: frameView turns an instance's pixel aspect and a render scale into
 * a view, which then goes to dragOverlay for one pen gesture or to drawOverlayOnto for drawing
 * into a pixel buffer.
 */
#include "ostrel/host/OverlayDriver.h"

#include <algorithm>

namespace ostrel {
namespace host {

OverlayView frameView(const Instance& instance, double time, double scaleX, double scaleY) {
  const double par = instance.settings().project.pixelAspect > 0.0 ? instance.settings().project.pixelAspect : 1.0;
  OverlayView view;
  view.time = time;
  view.renderScale = OfxPointD{scaleX, scaleY};
  // An image pixel spans this many canonical units.
  view.pixelScale = OfxPointD{par / scaleX, 1.0 / scaleY};
  return view;
}

DragResult dragOverlay(Overlay& overlay, const OverlayView& view, OfxPointD from, OfxPointD to, int motions) {
  DragResult result;
  result.penDown = overlay.penDown(view, from);
  const int steps = std::max(motions, 1);
  for (int i = 1; i <= steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    // The last step takes `to` itself, so rounding cannot leave the drag short of the point where
    // penUp follows.
    const OfxPointD at = i == steps ? to : OfxPointD{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
    result.penMotions.push_back(overlay.penMotion(view, at));
  }
  result.penUp = overlay.penUp(view, to);
  return result;
}

OfxStatus drawOverlayOnto(Overlay& overlay, const OverlayView& view, PixelBuffer& frame) {
  DrawTarget target;
  target.image = &frame;
  // The inverse of the view's pixelScale: aspect 2 at scale 0.5 gives 4 units per pixel, so 0.25
  // pixels per unit.
  target.pixelsPerUnitX = view.pixelScale.x > 0.0 ? 1.0 / view.pixelScale.x : 1.0;
  target.pixelsPerUnitY = view.pixelScale.y > 0.0 ? 1.0 / view.pixelScale.y : 1.0;
  DrawContext context(target);
  return overlay.draw(view, &context);
}

}  // namespace host
}  // namespace ostrel
