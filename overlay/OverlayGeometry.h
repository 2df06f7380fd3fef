#pragma once

// The sizes of the viewer handles and the choice of the handle a pen-down
// grabs, apart from any OpenFX object so that they read like the rules they
// are.

namespace ostrel {

// The centres the overlay can drag; the values are what dragTarget holds.
enum DragTarget : int {
    kDragNone = 0,
    kDragBulge = 1,
    kDragBlur = 2,
    kDragFocus3d = 3,
};

struct Point2 {
    double x;
    double y;
};

// viewerHandleScale limited to [0.5, 4]; NaN and anything not above 0.5
// give 0.5.
double handleScale(double viewerHandleScale);

// The draw radius R and the hit radius H in canonical units. The base sizes
// are divided by the pixel scale px (canonical units per screen pixel), so
// the handles shrink on screen as the viewer zooms out; a px of 0 or below
// (or NaN) leaves them undivided.
double drawRadius(double viewerHandleScale, double px);
double hitRadius(double viewerHandleScale, double px);

// The handles a pen-down may grab and the switches that decide which focus
// marker is shown.
struct HandleLayout {
    Point2 bulgeCenter;
    Point2 focusCenter;   // focus3dCenter in 3D focus mode, else blurCenter
    bool autoFocus;       // 3D focus mode
    bool autoFocusBulge;  // the focus follows the bulge: no focus marker, focusCenter unused
};

// The centre a pen-down at `pen` grabs within hit radius H, or kDragNone.
// The focus marker wins only when it lies strictly closer than the bulge
// centre and strictly within H; at equal distances the bulge wins.
DragTarget pickHandle(const HandleLayout& layout, Point2 pen, double hitRadius);

}  // namespace ostrel
