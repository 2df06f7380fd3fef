// ostrel-render's --overlay and --drag, run in-process on the built bundle.
// With mix at 0 the effect passes the frame through, so every pixel the
// overlay does not touch is the input's and the handles show exactly.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "CommandLine.h"
#include "ImageFiles.h"
#include "RenderCommand.h"

namespace ostrel::cli {
namespace {

namespace fs = std::filesystem;

// Compared bit for bit with the output, so it has to equal the colour the overlay sets for the
// bulge marker.
const float kBulgeColour[4] = {1.0f, 0.65f, 0.2f, 1.0f};

// Each test gets its own directory and input frame, so an out.exr found there was written by that
// test.
class OverlayCommand : public ::testing::Test {
protected:
    OverlayCommand()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char name[] = "/tmp/ostrel-overlay-XXXXXX";
        dir_ = ::mkdtemp(name);
        host::PixelBuffer frame(OfxRectI{0, 0, 160, 90}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 160; ++x) {
                // All values are fractions over a power of two, which floats hold exactly, so
                // pixels can be compared with no tolerance. Green follows the row and blue the
                // column, so a shifted or flipped frame would not match.
                frame.setChannel(x, y, 0, 0.125f);
                frame.setChannel(x, y, 1, static_cast<float>(y) / 128.0f);
                frame.setChannel(x, y, 2, static_cast<float>(x) / 256.0f);
                frame.setChannel(x, y, 3, 1.0f);
            }
        writeImage(path("in.exr"), frame);
        // The reference is the file read back, so both sides of a comparison have gone through the
        // same image reader.
        input_ = readImage(path("in.exr"));
    }
    ~OverlayCommand() override { fs::remove_all(dir_); }

    std::string path(const std::string& file) const { return dir_ + "/" + file; }

    int run(std::vector<std::string> extra)
    {
        // Focus on the bulge leaves the bulge marker as the only one drawn. A test's own options
        // come after these.
        std::vector<std::string> args{"-i",    path("in.exr"), "-o", path("out.exr"),
                                      "--set", "mix=0",        "--set", "autoFocusBulge=1"};
        args.insert(args.end(), extra.begin(), extra.end());
        // Cleared so that the messages belong to the latest run.
        out_.str("");
        err_.str("");
        return runRenderCommand(args, RenderEnvironment{OSTREL_BUNDLE_DIR, false}, out_, err_);
    }

    // True when pixel (x, y) of the output, bottom row 0, has the colour.
    ::testing::AssertionResult pixelIs(int x, int y, const float* rgba)
    {
        // The output is read afresh on each call, so a check sees the file of the latest run. The
        // first channel that differs is reported.
        const auto out = readImage(path("out.exr"));
        for (int c = 0; c < 4; ++c)
            if (out->channel(x, y, c) != rgba[c])
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " channel " << c << " is "
                       << out->channel(x, y, c) << ", not " << rgba[c];
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult pixelIsInput(int x, int y)
    {
        const float rgba[4] = {input_->channel(x, y, 0), input_->channel(x, y, 1),
                               input_->channel(x, y, 2), input_->channel(x, y, 3)};
        return pixelIs(x, y, rgba);
    }

    std::string dir_;
    std::shared_ptr<host::PixelBuffer> input_;
    std::ostringstream out_, err_;
};

TEST_F(OverlayCommand, OverlayDrawsTheHandlesOverTheFrameInItsCoordinates)
{
    // Centred on a pixel centre, the one-pixel cross covers its row and
    // column wholly.
    ASSERT_EQ(run({"--set", "bulgeCenter=80.5,45.5", "--overlay"}), 0) << err_.str();
    // The centre 80.5,45.5 puts the arms on row 45 and column 80. The two pixels after these lie
    // off the marker: 120,47 is two rows above the horizontal arm.
    EXPECT_TRUE(pixelIs(120, 45, kBulgeColour));
    EXPECT_TRUE(pixelIs(80, 10, kBulgeColour));
    EXPECT_TRUE(pixelIsInput(120, 47));
    EXPECT_TRUE(pixelIsInput(10, 80));

    // The same settings without the flag give the plain input at a pixel the cross covered before.
    ASSERT_EQ(run({"--set", "bulgeCenter=80.5,45.5"}), 0) << err_.str();
    EXPECT_TRUE(pixelIsInput(120, 45));
}

TEST_F(OverlayCommand, DragMovesAHandleBeforeTheRender)
{
    // The press is 4.5 right of and 5.5 below the centre, yet the centre lands exactly on the
    // release point, so the arms move to row 20 and column 30. Keeping the grab offset would have
    // put it at 26,26.
    ASSERT_EQ(run({"--set", "bulgeCenter=80.5,45.5", "--drag", "85,40:30.5,20.5", "--overlay"}), 0)
        << err_.str();
    EXPECT_TRUE(pixelIs(60, 20, kBulgeColour));
    EXPECT_TRUE(pixelIs(30, 70, kBulgeColour));
    // The old arm's row is clean, so the drag is applied before the overlay is drawn.
    EXPECT_TRUE(pixelIsInput(120, 45));
}

TEST_F(OverlayCommand, ADragThatGrabsNothingFailsNamingThePoint)
{
    // The point is far outside the frame and away from the handle. The command stops before
    // rendering, so it leaves no output file.
    EXPECT_EQ(run({"--drag", "400,-300:50,50"}), 1);
    EXPECT_NE(err_.str().find("--drag: no viewer handle at 400,-300"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(path("out.exr")));
}

TEST(OverlayCommandLine, ReadsOverlayAndDragAndRefusesMalformedDrags)
{
    // Negative and large coordinates are accepted, as the parser does not know the frame.
    const CommandLine cl = parseCommandLine({"--overlay", "--drag", "960,540:-12.5,2000"});
    EXPECT_TRUE(cl.overlay);
    EXPECT_TRUE(cl.hasDrag);
    EXPECT_EQ(cl.dragFrom[0], 960.0);
    EXPECT_EQ(cl.dragFrom[1], 540.0);
    EXPECT_EQ(cl.dragTo[0], -12.5);
    EXPECT_EQ(cl.dragTo[1], 2000.0);
    EXPECT_FALSE(parseCommandLine({}).overlay);
    // In turn: no second point, a second point with one coordinate, letters, a third coordinate, a
    // value that is not finite, and nothing around the colon.
    for (const char* bad : {"1,2", "1,2:3", "a,b:c,d", "1,2:3,4,5", "1,2:3,inf", ":"}) {
        EXPECT_THROW(parseCommandLine({"--drag", bad}), UsageError) << bad;
    }
}

}  // namespace
}  // namespace ostrel::cli
