#include "DescribedPlugin.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace ostrel::test {
namespace {

const char kFilter[] = kOfxImageEffectContextFilter;
const char kGeneral[] = kOfxImageEffectContextGeneral;

std::string dumpFilter(const DescribedPlugin& described)
{
    return host::dumpDescription(*described.plugin, kFilter);
}

// The context block without its first line, which names the context.
std::string contextBody(const host::Effect& context)
{
    const std::string text = host::dumpContext(context);
    return text.substr(text.find('\n') + 1);
}

// `text` with the line of effect property `property` replaced by
// `replacement` (no line at all when it is empty).
std::string withEffectLine(const std::string& text, const std::string& property,
                           const std::string& replacement)
{
    const std::string prefix = "\n  " + property + " ";
    const size_t start = text.find(prefix);
    if (start == std::string::npos)
        return text;
    const size_t end = text.find('\n', start + 1);
    const std::string line = replacement.empty() ? "" : "\n  " + property + " " + replacement;
    return text.substr(0, start) + line + text.substr(end);
}

TEST(Description, MatchesTheParameterTable)
{
    const DescribedPlugin described = describeIn();
    EXPECT_EQ(dumpFilter(described), expectedDescription());
}

TEST(Description, DescribingAgainGivesTheSameDescription)
{
    // Keep the binary loaded, so the second describe runs in the same
    // library state the first one left behind.
    const auto pinned = host::Bundle::open(kBundlePath);
    std::string first;
    {
        const DescribedPlugin described = describeIn();
        first = dumpFilter(described);
    }
    const DescribedPlugin again = describeIn();
    EXPECT_EQ(dumpFilter(again), first);
    EXPECT_EQ(first, expectedDescription());
}

TEST(Description, FilterAndGeneralContextsAreIdentical)
{
    const DescribedPlugin described = describeIn();
    EXPECT_EQ(contextBody(described.context(kGeneral)), contextBody(described.context(kFilter)));
}

TEST(Description, PresetFolderFollowsHomeAtDescriptionTime)
{
    ScopedHome keep(std::nullopt);
    host::Host host;
    ScopedHome::set(std::string("/Volumes/Shared Drive"));
    auto plugin = host::Plugin::load(host, kBundlePath);
    const host::Param* folder = plugin->contextDescriptor(kFilter)->params().find("presetFolder");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->props().getString(kOfxParamPropDefault),
              "/Volumes/Shared Drive/Library/Application Support/OstrelCRT/Presets");
}

// Hosts that lack something the effect offers still get the whole
// description; only the one property concerned differs.
struct HostCase {
    const char* name;
    std::function<void(host::HostOptions&)> limit;
    const char* property;
    const char* shown;  // the property's line, empty when the host lacks it
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

class LimitedHost : public testing::TestWithParam<HostCase> {};

TEST_P(LimitedHost, StillGetsACompleteDescription)
{
    const HostCase& c = GetParam();
    host::HostOptions options;
    c.limit(options);
    const DescribedPlugin described = describeIn(options);
    EXPECT_EQ(dumpFilter(described), withEffectLine(expectedDescription(), c.property, c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LimitedHost,
    testing::Values(
        HostCase{"WithoutIconProperty",
                 [](host::HostOptions& o) { o.unknownEffectProperties.insert(kOfxPropIcon); },
                 kOfxPropIcon, ""},
        HostCase{"RejectingTheIcon",
                 [](host::HostOptions& o) { o.rejectedProperties.insert(kOfxPropIcon); },
                 kOfxPropIcon, "\"\" \"\""},
        HostCase{"WithoutOverlays", [](host::HostOptions& o) { o.supportsOverlays = false; },
                 kOfxImageEffectPluginPropOverlayInteractV2, "null"}),
    [](const testing::TestParamInfo<HostCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace ostrel::test
