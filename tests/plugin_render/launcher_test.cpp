// The preset-folder and shop buttons hand exactly one unchanged argument to
// the opener (the test bundle's recording stand-in: nothing is started).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "EffectHost.h"
#include "ParamNames.h"

namespace ostrel::test {
namespace {

// stat follows symbolic links, so a link to a folder counts; a missing path gives false.
bool isFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ostrel-buttons-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

    // A button carries no value, so an empty one is set as a user edit to make the effect react.
    void press(EffectHost& effect, const char* button)
    {
        effect.instance().userSetValue(button, host::ParamValue{});
    }

    std::string root;
};

TEST_F(Buttons, OpenFolderCreatesTheFolderAndPassesItsTextAsOneArgument)
{
    EffectHost effect;
    // Each name holds characters a shell would interpret: quotes, separators, substitutions or a
    // newline. If the path went through a command line, it would arrive altered or split.
    const std::string names[] = {
        "/Preset Folder",
        "/with \"double\" and 'single' quotes",
        "/a; rm -rf x; b",
        "/$HOME and $(id) and `id`",
        "/line\nbreak",
    };
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        // Neither the named folder nor "nested" exists yet, so the press has to create several
        // levels.
        const std::string folder = root + name + "/nested/Presets";
        effect.set(kParamPresetFolder, text(folder));
        press(effect, kParamOpenFolder);
        expected.push_back(folder);
        EXPECT_TRUE(isFolder(folder)) << folder;
    }
    // Comparing whole lists checks the order too, and that no press launched more than once.
    EXPECT_EQ(effect.launches(), expected);
}

TEST_F(Buttons, AnEmptyFolderTextOpensTheDefaultPresetFolder)
{
    // Declared before the effect so that HOME already points to the temporary folder when the
    // effect is loaded, and is restored only after the effect is gone.
    ScopedEnv home("HOME", root);
    EffectHost effect;
    effect.set(kParamPresetFolder, text(""));
    press(effect, kParamOpenFolder);
    const std::string folder = root + "/Library/Application Support/OstrelCRT/Presets";
    EXPECT_EQ(effect.launches(), std::vector<std::string>{folder});
    EXPECT_TRUE(isFolder(folder));
}

TEST_F(Buttons, AFolderTextTheOpenerWouldReadAsAnOptionOpensAndCreatesNothing)
{
    EffectHost effect;
    effect.set(kParamPresetFolder, text("-a"));
    press(effect, kParamOpenFolder);
    EXPECT_TRUE(effect.launches().empty());
    // "-a" is a relative path, so this looks in the working folder of the test.
    EXPECT_FALSE(isFolder("-a"));
}

TEST_F(Buttons, TheShopButtonOpensTheShopPage)
{
    EffectHost effect;
    press(effect, kParamOstrelWeb);
    ASSERT_EQ(effect.launches(), std::vector<std::string>{kShopAddress});
    const std::string address = kShopAddress;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(address.rfind("https://", 0), 0u);
    EXPECT_EQ(address.substr(address.size() - 10), "/boutique/");
}

}  // namespace
}  // namespace ostrel::test
