#pragma once

#include "ofxsInteract.h"

namespace ostrel {

// The viewer overlay of one effect instance. For now it only exists: it
// draws nothing and takes no pen event, so the host keeps its own handling
// (every action answers kOfxStatReplyDefault).
class OstrelCRTInteract : public OFX::OverlayInteract {
public:
    OstrelCRTInteract(OfxInteractHandle handle, OFX::ImageEffect* /*effect*/)
        : OFX::OverlayInteract(handle)
    {
    }
};

}  // namespace ostrel
