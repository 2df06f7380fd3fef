// Whether the overlay is there: offered to a host that supports overlays,
// absent otherwise with the description unchanged, and its creation failing
// cleanly with the host's status.

#include <gtest/gtest.h>

#include "OverlayHost.h"
#include "ostrel/host/DescriptionDump.h"

namespace ostrel::test {
namespace {

// Reads the overlay entry from the plug-in's own descriptor, where a null pointer means that no
// overlay was published.
void* publishedEntry(host::Plugin& plugin)
{
    return plugin.descriptor().props().getPointer(kOfxImageEffectPluginPropOverlayInteractV2);
}

TEST(OverlayOffer, AHostWithOverlaysGetsTheEntryAndTheInteractListsItsSixParameters)
{
    OverlayHost effect;
    ASSERT_TRUE(effect.hasOverlay());
    EXPECT_NE(publishedEntry(effect.plugin()), nullptr);
    EXPECT_NE(effect.hostObject().fetchSuite(kOfxDrawSuite, 1), nullptr);
    // Vectors compare element by element, so the order of the slaved parameters counts as well as
    // their names.
    EXPECT_EQ(effect.overlay().slaveParams(),
              (std::vector<std::string>{kParamBulgeCenter, kParamBlurCenter, kParamFocus3dCenter,
                                        kParamViewerHandleScale, kParamAutoFocus,
                                        kParamAutoFocusBulge}));
    EXPECT_EQ(effect.overlay().props().getPointer(kOfxPropEffectInstance),
              static_cast<void*>(effect.instance().handle()));
}

TEST(OverlayOffer, AHostWithoutOverlaysGetsTheSameDescriptionAndNoEntry)
{
    host::HostOptions without;
    without.supportsOverlays = false;
    OverlayHost plain(without);
    OverlayHost withOverlays;
    EXPECT_FALSE(plain.hasOverlay());
    EXPECT_FALSE(host::Overlay::offered(plain.instance()));
    EXPECT_EQ(publishedEntry(plain.plugin()), nullptr);
    EXPECT_EQ(plain.hostObject().fetchSuite(kOfxDrawSuite, 1), nullptr);
    EXPECT_EQ(plain.hostObject().fetchSuite(kOfxInteractSuite, 1), nullptr);
    // Asking for an overlay that was not offered must throw, not give an object without an entry.
    EXPECT_THROW(host::Overlay overlay(plain.instance()), host::HostError);

    // The expected text is the overlay host's own dump with one "set" turned into "null", so a
    // difference in any other line fails the comparison.
    std::string expected = host::dumpDescription(withOverlays.plugin());
    const std::string published = "OfxImageEffectPluginPropOverlayInteractV2 set";
    const size_t at = expected.find(published);
    // Must stop the test here, because replace() with npos as its position would throw.
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, published.size(), "OfxImageEffectPluginPropOverlayInteractV2 null");
    EXPECT_EQ(host::dumpDescription(plain.plugin()), expected);
}

TEST(OverlayOffer, AParameterFetchThatFailsAtCreationReachesTheHostAsItsStatus)
{
    // The effect instance never fetches the handle size itself, so the
    // interact's fetch is the one that reaches the host.
    for (const OfxStatus status : {kOfxStatErrUnknown, kOfxStatFailed, kOfxStatErrMemory,
                                   kOfxStatErrBadHandle}) {
        host::HostOptions options;
        // Each status gets a fresh effect. An overlay that folded all failures into one status
        // could match at most one of the four.
        options.paramFetchFailures[kParamViewerHandleScale] = status;
        OverlayHost effect(options, false);
        ASSERT_TRUE(host::Overlay::offered(effect.instance()));
        EXPECT_THROW(host::Overlay overlay(effect.instance()), host::HostError) << status;
        // The exception shows only that creation failed; the status shows that the host's own
        // reason came through unchanged.
        EXPECT_EQ(effect.instance().lastStatus(), status) << host::statusName(status);
        // The failure left the effect instance whole.
        EXPECT_EQ(effect.instance().regionOfDefinition(0.0).x2, 1920.0);
    }
}

TEST(OverlayOffer, AnOverlayOutlivingItsInstanceRefusesEvents)
{
    OverlayHost effect;
    ASSERT_TRUE(effect.hasOverlay());
    // The overlay object is still reachable once its instance is gone. The pen position used next
    // is one that grabs the bulge centre on a live instance, so the refusal is not just a miss.
    effect.destroyInstance();
    EXPECT_THROW(effect.overlay().penDown(OverlayHost::view(), {960.0, 540.0}), host::HostError);
    EXPECT_THROW(effect.overlay().draw(OverlayHost::view(), nullptr), host::HostError);
}

}  // namespace
}  // namespace ostrel::test
