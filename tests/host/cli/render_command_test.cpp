#include <gtest/gtest.h>
#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ImageFiles.h"
#include "RenderCommand.h"
#include "TestBundles.h"
#include "TestCard.h"

namespace ostrel {
namespace cli {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/ostrel-cli-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& file) const { return path_ + "/" + file; }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// Pixels as a file holds them: row 0 is the top row.
std::vector<float> readTopDown(const std::string& path, int* w, int* h, int* n) {
  auto in = OIIO::ImageInput::open(path);
  EXPECT_TRUE(in) << path;
  if (!in) return {};
  *w = in->spec().width;
  *h = in->spec().height;
  *n = in->spec().nchannels;
  std::vector<float> px(static_cast<size_t>(*w * *h * *n));
  in->read_image(0, 0, 0, *n, OIIO::TypeDesc::FLOAT, px.data());
  return px;
}

// 5 x 3, red = x / 4, green = 1 at the bottom row only, blue = 2.5.
std::shared_ptr<host::PixelBuffer> marked() {
  auto b = std::make_shared<host::PixelBuffer>(OfxRectI{0, 0, 5, 3}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      b->setChannel(x, y, 0, static_cast<float>(x) / 4.0f);
      b->setChannel(x, y, 1, y == 0 ? 1.0f : 0.0f);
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
    ASSERT_EQ(w, 5) << ext;
    ASSERT_EQ(h, 3) << ext;
    EXPECT_EQ(n, std::string(ext) == "jpg" ? 3 : 4) << ext;
    // JPEG subsamples colour: only the row order is sure on so small an image.
    const float tolerance = std::string(ext) == "jpg" ? 0.25f : 0.003f;
    // The buffer's bottom row (y = 0) is the file's last row.
    EXPECT_NEAR(px[static_cast<size_t>((2 * 5 + 0) * n + 1)], 1.0f, tolerance) << ext;
    EXPECT_NEAR(px[static_cast<size_t>((0 * 5 + 0) * n + 1)], 0.0f, tolerance) << ext;
    EXPECT_NEAR(px[static_cast<size_t>((1 * 5 + 4) * n + 0)], 1.0f, tolerance) << ext;
    auto back = readImage(path);
    EXPECT_NEAR(back->channel(4, 0, 1), 1.0f, tolerance) << ext;
    EXPECT_NEAR(back->channel(2, 2, 0), 0.5f, tolerance) << ext;
  }
  // Only float EXR keeps values above 1.
  EXPECT_EQ(readImage(dir / "m.exr")->channel(1, 1, 2), 2.5f);
  EXPECT_EQ(readImage(dir / "m.png")->channel(1, 1, 2), 1.0f);
  // Written whole, then renamed: no temporary file is left behind.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"m.exr", "m.jpg", "m.png", "m.tif"}));
}

TEST(ImageFilesTest, FailuresNameTheFile) {
  try {
    readImage("/nonexistent/in.png");
    FAIL();
  } catch (const host::HostError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/in.png"), std::string::npos);
  }
  try {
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
  EXPECT_FLOAT_EQ(card->channel(0, 35, 2), 0.75f);
  EXPECT_FLOAT_EQ(card->channel(40, 35, 2), 0.0f);  // the sixth bar is red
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

class RenderCommandTest : public ::testing::Test {
 protected:
  int run(std::vector<std::string> args) {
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
  ASSERT_EQ(run({"-i", dir / "in.exr", "-o", dir / "out.####.exr", "--frames", "1-3", "--set", "amount@1=0",
                 "--set", "amount@3=1", "--cpus", "2"}),
            0)
      << err.str();
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.exr", "out.0001.exr", "out.0002.exr", "out.0003.exr"}));
  // Frame 1 passes the source through, frame 2 is half way (0.5), frame 3 inverts.
  EXPECT_EQ(readImage(dir / "out.0001.exr")->channel(1, 1, 2), 2.5f);
  EXPECT_EQ(readImage(dir / "out.0002.exr")->channel(1, 1, 0), 0.5f);
  EXPECT_EQ(readImage(dir / "out.0003.exr")->channel(1, 1, 2), 1.0f - 2.5f);
  EXPECT_NE(err.str().find("rendered frame 3 (3/3)"), std::string::npos) << err.str();
}

TEST_F(RenderCommandTest, LooksRunThePluginsOwnParameterChange) {
  ASSERT_EQ(run({"-o", dir / "half.exr", "--look", "Half"}), 0) << err.str();
  // The look wrote amount 0.5 through the plug-in: every colour becomes 0.5.
  auto half = readImage(dir / "half.exr");
  EXPECT_EQ(half->width(), 1920);
  EXPECT_EQ(half->channel(100, 100, 0), 0.5f);
  ASSERT_EQ(run({"-o", dir / "quarter.exr", "--blur-look", "Quarter", "--scale", "0.25"}), 0) << err.str();
  auto quarter = readImage(dir / "quarter.exr");
  EXPECT_EQ(quarter->width(), 480);
  // A later --set overrides what a look wrote.
  ASSERT_EQ(run({"-o", dir / "none.exr", "--look", "Half", "--set", "amount=0"}), 0) << err.str();
  EXPECT_EQ(readImage(dir / "none.exr")->channel(0, 1079, 0), 0.75f);  // test card's grey bar, untouched
}

TEST_F(RenderCommandTest, FailuresNameWhatIsAtFault) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"-o", dir / "x.png", "--set", "amuont=1"}, 2, "unknown parameter 'amuont'; known parameters: amount"},
      {{"-o", dir / "x.png", "--set", "amount=3"}, 2, "'3' is outside its range 0 .. 1"},
      {{"-o", dir / "x.png", "--look", "Purple"}, 2, "unknown look \"Purple\"; known: \"Half\""},
      {{"-o", dir / "x.png", "-i", dir / "missing.png"}, 1, "missing.png"},
      {{"-o", dir / "x.png", "--frames", "1-4"}, 2, "needs #### for the frame number"},
      {{"--frames", "1-4"}, 2, "no output"},
      {{"-o", dir / "x.png", "--bundle", "/none/Y.ofx.bundle"}, 1, "'/none/Y.ofx.bundle' does not exist"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.message;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
  }
  EXPECT_EQ(dir.files(), std::vector<std::string>{});
}

TEST_F(RenderCommandTest, DescribePrintsTheDescription) {
  ASSERT_EQ(run({"--describe"}), 0) << err.str();
  EXPECT_EQ(out.str().rfind("ofx-description 1\nplugin \"org.ostrel.tests.Invert\" 1.2\n", 0), 0u);
  EXPECT_NE(out.str().find("context \"OfxImageEffectContextGeneral\""), std::string::npos);
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
