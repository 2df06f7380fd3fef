/*
 * Compares the text dump of a plug-in's description with fixed expectations, so that a change in
 * its layout, order or number format fails a test. A Host loads the TestInvert bundle as a Plugin,
 * and the dump functions turn its effect and context descriptors into text. One test compares a
 * full dump for the filter context, and the next shows how the complete dump is put together from
 * the effect part and the context parts. The last one takes the number and string formatting
 * alone, with values the test plug-in does not contain.
 */
#include <gtest/gtest.h>

#include "TestBundles.h"
#include "ostrel/host/DescriptionDump.h"

namespace ostrel {
namespace host {
namespace {

// The whole dump of the test plug-in in its filter context: a change of
// the format shows here first.
const char kExpected[] =
    "ofx-description 1\n"
    "plugin \"org.ostrel.tests.Invert\" 1.2\n"
    "api \"OfxImageEffectPluginAPI\" 1\n"
    "effect\n"
    "  OfxPropType \"OfxTypeImageEffect\"\n"
    "  OfxPropLabel \"Test Invert\"\n"
    "  OfxPropShortLabel \"\"\n"
    "  OfxPropLongLabel \"\"\n"
    "  OfxPropVersion (none)\n"
    "  OfxPropVersionLabel \"\"\n"
    "  OfxPropPluginDescription \"\"\n"
    "  OfxImageEffectPluginPropGrouping \"Tests\"\n"
    "  OfxPropIcon \"\" \"TestInvert.png\"\n"
    "  OfxImageEffectPropSupportedContexts \"OfxImageEffectContextFilter\" \"OfxImageEffectContextGeneral\"\n"
    "  OfxImageEffectPropSupportedPixelDepths \"OfxBitDepthFloat\"\n"
    "  OfxImageEffectPluginPropSingleInstance 0\n"
    "  OfxImageEffectPluginRenderThreadSafety \"OfxImageEffectRenderInstanceSafe\"\n"
    "  OfxImageEffectPluginPropHostFrameThreading 0\n"
    "  OfxImageEffectPropSupportsMultiResolution 1\n"
    "  OfxImageEffectPropSupportsTiles 0\n"
    "  OfxImageEffectPropTemporalClipAccess 1\n"
    "  OfxImageEffectPluginPropFieldRenderTwiceAlways 1\n"
    "  OfxImageEffectPropMultipleClipDepths 0\n"
    "  OfxImageEffectPropSupportsMultipleClipPARs 0\n"
    "  OfxImageEffectPropClipPreferencesSlaveParam (none)\n"
    "  OfxImageEffectPluginPropOverlayInteractV1 null\n"
    "  OfxImageEffectPluginPropOverlayInteractV2 null\n"
    "  OfxImageEffectPropOpenGLRenderSupported \"false\"\n"
    "  OfxImageEffectPropMetalRenderSupported \"false\"\n"
    "  OfxImageEffectPropOpenCLRenderSupported \"false\"\n"
    "  OfxImageEffectPropCudaRenderSupported \"false\"\n"
    "  OfxImageEffectPropCudaStreamSupported \"false\"\n"
    "  OfxImageEffectPropCPURenderSupported \"true\"\n"
    "  OfxImageEffectPropNoSpatialAwareness \"false\"\n"
    "  OfxImageEffectPropColourManagementStyle \"OfxImageEffectColourManagementNone\"\n"
    "context \"OfxImageEffectContextFilter\"\n"
    "  clip \"Source\"\n"
    "    components \"OfxImageComponentRGBA\"\n"
    "    temporalAccess 1\n"
    "    tiles 1\n"
    "    optional 0\n"
    "    mask 0\n"
    "  clip \"Output\"\n"
    "    components \"OfxImageComponentRGBA\"\n"
    "    temporalAccess 0\n"
    "    tiles 1\n"
    "    optional 0\n"
    "    mask 0\n"
    "  param \"Main\" Page\n"
    "    label \"Main\"\n"
    "    hint \"Hint of Main\"\n"
    "    parent \"\"\n"
    "    child \"amount\"\n"
    "    child \"center\"\n"
    "    child \"mode\"\n"
    "    child \"count\"\n"
    "    child \"flag\"\n"
    "    child \"tint\"\n"
    "    child \"label\"\n"
    "    child \"press\"\n"
    "    child \"written\"\n"
    "    child \"preset\"\n"
    "    child \"blurPreset\"\n"
    "  param \"grp\" Group\n"
    "    label \"grp\"\n"
    "    hint \"Hint of grp\"\n"
    "    parent \"\"\n"
    "    open 0\n"
    "  param \"amount\" Double\n"
    "    label \"amount\"\n"
    "    hint \"Hint of amount\"\n"
    "    parent \"grp\"\n"
    "    default 1\n"
    "    range 0 .. 1\n"
    "    display 0 .. 1\n"
    "    increment 0.01\n"
    "  param \"center\" Double2D\n"
    "    label \"center\"\n"
    "    hint \"Hint of center\"\n"
    "    parent \"grp\"\n"
    "    default 0.5 0.25\n"
    "    range -DBL_MAX -DBL_MAX .. DBL_MAX DBL_MAX\n"
    "    display -DBL_MAX -DBL_MAX .. DBL_MAX DBL_MAX\n"
    "    increment 1\n"
    "    prop OfxParamPropDoubleType \"OfxParamDoubleTypeXYAbsolute\"\n"
    "    prop OfxParamPropDefaultCoordinateSystem \"OfxParamCoordinatesNormalised\"\n"
    "  param \"mode\" Choice\n"
    "    label \"mode\"\n"
    "    hint \"Hint of mode\"\n"
    "    parent \"\"\n"
    "    default 0\n"
    "    option 0 \"Invert\"\n"
    "    option 1 \"Copy \\\"as is\\\"\"\n"
    "    prop OfxParamPropEvaluateOnChange 0\n"
    "  param \"count\" Int\n"
    "    label \"count\"\n"
    "    hint \"Hint of count\"\n"
    "    parent \"\"\n"
    "    default 3\n"
    "    range 0 .. 10\n"
    "    display INT_MIN .. INT_MAX\n"
    "  param \"flag\" Boolean\n"
    "    label \"flag\"\n"
    "    hint \"Hint of flag\"\n"
    "    parent \"\"\n"
    "    default 1\n"
    "  param \"tint\" RGB\n"
    "    label \"tint\"\n"
    "    hint \"Hint of tint\"\n"
    "    parent \"\"\n"
    "    default 1 0 0\n"
    "  param \"label\" String\n"
    "    label \"label\"\n"
    "    hint \"Hint of label\"\n"
    "    parent \"\"\n"
    "    default \"hello\"\n"
    "  param \"press\" PushButton\n"
    "    label \"press\"\n"
    "    hint \"Hint of press\"\n"
    "    parent \"\"\n"
    "  param \"written\" Double\n"
    "    label \"written\"\n"
    "    hint \"Hint of written\"\n"
    "    parent \"\"\n"
    "    default 0\n"
    "    range -DBL_MAX .. DBL_MAX\n"
    "    display -DBL_MAX .. DBL_MAX\n"
    "    increment 1\n"
    "  param \"loop\" Double\n"
    "    label \"loop\"\n"
    "    hint \"Hint of loop\"\n"
    "    parent \"\"\n"
    "    default 0\n"
    "    range -DBL_MAX .. DBL_MAX\n"
    "    display -DBL_MAX .. DBL_MAX\n"
    "    increment 1\n"
    "  param \"preset\" Choice\n"
    "    label \"preset\"\n"
    "    hint \"Hint of preset\"\n"
    "    parent \"\"\n"
    "    default 0\n"
    "    option 0 \"None\"\n"
    "    option 1 \"Half\"\n"
    "  param \"blurPreset\" Choice\n"
    "    label \"blurPreset\"\n"
    "    hint \"Hint of blurPreset\"\n"
    "    parent \"\"\n"
    "    default 0\n"
    "    option 0 \"None\"\n"
    "    option 1 \"Quarter\"\n";

// The match covers every character, so a property or parameter added to the test plug-in, or moved
// within it, needs the same change in kExpected. The expected text also keeps apart an empty
// string, written as a pair of quotes, and the words (none) and null. Parameters are listed
// whether or not the page has them as a child: grp and loop are described but missing from the
// children of Main.
TEST(DescriptionDump, MatchesTheDocumentedFormat) {
  // The host is declared before the plug-in because locals are destroyed in reverse order, so it
  // is still there while the plug-in is torn down.
  Host host;
  auto plugin = Plugin::load(host, testing::bundlePath("TestInvert"));
  EXPECT_EQ(dumpDescription(*plugin, kOfxImageEffectContextFilter), kExpected);
}

// The test plug-in describes the same clips and parameters in both contexts, so the two parts may
// differ only in the first line, which names the context.
TEST(DescriptionDump, ContextsDifferOnlyInTheirHeader) {
  Host host;
  auto plugin = Plugin::load(host, testing::bundlePath("TestInvert"));
  std::string filter = dumpContext(*plugin->contextDescriptor(kOfxImageEffectContextFilter));
  std::string general = dumpContext(*plugin->contextDescriptor(kOfxImageEffectContextGeneral));
  // Erases up to the first line break but not the break itself, so both texts go on from the same
  // place.
  filter.erase(0, filter.find('\n'));
  general.erase(0, general.find('\n'));
  EXPECT_EQ(filter, general);
  // Without a context the dump is the effect part once and then each context, filter before
  // general, which is the order the plug-in lists them in. There is no separator between the
  // parts.
  EXPECT_EQ(dumpDescription(*plugin), dumpEffect(*plugin) + dumpContext(*plugin->contextDescriptor(
                                                                  kOfxImageEffectContextFilter)) +
                                          dumpContext(*plugin->contextDescriptor(kOfxImageEffectContextGeneral)));
  // The generator context is not among the contexts the plug-in supports, so asking for it must
  // throw and not give an empty or shortened dump.
  EXPECT_THROW(dumpDescription(*plugin, kOfxImageEffectContextGenerator), HostError);
}

TEST(DescriptionDump, NumbersAndTextsAreStable) {
  // Numbers stay as short as they can without losing their value: 0.01 has two decimals, while 0.1
  // + 0.2 keeps the 17 digits that set it apart from 0.3. A whole number has no decimal point, and
  // a small exponent gets two digits. The largest double is written by name with its sign, which
  // is how unlimited ranges appear in kExpected.
  struct Case {
    double v;
    const char* text;
  } cases[] = {{0.01, "0.01"}, {-8, "-8"}, {1e-5, "1e-05"}, {0.1 + 0.2, "0.30000000000000004"},
               {1.7976931348623157e308, "DBL_MAX"}, {-1.7976931348623157e308, "-DBL_MAX"}};
  // Each case compares text and not values, since two spellings of one number would still make two
  // dumps differ.
  for (const Case& c : cases) EXPECT_EQ(formatNumber(c.v), c.text);
  // Quotes and backslashes get a backslash, line breaks and tabs their usual letters, and another
  // control character two hex digits. A string therefore stays on one line of the dump and its end
  // can be told from its content.
  EXPECT_EQ(quote("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\x01\"");
  // The three bytes form one UTF-8 character and must pass through unchanged. Each is above 0x7f
  // and so negative where char is signed; a check for control characters that compared plain char
  // with 0x20 would escape them.
  EXPECT_EQ(quote("\xe2\x9c\xa6 UTF-8"), "\"\xe2\x9c\xa6 UTF-8\"");
}

}  // namespace
}  // namespace host
}  // namespace ostrel
