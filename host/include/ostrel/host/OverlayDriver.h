// Driving an effect's overlay as a viewer showing its rendered frames does,
// one viewer pixel per image pixel: the view of a frame, a whole drag, and
// the overlay drawn over the frame.
#pragma once

#include <vector>

#include "ostrel/host/Overlay.h"

namespace ostrel {
namespace host {

// The view of the instance's output rendered at (scaleX, scaleY) at `time`.
OverlayView frameView(const Instance& instance, double time, double scaleX = 1.0, double scaleY = 1.0);

struct DragResult {
  OfxStatus penDown = kOfxStatReplyDefault;
  std::vector<OfxStatus> penMotions;
  OfxStatus penUp = kOfxStatReplyDefault;
  // The overlay took the pen-down: something was grabbed.
  bool grabbed() const { return penDown == kOfxStatOK; }
};

// Pen down at `from`, `motions` pen motions (at least one) at even steps
// ending exactly on `to`, and pen up at `to`, all in canonical coordinates
// and whatever the overlay answers, as a viewer delivers them.
DragResult dragOverlay(Overlay& overlay, const OverlayView& view, OfxPointD from, OfxPointD to, int motions = 8);

// Draws the overlay over `frame`, the instance's output rendered as the view
// says; returns the draw action's status.
OfxStatus drawOverlayOnto(Overlay& overlay, const OverlayView& view, PixelBuffer& frame);

}  // namespace host
}  // namespace ostrel
