#include "OstrelCRTFactory.h"

#include "OstrelCRTOverlayDescriptor.h"
#include "OstrelCRTPlugin.h"

#include <vector>

// Build settings: OSTREL_PLUGIN_DOMAIN (the identifier's reverse-domain
// prefix) and the effect version.
#if !defined(OSTREL_PLUGIN_DOMAIN) || !defined(OSTREL_VERSION_MAJOR) || \
    !defined(OSTREL_VERSION_MINOR)
#error "the build must define OSTREL_PLUGIN_DOMAIN, OSTREL_VERSION_MAJOR and OSTREL_VERSION_MINOR"
#endif

namespace ostrel {
namespace {

constexpr char kPluginIdentifier[] = OSTREL_PLUGIN_DOMAIN ".OstrelCRT";
constexpr unsigned int kPluginVersionMajor = OSTREL_VERSION_MAJOR;
constexpr unsigned int kPluginVersionMinor = OSTREL_VERSION_MINOR;

constexpr char kPluginLabel[] = "Ostrel CRT";
constexpr char kPluginGrouping[] = "Veldmark";
constexpr char kPluginDescription[] =
    "CRT, monitor and LED screen simulation: subpixel matrix, scanlines, screen bulge and "
    "vignette";
constexpr char kPluginIcon[] = "OstrelCRT.png";

}  // namespace

OstrelCRTFactory::OstrelCRTFactory()
    : OFX::PluginFactoryHelper<OstrelCRTFactory>(kPluginIdentifier, kPluginVersionMajor,
                                                 kPluginVersionMinor)
{
}

// The support library fetches the host suites itself; nothing to set up.
void OstrelCRTFactory::load() {}
void OstrelCRTFactory::unload() {}

void OstrelCRTFactory::describe(OFX::ImageEffectDescriptor& desc)
{
    desc.setLabels(kPluginLabel, kPluginLabel, kPluginLabel);
    desc.setPluginGrouping(kPluginGrouping);
    desc.setPluginDescription(kPluginDescription);

    desc.addSupportedContext(OFX::eContextFilter);
    desc.addSupportedContext(OFX::eContextGeneral);
    desc.addSupportedBitDepth(OFX::eBitDepthFloat);

    desc.setSingleInstance(false);
    desc.setHostFrameThreading(false);
    desc.setSupportsMultiResolution(false);
    desc.setSupportsTiles(false);
    desc.setTemporalClipAccess(true);
    desc.setRenderTwiceAlways(false);
    desc.setSupportsMultipleClipPARs(false);
    desc.setSupportsMetalRender(true);
    desc.setNoSpatialAwareness(false);

    // The icon is a nicety: a host that does not know the property, or
    // refuses the file name, still gets the rest of the description.
    // Index 0 names an SVG and index 1 a PNG; we ship the PNG for both.
    try {
        OFX::PropertySet& props = desc.getPropertySet();
        props.propSetString(kOfxPropIcon, kPluginIcon, 0, true);
        props.propSetString(kOfxPropIcon, kPluginIcon, 1, true);
    } catch (...) {
    }

    // The library owns the descriptor and publishes the overlay's entry only
    // to hosts that reported overlay support.
    desc.setOverlayInteractDescriptor(new OstrelCRTOverlayDescriptor);
}

OFX::ImageEffect* OstrelCRTFactory::createInstance(OfxImageEffectHandle handle,
                                                   OFX::ContextEnum /*context*/)
{
    return new OstrelCRTPlugin(handle);
}

}  // namespace ostrel

namespace OFX {
namespace Plugin {

void getPluginIDs(OFX::PluginFactoryArray& ids)
{
    static ostrel::OstrelCRTFactory ostrelCRT;
    ids.push_back(&ostrelCRT);
}

}  // namespace Plugin
}  // namespace OFX
