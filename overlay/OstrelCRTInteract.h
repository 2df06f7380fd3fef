#pragma once

#include "OverlayGeometry.h"

#include "ofxsInteract.h"

namespace ostrel {

// The viewer overlay of one effect instance in one viewer: the bulge cross
// and the focus marker, drawn through the host's draw suite, and the drags
// that move bulgeCenter, blurCenter or focus3dCenter. The parameter handles
// belong to the instance's parameter set; the interact owns nothing.
class OstrelCRTInteract : public OFX::OverlayInteract {
public:
    // Fails with the host's status when a parameter cannot be fetched.
    OstrelCRTInteract(OfxInteractHandle handle, OFX::ImageEffect* effect);
    ~OstrelCRTInteract() override;

    bool draw(const OFX::DrawArgs& args) override;
    bool penMotion(const OFX::PenArgs& args) override;
    bool penDown(const OFX::PenArgs& args) override;
    bool penUp(const OFX::PenArgs& args) override;

private:
    OFX::Double2DParam* bulgeCenter = nullptr;
    OFX::Double2DParam* blurCenter = nullptr;
    OFX::Double2DParam* focus3dCenter = nullptr;
    OFX::DoubleParam* viewerHandleScale = nullptr;
    OFX::BooleanParam* autoFocus = nullptr;
    OFX::BooleanParam* autoFocusBulge = nullptr;
    int dragTarget = kDragNone;
};

}  // namespace ostrel
