/*
 * Checks the identity the plug-in reports, along two paths. One test reads it through the host
 * layer's description; the other opens the bundle itself, looks up the two exported functions and
 * inspects the raw record. That second check runs in a child process per call order, so
 * checkRecord reports through its return value and stderr, and the parent sees the outcome as an
 * exit code.
 */
#include "DescribedPlugin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace ostrel::test {
namespace {

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The length test comes first because the sizes are unsigned: a 3-character text with a
    // 10-character suffix would otherwise wrap the subtraction to a huge start position.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(Registration, HostSeesOneEffectWithItsIdentity)
{
    const DescribedPlugin described = describeIn();
    const host::Plugin& plugin = *described.plugin;
    EXPECT_TRUE(endsWith(plugin.identifier(), ".OstrelCRT")) << plugin.identifier();
    // Strictly longer, so the suffix alone, with no prefix before it, does not pass.
    EXPECT_GT(plugin.identifier().size(), std::strlen(".OstrelCRT"));
    EXPECT_EQ(plugin.versionMajor(), 1u);
    EXPECT_EQ(plugin.versionMinor(), 28u);
    EXPECT_EQ(plugin.api(), kOfxImageEffectPluginApi);
    EXPECT_EQ(plugin.apiVersion(), 1);
}

// Registration happens on the first call of either entry point, so each
// order runs in a fresh process with a freshly loaded binary.
enum class FirstCall { NumberOfPlugins, GetPlugin };

const char* callName(FirstCall first)
{
    return first == FirstCall::GetPlugin ? "GetPlugin" : "NumberOfPlugins";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FirstCall.
void PrintTo(FirstCall first, std::ostream* os) { *os << callName(first); }

using GetNumberOfPlugins = int (*)();
using GetPlugin = OfxPlugin* (*)(int);

int fail(const char* why)
{
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

int checkRecord(FirstCall first)
{
    const auto bundle = host::Bundle::open(kBundlePath);
    const auto count = reinterpret_cast<GetNumberOfPlugins>(bundle->symbol("OfxGetNumberOfPlugins"));
    const auto get = reinterpret_cast<GetPlugin>(bundle->symbol("OfxGetPlugin"));
    if (!count || !get)
        return fail("entry points missing");

    OfxPlugin* record = nullptr;
    int plugins = 0;
    if (first == FirstCall::GetPlugin) {
        record = get(0);
        plugins = count();
    } else {
        plugins = count();
        record = get(0);
    }
    if (plugins != 1)
        return fail("OfxGetNumberOfPlugins is not 1");
    // Asking again must give the same pointer, not merely an equal record.
    if (!record || get(0) != record)
        return fail("OfxGetPlugin(0) gives no stable record");
    if (!record->pluginApi || std::strcmp(record->pluginApi, kOfxImageEffectPluginApi) != 0)
        return fail("wrong plug-in API");
    if (record->apiVersion != 1)
        return fail("wrong API version");
    if (!record->pluginIdentifier || !endsWith(record->pluginIdentifier, ".OstrelCRT"))
        return fail("wrong identifier");
    if (record->pluginVersionMajor != 1 || record->pluginVersionMinor != 28)
        return fail("wrong version");
    if (!record->setHost || !record->mainEntry)
        return fail("record lacks its functions");
    return 0;
}

class EntryPointOrder : public testing::TestWithParam<FirstCall> {};

TEST_P(EntryPointOrder, EitherCallRegistersTheEffect)
{
    // The threadsafe style runs the test program anew for the child; a plain fork would inherit a
    // bundle that an earlier test had already loaded and registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FirstCall first = GetParam();
    // checkRecord runs in the child only. The empty pattern accepts whatever was written to
    // stderr, so the exit code alone decides.
    EXPECT_EXIT(std::exit(checkRecord(first)), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(First, EntryPointOrder,
                         testing::Values(FirstCall::NumberOfPlugins, FirstCall::GetPlugin),
                         [](const testing::TestParamInfo<FirstCall>& param) {
                             return std::string(callName(param.param));
                         });

}  // namespace
}  // namespace ostrel::test
