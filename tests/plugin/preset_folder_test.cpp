#include "PresetFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

namespace {

const std::string kSuffix = "/Library/Application Support/OstrelCRT/Presets";

// Sets or clears HOME for one test and puts the original back afterwards.
class HomeGuard {
public:
    HomeGuard()
    {
        if (const char* home = std::getenv("HOME"))
            saved_ = home;
    }
    ~HomeGuard()
    {
        if (saved_)
            setenv("HOME", saved_->c_str(), 1);
        else
            unsetenv("HOME");
    }
    HomeGuard(const HomeGuard&) = delete;
    HomeGuard& operator=(const HomeGuard&) = delete;

private:
    std::optional<std::string> saved_;
};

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
    HomeGuard guard;
    const FolderCase& c = GetParam();
    if (c.home)
        setenv("HOME", c.home->c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(ostrel::defaultPresetFolder(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Home, DefaultPresetFolder,
    testing::Values(FolderCase{"/Users/ana", "/Users/ana" + kSuffix},
                    FolderCase{std::nullopt, "/tmp" + kSuffix},
                    FolderCase{"/Users/ana/", "/Users/ana" + kSuffix},
                    FolderCase{"/Users/ana//", "/Users/ana" + kSuffix},
                    FolderCase{"/", kSuffix},
                    FolderCase{"", kSuffix},
                    FolderCase{"/Volumes/My Drive/ä ; $x", "/Volumes/My Drive/ä ; $x" + kSuffix}));

TEST(DefaultPresetFolderTiming, ReadsHomeOnEveryCall)
{
    HomeGuard guard;
    setenv("HOME", "/a", 1);
    const std::string first = ostrel::defaultPresetFolder();
    setenv("HOME", "/b", 1);
    EXPECT_EQ(first, "/a" + kSuffix);
    EXPECT_EQ(ostrel::defaultPresetFolder(), "/b" + kSuffix);
}

}  // namespace
