/*
 * Draws the bulge and focus handles in the viewer and turns pen drags into writes to their centre
 * parameters. draw and penDown both read the switches and centres at the event's time and must
 * choose the focus centre in the same way, so that the handle grabbed is the one shown. penDown
 * stores the picked handle in dragTarget, penMotion moves that centre, and penUp clears it. Sizes
 * and picking come from the geometry functions.
 */
#include "OstrelCRTInteract.h"

#include "ParamNames.h"

#include "ofxsImageEffect.h"
#include "ofxsSupportPrivate.h"

namespace ostrel {

namespace {

constexpr OfxRGBAColourF kBulgeColour{1.0f, 0.65f, 0.2f, 1.0f};
constexpr OfxRGBAColourF kFocus3dColour{0.3f, 1.0f, 0.4f, 1.0f};
constexpr OfxRGBAColourF kBlurFocusColour{0.3f, 0.8f, 1.0f, 1.0f};

constexpr char kBulgeLabel[] = "Bulge";
constexpr char kFocus3dLabel[] = "3D Focus";
constexpr char kBlurFocusLabel[] = "Focus";

// Packs the two reference outputs of the parameter into one Point2; an exception from the host
// passes through to the caller.
Point2 valueAt(OFX::Double2DParam& param, double time)
{
    Point2 p{0.0, 0.0};
    param.getValueAtTime(time, p.x, p.y);
    return p;
}

// The draw suite's statuses are ignored: a host that cannot draw one
// primitive should still get the rest.
class Painter {
public:
    // Keeps a reference to the suite and a context supplied for one draw call, so a Painter must
    // not outlive that call.
    Painter(const OfxDrawSuiteV1& suite, OfxDrawContextHandle context)
        : suite_(suite), context_(context)
    {
    }

