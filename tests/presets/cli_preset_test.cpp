// ostrel-render's --preset and --save-preset, run in-process on the built
// bundle: both go through the effect's own buttons.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ImageFiles.h"
#include "PresetTestFiles.h"
#include "RenderCommand.h"
#include "ostrel/host/Image.h"

namespace ostrel {
namespace cli {
namespace {

// Runs the render command inside the test process and judges it by its exit status, its error text
// and the files it leaves. The fixture makes a temporary folder with a small input picture, and
// run() puts the bundle, input and output arguments before a test's own. Tests compare saved
// presets as text and renders pixel by pixel. Runs share one output picture and one pair of
// streams, so a result must be looked at before the next run.
bool hasLine(const std::string& text, const std::string& line)
{
    // The line feeds on both sides make this a whole-line match: "pitch=9.5" is not found in
    // "pitch=9.55". The first line of the text has no line feed before it, so it cannot match.
    return text.find("\n" + line + "\n") != std::string::npos;
}

class PresetOptions : public test::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A small input keeps each render quick.
        host::PixelBuffer card(OfxRectI{0, 0, 33, 17}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
        // Colours step through 0, 0.25, 0.5, 0.75 and 1 while alpha stays 1: x=1, y=2, c=0 gives
        // (3 % 5) / 4 = 0.75.
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 33; ++x)
                for (int c = 0; c < 4; ++c)
                    card.setChannel(x, y, c, c == 3 ? 1.0f : static_cast<float>((x + y + c) % 5) / 4.0f);
        writeImage(root + "/in.exr", card);
    }
    int run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--bundle", OSTREL_BUNDLE_DIR, "-i", root + "/in.exr", "-o", root + "/out.exr"});
        // Emptied for each run, so that err holds only the latest run's messages.
        out.str("");
        err.str("");
        return runRenderCommand(args, RenderEnvironment{OSTREL_BUNDLE_DIR, false}, out, err);
    }

    std::ostringstream out, err;
};

TEST_F(PresetOptions, SaveWritesTheSettingsAfterTheLookAndTheSets)
{
    const std::string path = root + "/Arcade Nine.crtpreset";
    ASSERT_EQ(run({"--look", "Arcade", "--set", "pitch=9.5", "--save-preset", path}), 0) << err.str();
    const std::string saved = test::readFile(path);
    EXPECT_EQ(saved.rfind("OstrelCRTPreset 1\n", 0), 0u);
    EXPECT_TRUE(hasLine(saved, "maskType=1"));  // from the look
    EXPECT_TRUE(hasLine(saved, "pitch=9.5"));   // from --set, after it
}

TEST_F(PresetOptions, ALoadComesBeforeTheSetsAndReachesTheRender)
{
    const std::string first = root + "/first.crtpreset";
    ASSERT_EQ(run({"--look", "Green Terminal", "--set", "seed=5", "--save-preset", first}), 0) << err.str();
    const std::string second = root + "/second.crtpreset";
    ASSERT_EQ(run({"--preset", first, "--set", "seed=9", "--save-preset", second}), 0) << err.str();
    std::string expected = test::readFile(first);
    const size_t seed = expected.find("\nseed=5\n");
    ASSERT_NE(seed, std::string::npos);
    // Both texts are 8 characters long, so the expected file is the first one with a single digit
    // changed. Any other setting that the load lost or altered would show in the comparison.
    expected.replace(seed, 8, "\nseed=9\n");
    EXPECT_EQ(test::readFile(second), expected);

    // The loaded settings are the ones rendered.
    ASSERT_EQ(run({"--look", "Green Terminal", "--set", "seed=5"}), 0) << err.str();
    // Read at once, because the next run writes to the same out.exr.
    const auto withLook = readImage(root + "/out.exr");
    ASSERT_EQ(run({"--preset", first}), 0) << err.str();
    const auto withPreset = readImage(root + "/out.exr");
    ASSERT_EQ(run({}), 0) << err.str();
    const auto plain = readImage(root + "/out.exr");
    // The plain render shows that the look changes the picture. Without it, equal pixels could
    // also mean that neither run applied any settings.
    bool samePreset = true, differsFromPlain = false;
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            for (int c = 0; c < 4; ++c) {
                samePreset &= withPreset->channel(x, y, c) == withLook->channel(x, y, c);
                differsFromPlain |= withPreset->channel(x, y, c) != plain->channel(x, y, c);
            }
    EXPECT_TRUE(samePreset);
    EXPECT_TRUE(differsFromPlain);
}

TEST_F(PresetOptions, FailuresNameWhatIsAtFault)
{
    const std::string blocker = root + "/file";
    std::ofstream(blocker) << "x";
    // The name is well formed, so the two cases that use it expect status 1, for the file itself,
    // and not 2, for a bad argument.
    ASSERT_EQ(mkdir((root + "/taken.crtpreset").c_str(), 0755), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--preset", root + "/missing.crtpreset"}, 1, "cannot read preset file '" + root + "/missing.crtpreset': no such file"},
        {{"--preset", root + "/taken.crtpreset"}, 1, "not a regular file"},
        {{"--save-preset", blocker + "/x.crtpreset"}, 1, "the effect could not write preset file"},
        {{"--save-preset", root + "/taken.crtpreset"}, 1, "the effect could not write preset file"},
        {{"--save-preset", root + "/look.txt"}, 2, "--save-preset takes a path ending in a name and .crtpreset"},
        {{"--preset", root + "/.crtpreset"}, 2, "--preset takes a path"},
        {{"--save-preset", root + "/a:b.crtpreset"}, 2, "no \\ or : in the name"},
        {{"--save-preset"}, 2, "--save-preset needs a value"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.status) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(PresetOptions, ABareFileNameIsSavedInTheWorkingFolder)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The status is checked only after the working folder is back: that folder belongs to the
    // whole process, and this one is deleted when the test ends.
    const int status = run({"--save-preset", "here.crtpreset"});
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(test::readFile(root + "/here.crtpreset").rfind("OstrelCRTPreset 1\n", 0), 0u);
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
