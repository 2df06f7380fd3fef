#pragma once

#include "ofxsImageEffect.h"

namespace ostrel {

// The bundle's one effect: its identity, flags, clips and parameter set, and
// the creation of its instances. The support library allows a single object
// of this class per process (`ostrelCRT` in the registration hook).
class OstrelCRTFactory final : public OFX::PluginFactoryHelper<OstrelCRTFactory> {
public:
    OstrelCRTFactory();

    void load() override;
    void unload() override;
    void describe(OFX::ImageEffectDescriptor& desc) override;
    void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) override;
    OFX::ImageEffect* createInstance(OfxImageEffectHandle handle,
                                     OFX::ContextEnum context) override;
};

}  // namespace ostrel
