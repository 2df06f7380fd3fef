#pragma once

#include "OstrelCRTInteract.h"

#include "ofxsInteract.h"

namespace ostrel {

// Handed to the effect descriptor by describe; the support library makes one
// OstrelCRTInteract per viewer through it.
class OstrelCRTOverlayDescriptor
    : public OFX::DefaultEffectOverlayDescriptor<OstrelCRTOverlayDescriptor, OstrelCRTInteract> {
};

}  // namespace ostrel
