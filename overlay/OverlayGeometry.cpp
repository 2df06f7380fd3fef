/*
 * Computes handle radii from the user's scale and the viewer's zoom, and decides which handle a
 * press grabs.
 */
#include "OverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

constexpr double kDrawSize = 95.0;
constexpr double kHitSize = 130.0;

double perPixel(double size, double px)
{
    // A NaN fails the comparison too, so it takes the undivided branch along with zero and
    // negatives. With size 95 and px 0.5 the result is 190.
    return px > 0.0 ? size / px : size;
}

double distance(Point2 a, Point2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

double handleScale(double viewerHandleScale)
{
    // The argument order matters: with NaN first, std::min returns NaN, which then fails the test
    // below and gives 0.5.
    const double s = std::min(viewerHandleScale, 4.0);
    return s > 0.5 ? s : 0.5;
}

double drawRadius(double viewerHandleScale, double px)
{
    return perPixel(kDrawSize, px) * handleScale(viewerHandleScale);
}

double hitRadius(double viewerHandleScale, double px)
{
    return perPixel(kHitSize, px) * handleScale(viewerHandleScale);
}

DragTarget pickHandle(const HandleLayout& layout, Point2 pen, double hitRadius)
{
    const double dB = distance(pen, layout.bulgeCenter);
    if (layout.autoFocusBulge)
        return dB < hitRadius ? kDragBulge : kDragNone;

    const double dF = distance(pen, layout.focusCenter);
    // With a hit radius of 130, dF = 50 and dB = 80 pick the focus, while 50 and 50 fall through
    // to the bulge.
    if (dF < std::min(dB, hitRadius))
        return layout.autoFocus ? kDragFocus3d : kDragBlur;
    return dB < hitRadius ? kDragBulge : kDragNone;
}

}  // namespace ostrel