    void colour(const OfxRGBAColourF& c) { suite_.setColour(context_, &c); }
    void line(double x1, double y1, double x2, double y2)
    {
        const OfxPointD points[2] = {{x1, y1}, {x2, y2}};
        suite_.draw(context_, kOfxDrawPrimitiveLines, points, 2);
    }
    // A circle of radius r, given to the host as its bounding box.
    void circle(Point2 c, double r)
    {
        // Two opposite corners: centre (10, 20) with r = 5 gives (5, 15) and (15, 25).
        const OfxPointD box[2] = {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
        suite_.draw(context_, kOfxDrawPrimitiveEllipse, box, 2);
    }
    void label(const char* text, double x, double y)
    {
        const OfxPointD at{x, y};
        suite_.drawText(context_, text, &at, kOfxDrawTextAlignmentLeft);
    }

private:
    const OfxDrawSuiteV1& suite_;
    OfxDrawContextHandle context_;
};

}  // namespace

OstrelCRTInteract::OstrelCRTInteract(OfxInteractHandle handle, OFX::ImageEffect* effect)
    : OFX::OverlayInteract(handle)
{
    // Checked first because each fetch below goes through the effect.
    if (!effect)
        throw OFX::Exception::Suite(kOfxStatErrBadHandle);
    bulgeCenter = effect->fetchDouble2DParam(kParamBulgeCenter);
    blurCenter = effect->fetchDouble2DParam(kParamBlurCenter);
    focus3dCenter = effect->fetchDouble2DParam(kParamFocus3dCenter);
    viewerHandleScale = effect->fetchDoubleParam(kParamViewerHandleScale);
    autoFocus = effect->fetchBooleanParam(kParamAutoFocus);
    autoFocusBulge = effect->fetchBooleanParam(kParamAutoFocusBulge);

    // The host redraws the overlay when a parameter registered here changes. A parameter that draw
    // reads but that is missing from this list would leave a stale picture after an edit.
    addParamToSlaveTo(bulgeCenter);
    addParamToSlaveTo(blurCenter);
    addParamToSlaveTo(focus3dCenter);
    addParamToSlaveTo(viewerHandleScale);
    addParamToSlaveTo(autoFocus);
    addParamToSlaveTo(autoFocusBulge);
}

OstrelCRTInteract::~OstrelCRTInteract() = default;

bool OstrelCRTInteract::draw(const OFX::DrawArgs& args)
{
    // Without a draw suite or a context nothing can be drawn, and false reports that to the host.
    const OfxDrawSuiteV1* suite = OFX::Private::gDrawSuite;
    if (!suite || !args.context)
        return false;
    Painter paint(*suite, args.context);

    const double t = args.time;
    // The radius is in canonical units like the centres, so it can be added to them directly. Only
    // the horizontal pixel scale is used.
    const double r = drawRadius(viewerHandleScale->getValueAtTime(t), args.pixelScale.x);
    const bool focusFollowsBulge = autoFocusBulge->getValueAtTime(t);
    const Point2 b = valueAt(*bulgeCenter, t);

    // The bulge cross is drawn even when the bulge is switched off, so the
    // centre can be placed before the curvature is raised.
    paint.colour(kBulgeColour);
    paint.line(b.x - r, b.y, b.x + r, b.y);
    paint.line(b.x, b.y - r, b.x, b.y + r);
    paint.circle(b, 0.55 * r);
    paint.label(kBulgeLabel, b.x + 1.1 * r, b.y + 0.4 * r);

    const bool focus3d = autoFocus->getValueAtTime(t);
    // The focus then sits at the bulge centre and has no marker of its own. The result is still
    // true because the bulge cross was drawn.
    if (focusFollowsBulge)
        return true;
    // penDown repeats this choice; change both together.
    const Point2 f = valueAt(focus3d ? *focus3dCenter : *blurCenter, t);
    paint.colour(focus3d ? kFocus3dColour : kBlurFocusColour);
    paint.circle(f, r);
    paint.line(f.x - 0.3 * r, f.y, f.x + 0.3 * r, f.y);
    paint.line(f.x, f.y - 0.3 * r, f.x, f.y + 0.3 * r);
    paint.label(focus3d ? kFocus3dLabel : kBlurFocusLabel, f.x + 1.2 * r, f.y - 0.4 * r);
    return true;
}

bool OstrelCRTInteract::penDown(const OFX::PenArgs& args)
{
    const double t = args.time;
    // The hit radius is larger than the draw radius for the same scale, so a press slightly
    // outside the drawn circle still grabs the handle.
    const double h = hitRadius(viewerHandleScale->getValueAtTime(t), args.pixelScale.x);
    HandleLayout layout{};
    layout.autoFocus = autoFocus->getValueAtTime(t);
    layout.autoFocusBulge = autoFocusBulge->getValueAtTime(t);
    layout.bulgeCenter = valueAt(*bulgeCenter, t);
    // When the focus follows the bulge, focusCenter stays at zero and pickHandle does not read it.
    if (!layout.autoFocusBulge)
        layout.focusCenter = valueAt(layout.autoFocus ? *focus3dCenter : *blurCenter, t);

    const DragTarget hit = pickHandle(layout, {args.penPosition.x, args.penPosition.y}, h);
    // False tells the host that the press was not used here.
    if (hit == kDragNone)
        return false;
    dragTarget = hit;
    return true;
}

bool OstrelCRTInteract::penMotion(const OFX::PenArgs& args)
{
    OFX::Double2DParam* centre = nullptr;
    // The target was fixed at pen-down and is not picked again, so a drag stays on its handle even
    // when the pen crosses the other one. The centre jumps to the pen itself, as no offset from
    // the grab point is kept.
    switch (dragTarget) {
    case kDragBulge: centre = bulgeCenter; break;
    case kDragBlur: centre = blurCenter; break;
    case kDragFocus3d: centre = focus3dCenter; break;
    // No drag is in progress, so plain pen movement is left to the host.
    default: return false;
    }
    // The pen's canonical position as reported: dragging past the frame's
    // edge puts the centre outside it.
    centre->setValue(args.penPosition.x, args.penPosition.y);
    // Asks for a new draw so that the handle follows the pen.
    requestRedraw();
    return true;
}

bool OstrelCRTInteract::penUp(const OFX::PenArgs& /*args*/)
{
    // Read before the reset, so the result says whether this release ended a drag.
    const bool wasDragging = dragTarget != kDragNone;
    dragTarget = kDragNone;
    return wasDragging;
}

}  // namespace ostrel
