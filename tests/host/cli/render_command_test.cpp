/*
 * Writes images, renders them with the command and reads the results back, all in one process. The
 * command tests share a fixture that gives each of them a fresh folder, puts the TestInvert bundle
 * in front of the arguments and captures both output streams. That effect turns a colour value v
 * into v + amount * (1 - 2v), so amount 0 copies, 0.5 gives 0.5 everywhere and 1 inverts, and
 * expected pixels can be worked out by hand. The checks then look at the exit status, the error
 * text, the files in the folder and single pixels. A separate test, built only with
 * OSTREL_BUNDLE_DIR, renders frames of mixed sizes through another bundle.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ImageFiles.h"
#include "RenderCommand.h"
#include "TestBundles.h"
#include "TestCard.h"
#include "TestFiles.h"

namespace ostrel {
namespace cli {
namespace {

using testing::readTopDown;
using testing::TempDir;

// 5 x 3, red = x / 4, green = 1 at the bottom row only, blue = 2.5.
std::shared_ptr<host::PixelBuffer> marked() {
  // The rectangle is x1, y1, x2, y2 with the upper ends excluded, so x runs 0..4 and y runs 0..2,
  // with y = 0 at the bottom.
  auto b = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, 5, 3}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // Quarters are exact in a float, so the values 0, 0.25, 0.5, 0.75 and 1 can be compared for
      // equality after a lossless trip.
      b->setChannel(x, y, 0, static_cast<float>(x) / 4.0f);
      b->setChannel(x, y, 1, y == 0 ? 1.0f : 0.0f);
      // 2.5 lies above 1 so that a clipping format and a float format give different results;
      // inverted it becomes -1.5, which tests negative values as well.
      b->setChannel(x, y, 2, 2.5f);
      b->setChannel(x, y, 3, 1.0f);
    }
  return b;
}

TEST(ImageFilesTest, FilesHoldTheTopRowFirstAndReadBack) {
  TempDir dir;
  for (const char* ext : {"png", "exr", "tif", "jpg"}) {
    const std::string path = dir / (std::string("m.") + ext);
    writeImage(path, *marked());
    int w = 0, h = 0, n = 0;
    const std::vector<float> px = readTopDown(path, &w, &h, &n);
    // The size checks stop the test on failure because the indices below assume 5 x 3 pixels; a
    // smaller image would be read past the end of px.
    ASSERT_EQ(w, 5) << ext;
    ASSERT_EQ(h, 3) << ext;
    // JPEG has no alpha channel, so it comes back with three channels. The real count n is also
    // the stride between pixels in the indices below.
    EXPECT_EQ(n, std::string(ext) == "jpg" ? 3 : 4) << ext;
    // JPEG subsamples colour: only the row order is sure on so small an image.
    const float tolerance = std::string(ext) == "jpg" ? 0.25f : 0.003f;
    // The buffer's bottom row (y = 0) is the file's last row.
    EXPECT_NEAR(px[static_cast<size_t>((2 * 5 + 0) * n + 1)], 1.0f, tolerance) << ext;
    // An index is (row * width + column) * channels + channel, with row 0 at the top. Green must
    // be 0 here, which fails if the rows were written bottom first.
    EXPECT_NEAR(px[static_cast<size_t>((0 * 5 + 0) * n + 1)], 0.0f, tolerance) << ext;
    // Red at the right end of the middle row: with four channels the index is (1 * 5 + 4) * 4 + 0
    // = 36, and the value is 4 / 4 = 1.
    EXPECT_NEAR(px[static_cast<size_t>((1 * 5 + 4) * n + 0)], 1.0f, tolerance) << ext;
    // readImage turns the rows round again, so y = 0 is the bottom row once more: green is 1 at
    // (4, 0), and red at (2, 2) is 2 / 4 = 0.5.
    auto back = readImage(path);
    EXPECT_NEAR(back->channel(4, 0, 1), 1.0f, tolerance) << ext;
    EXPECT_NEAR(back->channel(2, 2, 0), 0.5f, tolerance) << ext;
  }
  // Only float EXR keeps values above 1.
  EXPECT_EQ(readImage(dir / "m.exr")->channel(1, 1, 2), 2.5f);
  // The integer format clips the 2.5 to 1.
  EXPECT_EQ(readImage(dir / "m.png")->channel(1, 1, 2), 1.0f);
  // Written whole, then renamed: no temporary file is left behind.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"m.exr", "m.jpg", "m.png", "m.tif"}));
}

TEST(ImageFilesTest, FailuresNameTheFile) {
  try {
    readImage("/nonexistent/in.png");
    // FAIL returns from the test and throws nothing, so the catch below can't swallow it.
    FAIL();
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/in.png"), std::string::npos);
  }
  try {
    // The folder does not exist, so the write has to fail, and the message must contain the path
    // as the caller gave it.
    writeImage("/nonexistent/out.png", *marked());
    FAIL();
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/out.png"), std::string::npos);
  }
}

TEST(TestCardTest, IsColourfulAndOpaque) {
  auto card = makeTestCard(64, 36);
  ASSERT_EQ(card->width(), 64);
  ASSERT_EQ(card->height(), 36);
  // First bar (top-left) is grey, the hue ramp holds pure red at its left.
  EXPECT_FLOAT_EQ(card->channel(0, 35, 0), 0.75f);
  // Red and blue are both 0.75 in the grey bar, whereas a coloured bar such as the red one has no
  // blue.
  EXPECT_FLOAT_EQ(card->channel(0, 35, 2), 0.75f);
  EXPECT_FLOAT_EQ(card->channel(40, 35, 2), 0.0f);  // the sixth bar is red
  // The extremes start at the wrong ends, so pixels of the card have to pull them to 0 and close
  // to 1. The grey bar's 0.75 is not enough for the upper one.
  float minR = 1, maxR = 0;
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 64; ++x) {
      EXPECT_EQ(card->channel(x, y, 3), 1.0f);
      minR = std::min(minR, card->channel(x, y, 0));
      maxR = std::max(maxR, card->channel(x, y, 0));
    }
  EXPECT_EQ(minR, 0.0f);
  EXPECT_GT(maxR, 0.99f);
}

// Runs the command in process. GoogleTest builds a new fixture object for each test, so files and
// stream text don't carry over from one test to the next.
class RenderCommandTest : public ::testing::Test {
 protected:
  // Returns the command's exit status. Both streams are emptied first, so after a call they hold
  // the text of that run alone, which loops over many cases depend on.
  int run(std::vector<std::string> args) {
    // The bundle goes in front so that a --bundle among the test's own arguments comes later; the
    // case with /none/Y.ofx.bundle expects that later one to be used.
    args.insert(args.begin(), {"--bundle", host::testing::bundlePath("TestInvert")});
    out.str("");
    err.str("");
    return runRenderCommand(args, RenderEnvironment{"/no/default.ofx.bundle", false}, out, err);
  }
  TempDir dir;
  std::ostringstream out;
  std::ostringstream err;
};

TEST_F(RenderCommandTest, RendersAFrameRangeWithKeysAndShowsProgress) {
  writeImage(dir / "in.exr", *marked());
  // The two keys make amount a ramp: at frame 2 it is (2 - 1) / (3 - 1) = 0.5.
  ASSERT_EQ(run({"-i", dir / "in.exr", "-o", dir / "out.####.exr", "--frames", "1-3", "--set", "amount@1=0",
                 "--set", "amount@3=1", "--cpus", "2"}),
            0)
      << err.str();
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.exr", "out.0001.exr", "out.0002.exr", "out.0003.exr"}));
  // Frame 1 passes the source through, frame 2 is half way (0.5), frame 3 inverts.
  EXPECT_EQ(readImage(dir / "out.0001.exr")->channel(1, 1, 2), 2.5f);
  // Red is 0.25 at x = 1, and 0.25 + 0.5 * (1 - 2 * 0.25) = 0.5.
  EXPECT_EQ(readImage(dir / "out.0002.exr")->channel(1, 1, 0), 0.5f);
  // The result is -1.5, so this also shows that values below 0 reach the file unclipped.
  EXPECT_EQ(readImage(dir / "out.0003.exr")->channel(1, 1, 2), 1.0f - 2.5f);
  // Progress goes to the error stream. The text gives the frame number first, then the position in
  // the range and its length.
  EXPECT_NE(err.str().find("rendered frame 3 (3/3)"), std::string::npos) << err.str();
}

TEST_F(RenderCommandTest, LooksRunThePluginsOwnParameterChange) {
  // Without -i the source is the test card, which sets the frame size of 1920 x 1080 seen below.
  ASSERT_EQ(run({"-o", dir / "half.exr", "--look", "Half"}), 0) << err.str();
  // The look wrote amount 0.5 through the plug-in: every colour becomes 0.5.
  auto half = readImage(dir / "half.exr");
  EXPECT_EQ(half->width(), 1920);
  EXPECT_EQ(half->channel(100, 100, 0), 0.5f);
  ASSERT_EQ(run({"-o", dir / "quarter.exr", "--blur-look", "Quarter", "--scale", "0.25"}), 0) << err.str();
  auto quarter = readImage(dir / "quarter.exr");
  // A scale of 0.25 turns the width of 1920 into 480.
  EXPECT_EQ(quarter->width(), 480);
  // A later --set overrides what a look wrote.
  ASSERT_EQ(run({"-o", dir / "none.exr", "--look", "Half", "--set", "amount=0"}), 0) << err.str();
  // Row 1079 is the top one, since y counts from the bottom. With the look's 0.5 still in force
  // the value would be 0.5 and not 0.75.
  EXPECT_EQ(readImage(dir / "none.exr")->channel(0, 1079, 0), 0.75f);  // test card's grey bar, untouched
}

TEST_F(RenderCommandTest, FailuresNameWhatIsAtFault) {
  // The arguments to add after the bundle, the expected status, and a piece of text the error must
  // contain. In this table status 2 means that the arguments themselves are wrong, and 1 that a
  // bundle, an image or a folder they name is not there. The range 0-2147483647 would hold
  // 2147483648 frames, one more than a 32-bit int can count.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"-o", dir / "x.png", "--set", "amuont=1"}, 2, "unknown parameter 'amuont'; known parameters: amount"},
      {{"-o", dir / "x.png", "--set", "amount=3"}, 2, "'3' is outside its range 0 .. 1"},
      {{"-o", dir / "x.png", "--look", "Purple"}, 2, "unknown look \"Purple\"; known: \"Half\""},
      {{"-o", dir / "x.png", "-i", dir / "missing.png"}, 1, "missing.png"},
      {{"-o", dir / "x.png", "--frames", "1-4"}, 2, "needs #### for the frame number"},
      {{"--frames", "1-4"}, 2, "no output"},
      {{"-o", dir / "x.png", "--bundle", "/none/Y.ofx.bundle"}, 1, "'/none/Y.ofx.bundle' does not exist"},
      // Whatever part of the arguments is wrong, the status is 2.
      {{"-o", dir / "x.png", "--set", "amount"}, 2, "--set takes NAME=VALUE"},
      {{"-o", dir / "x.png", "--set", "flag=maybe"}, 2, "is not a boolean"},
      {{"-o", dir / "x.png", "--blur-look", "Blue"}, 2, "unknown blur look \"Blue\""},
      {{"-o", dir / "x.png", "-i", ""}, 2, "-i needs a file name, got an empty one"},
      {{"-o", dir / "x.png", "--time", "1e10"}, 2, "--time takes a number from"},
      {{"-o", dir / "x.png", "--frames", "0-2147483647"}, 2, "--frames takes FIRST-LAST"},
      // A folder that is not there fails before the render, by its own name.
      {{"-o", dir / "none/x.png"}, 1, "the folder '" + dir / "none" + "' does not exist"},
      {{"-o", dir / "x.####.png", "-i", dir / "in.####.png", "--frames", "1-2"}, 1,
       "cannot read image '" + dir / "in.0001.png" + "'"},
  };
  for (const Case& c : cases) {
    // A failed check does not end the loop, so every case is tried and the message tells which one
    // went wrong.
    EXPECT_EQ(run(c.args), c.status) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    // One line says what is wrong.
    const std::string text = err.str();
    // Exactly one line break means one error line, with no usage text or second message after it.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  }
  // The folder is still empty after all cases, so a failed run leaves neither an output nor a
  // partly written one.
  EXPECT_EQ(dir.files(), std::vector<std::string>{});
}

// Only frame 1 of the input exists. Frames are read as the render reaches them, so the first is
// finished before the second fails.
TEST_F(RenderCommandTest, AMissingFrameOfASequenceIsNamed) {
  writeImage(dir / "in.0001.exr", *marked());
  EXPECT_EQ(run({"-i", dir / "in.####.exr", "-o", dir / "out.####.exr", "--frames", "1-2"}), 1);
  EXPECT_NE(err.str().find("cannot read image '" + dir / "in.0002.exr" + "'"), std::string::npos) << err.str();
  // The frame already rendered stays on disk; a failure part way through does not remove it.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.0001.exr", "out.0001.exr"}));
}

// The input must be recognised under other spellings: through sub/.., a symbolic link to the
// folder, a leading ./ or a hard link to the file. The output in.0002.png is refused even though
// its run renders frame 1 alone, so the check covers input frames outside the range too. With
// s#.png it is frame 1 that would land on s1.png.
TEST_F(RenderCommandTest, RefusesAnOutputThatNamesAnInputFile) {
  writeImage(dir / "in.0001.png", *marked());
  writeImage(dir / "in.0002.png", *marked());
  writeImage(dir / "still.png", *marked());
  writeImage(dir / "s1.png", *marked());
  ::mkdir((dir / "sub").c_str(), 0755);
  ::symlink(dir.path().c_str(), (dir / "link").c_str());
  ::link((dir / "still.png").c_str(), (dir / "hard.png").c_str());
  // Bytes are compared instead of pixels, so a rewrite that decodes to the same image can still be
  // noticed.
  const std::string before = testing::fileBytes(dir / "in.0001.png");
  struct Case {
    std::string in, out;
  } refused[] = {
      {dir / "in.####.png", dir / "in.####.png"},
      {dir / "in.####.png", dir / "sub/../in.####.png"},
      {dir / "in.####.png", dir / "link/in.####.png"},
      {dir / "in.####.png", dir / "in.#####.png"},
      {dir / "in.####.png", dir / "in.0002.png"},
      {dir / "still.png", dir / "./still.png"},
      {dir / "still.png", dir / "hard.png"},
      {dir / "s1.png", dir / "s#.png"},
  };
  for (const Case& c : refused) {
    // An output without # can't take a range, so it gets one frame. With 1-2 it would also end in
    // status 2, but for the missing frame number and not for the clash tested here.
    const bool range = c.out.find('#') != std::string::npos;
    EXPECT_EQ(run({"-i", c.in, "-o", c.out, "--frames", range ? "1-2" : "1"}), 2) << c.out;
    // The message quotes both names as they were typed, not in a resolved form.
    EXPECT_NE(err.str().find("the output '" + c.out + "' names a file the input '" + c.in + "' reads"),
              std::string::npos)
        << err.str();
  }
  EXPECT_EQ(testing::fileBytes(dir / "in.0001.png"), before);
  // A name no frame of the input has is fine.
  EXPECT_EQ(run({"-i", dir / "in.####.png", "-o", dir / "in.####.v2.png", "--frames", "1-2"}), 0) << err.str();
  // The folder sub is a real one, so sub/in.0001.png is a different file from in.0001.png although
  // the last part of the name is the same.
  EXPECT_EQ(run({"-i", dir / "in.####.png", "-o", dir / "sub/in.####.png", "--frames", "1-2"}), 0) << err.str();
}

TEST_F(RenderCommandTest, AHashOfTheNameItselfIsWrittenWithABackslash) {
  writeImage(dir / "take#2.exr", *marked());
  // The doubled backslash is C++ spelling; the command receives take\#2.exr and opens take#2.exr.
  ASSERT_EQ(run({"-i", dir / "take\\#2.exr", "-o", dir / "out\\#2.exr", "--set", "amount=0"}), 0) << err.str();
  EXPECT_EQ(readImage(dir / "out#2.exr")->channel(1, 1, 2), 2.5f);
  // Unescaped it is a frame number, as ever.
  EXPECT_EQ(run({"-i", dir / "take#2.exr", "-o", dir / "x.exr"}), 1);
  // The single # becomes frame 0, which turns take#2.exr into take02.exr, a file that isn't there.
  EXPECT_NE(err.str().find("take02.exr"), std::string::npos) << err.str();
}

TEST_F(RenderCommandTest, KeysAtTheEndsOfTheDoublesInterpolate) {
  writeImage(dir / "in.exr", *marked());
  // The distance between the keys is 2e308, beyond the largest double of about 1.8e308. A plain (t
  // - a) / (b - a) would divide by infinity and give 0, leaving the source's red of 1 at x = 4.
  ASSERT_EQ(run({"-i", dir / "in.exr", "-o", dir / "out.exr", "--set", "amount@-1e308=0", "--set",
                 "amount@1e308=1"}),
            0)
      << err.str();
  // Half way at time 0: every colour becomes 0.5.
  EXPECT_EQ(readImage(dir / "out.exr")->channel(4, 2, 0), 0.5f);
}

// An EXR with a data window offset in its display window, or larger than
// it, goes through the effect with both windows and comes out with them.
TEST_F(RenderCommandTest, ExrWindowsPassThroughTheEffect) {
  // The display window is 64 x 48 at the origin. The first data window lies inside it, from 5, 3
  // to 45, 23; the second passes it by 8 columns and 6 rows on each side.
  struct Case {
    const char* name;
    int x, y, w, h;  // the data window as the file holds it
  } cases[] = {{"offset", 5, 3, 40, 20}, {"overscan", -8, -6, 80, 60}};
  for (const Case& c : cases) {
    const std::string in = dir / (std::string(c.name) + ".exr");
    {
      // The file is written with OpenImageIO directly so that the test sets both windows itself:
      // x, y and the size are the data window, the full_ fields the display window.
      OIIO::ImageSpec spec(c.w, c.h, 4, OIIO::TypeDesc::FLOAT);
      spec.x = c.x;
      spec.y = c.y;
      spec.full_x = spec.full_y = 0;
      spec.full_width = 64;
      spec.full_height = 48;
      std::vector<float> px(static_cast<size_t>(c.w * c.h * 4));
      // A row holds 160 or 320 values, and neither is a multiple of 97, so neighbouring rows
      // differ and an image shifted by a row would be noticed.
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<float>(i % 97) / 96.0f;
      auto file = OIIO::ImageOutput::create(in);
      ASSERT_TRUE(file->open(in, spec));
      file->write_image(OIIO::TypeDesc::FLOAT, px.data());
      // The file must be closed before the command opens it, as the writer may hold data back
      // until then.
      file->close();
    }
    for (const char* amount : {"0", "1"}) {
      const std::string outPath = dir / (std::string(c.name) + amount + ".exr");
      ASSERT_EQ(run({"-i", in, "-o", outPath, "--set", std::string("amount=") + amount}), 0) << err.str();
      auto a = OIIO::ImageInput::open(in);
      auto b = OIIO::ImageInput::open(outPath);
      ASSERT_TRUE(a && b);
      const OIIO::ImageSpec& sa = a->spec();
      const OIIO::ImageSpec& sb = b->spec();
      // The data window must match the input's, while the display window is compared with the
      // numbers written above.
      EXPECT_EQ((std::vector<int>{sb.x, sb.y, sb.width, sb.height, sb.full_x, sb.full_y, sb.full_width, sb.full_height}),
                (std::vector<int>{sa.x, sa.y, sa.width, sa.height, 0, 0, 64, 48}))
          << c.name;
      std::vector<float> pa(static_cast<size_t>(c.w * c.h * 4)), pb(pa.size());
      a->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, pa.data());
      b->read_image(0, 0, 0, 4, OIIO::TypeDesc::FLOAT, pb.data());
      for (size_t i = 0; i < pa.size(); ++i) {
        // The test plug-in's inversion, as it computes it.
        const float want = amount[0] == '0' || i % 4 == 3 ? pa[i] : pa[i] + 1.0f * (1.0f - 2.0f * pa[i]);
        // The comparison is exact, so the expected value uses the effect's own order of
        // operations; 1 - pa[i] could round differently. Alpha, every fourth value, passes
        // unchanged. Stopping at the first difference avoids thousands of messages.
        ASSERT_EQ(pb[i], want) << c.name << " amount " << amount << " at " << i;
      }
    }
  }
}

#ifdef OSTREL_BUNDLE_DIR
// The effect places its centres by the project's size: a frame of another
// size than the first must come out as in a sequence of frames of its size.
TEST(EffectSequenceTest, FramesOfAnotherSizeComeOutAsInASequenceOfTheirOwnSize) {
  TempDir dir;
  // The pattern changes with x, y and channel, so content that is moved or scaled differently
  // gives other pixels. Alpha is 1 throughout.
  auto frame = [](int w, int h) {
    auto b = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, w, h}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) b->setChannel(x, y, c, c == 3 ? 1.0f : static_cast<float>((x * 3 + y * 5 + c) % 11) / 10.0f);
    return b;
  };
  // Frame 2 of mixed has the same size and content as frame 2 of tall, which is what makes their
  // renders comparable.
  writeImage(dir / "mixed.0001.exr", *frame(33, 17));
  writeImage(dir / "mixed.0002.exr", *frame(20, 40));
  writeImage(dir / "mixed.0003.exr", *frame(33, 17));
  writeImage(dir / "tall.0001.exr", *frame(20, 40));
  writeImage(dir / "tall.0002.exr", *frame(20, 40));
  std::ostringstream out, err;
  // All three renders share the look and the settings, so a difference can only come from the
  // frames. The streams aren't cleared here, so err gathers the text of every run.
  auto render = [&](const std::string& in, const std::string& to, const char* frames) {
    return runRenderCommand({"-i", dir / in, "-o", dir / to, "--frames", frames, "--look", "Classic CRT", "--set",
                             "bulge=0.3", "--cpus", "2"},
                            RenderEnvironment{OSTREL_BUNDLE_DIR, false}, out, err);
  };
  ASSERT_EQ(render("mixed.####.exr", "a.####.exr", "1-3"), 0) << err.str();
  ASSERT_EQ(render("tall.####.exr", "b.####.exr", "1-2"), 0) << err.str();
  ASSERT_EQ(render("mixed.####.exr", "c.####.exr", "1-1"), 0) << err.str();
  // Copies the pixel bytes out, because the buffer belongs to a local pointer that ends with the
  // call. Comparing bytes allows no tolerance.
  auto pixels = [&](const std::string& name) {
    auto b = readImage(dir / name);
    return std::vector<unsigned char>(b->data(), b->data() + b->rowBytes() * static_cast<size_t>(b->height()));
  };
  EXPECT_EQ(readImage(dir / "a.0002.exr")->width(), 20);
  // The frame numbers match as well as the images, so anything in the effect that depends on time
  // is equal on both sides.
  EXPECT_EQ(pixels("a.0002.exr"), pixels("b.0002.exr"));
  // And back to the first size: as the first frame.
  EXPECT_EQ(readImage(dir / "a.0003.exr")->width(), 33);
  // Guards the comparison itself: frames of 33 x 17 and 20 x 40 must not come out equal.
  EXPECT_NE(pixels("a.0001.exr"), pixels("b.0001.exr"));
  // Rendering frame 1 alone gives the same bytes as rendering it at the head of a longer range.
  EXPECT_EQ(pixels("c.0001.exr"), pixels("a.0001.exr"));
}
#endif

TEST_F(RenderCommandTest, DescribePrintsTheDescription) {
  ASSERT_EQ(run({"--describe"}), 0) << err.str();
  // rfind with position 0 looks at the start of the text only, so this checks that the output
  // begins with the header. No output file is named for this run.
  EXPECT_EQ(out.str().rfind("ofx-description 1\nplugin \"org.ostrel.tests.Invert\" 1.2\n", 0), 0u);
  EXPECT_NE(out.str().find("context \"OfxImageEffectContextGeneral\""), std::string::npos);
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
