/*
 * Checks that the default preset folder is the value of HOME followed by a fixed suffix, with /tmp
 * standing in when HOME is unset. Each case sets HOME through ScopedHome, which puts the old value
 * back afterwards, and compares the result.
 */
#include "PresetFolder.h"
#include "ScopedHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

const std::string kSuffix = "/Library/Application Support/OstrelCRT/Presets";

struct FolderCase {
    std::optional<std::string> home;  // nullopt: HOME unset
    std::string expected;
};

void PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << "HOME=" << (c.home ? '"' + *c.home + '"' : std::string("(unset)"));
}

class DefaultPresetFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(DefaultPresetFolder, FollowsHome)
{
    const FolderCase& c = GetParam();
    ScopedHome home(c.home);
    EXPECT_EQ(ostrel::defaultPresetFolder(), c.expected);
}

// Slashes are not tidied: "/Users/ana/" keeps its own slash in front of the suffix's, giving two
// in a row.
INSTANTIATE_TEST_SUITE_P(
    Home, DefaultPresetFolder,
    testing::Values(FolderCase{"/Users/ana", "/Users/ana" + kSuffix},
                    FolderCase{std::nullopt, "/tmp" + kSuffix},
                    FolderCase{"/Users/ana/", "/Users/ana/" + kSuffix},
                    FolderCase{"/Users/ana//", "/Users/ana//" + kSuffix},
                    FolderCase{"/", "/" + kSuffix},
                    FolderCase{"", kSuffix},
                    FolderCase{"/Volumes/My Drive/ä ; $x", "/Volumes/My Drive/ä ; $x" + kSuffix}));

TEST(DefaultPresetFolderTiming, ReadsHomeOnEveryCall)
{
    ScopedHome home(std::string("/a"));
    const std::string first = ostrel::defaultPresetFolder();
    // Changes HOME without touching what `home` saved, so the original still comes back at the
    // end.
    ScopedHome::set(std::string("/b"));
    EXPECT_EQ(first, "/a" + kSuffix);
    EXPECT_EQ(ostrel::defaultPresetFolder(), "/b" + kSuffix);
}

}  // namespace
