#include <gtest/gtest.h>

#include <OpenImageIO/imageio.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ImageFiles.h"
#include "TestBundles.h"
#include "TestFiles.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace cli {
namespace {

using testing::fileBytes;
using testing::TempDir;

// Channel c of pixel (x, row) of a w x h file, row 0 at the top: distinct
// everywhere and exact in 8 bits.
float fileValue(int x, int row, int c) { return static_cast<float>((x * 7 + row * 13 + c * 61) % 256) / 255.0f; }

// A w x h file with n channels of `type`, values fileValue, written with
// OpenImageIO itself; `alpha` marks the alpha channel (-1: none).
void writeFixture(const std::string& path, int w, int h, int n, OIIO::TypeDesc type, int alpha = -1,
                  std::vector<std::string> names = {}) {
  OIIO::ImageSpec spec(w, h, n, type);
  spec.alpha_channel = alpha;
  if (!names.empty()) spec.channelnames = names;
  std::vector<float> px(static_cast<size_t>(w * h * n));
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < n; ++c) px[static_cast<size_t>((row * w + x) * n + c)] = fileValue(x, row, c);
  auto out = OIIO::ImageOutput::create(path);
  ASSERT_TRUE(out && out->open(path, spec)) << path;
  ASSERT_TRUE(out->write_image(OIIO::TypeDesc::FLOAT, px.data()));
  out->close();
}

std::vector<unsigned char> pixelBytes(const host::PixelBuffer& b) {
  return std::vector<unsigned char>(b.data(), b.data() + b.rowBytes() * static_cast<size_t>(b.height()));
}

TEST(ImageReadTest, StripsGiveTheFrameADirectReadGivesForEveryChannelLayout) {
  TempDir dir;
  struct Case {
    const char* name;
    int channels;
    OIIO::TypeDesc type;
    int alpha;
    std::vector<std::string> names;
    // Which file channel red, green, blue and alpha come from (-1: alpha 1).
    int from[4];
  } cases[] = {
      {"grey.png", 1, OIIO::TypeDesc::UINT8, -1, {}, {0, 0, 0, -1}},
      {"greyalpha.png", 2, OIIO::TypeDesc::UINT8, 1, {}, {0, 0, 0, 1}},
      {"rgb.png", 3, OIIO::TypeDesc::UINT8, -1, {}, {0, 1, 2, -1}},
      {"rgba.png", 4, OIIO::TypeDesc::UINT8, 3, {}, {0, 1, 2, 3}},
      {"rgba.tif", 4, OIIO::TypeDesc::UINT16, 3, {}, {0, 1, 2, 3}},
      {"rgb.exr", 3, OIIO::TypeDesc::FLOAT, -1, {}, {0, 1, 2, -1}},
      {"rgbaz.exr", 5, OIIO::TypeDesc::FLOAT, 3, {"R", "G", "B", "A", "Z"}, {0, 1, 2, 3}},
      // Alpha after a fifth channel takes the slow path.
      {"rgbza.tif", 5, OIIO::TypeDesc::UINT16, 4, {}, {0, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    const std::string path = dir / c.name;
    writeFixture(path, 33, 17, c.channels, c.type, c.alpha, c.names);
    const FramedImage whole = readFramedImage(path);
    ReadLimits strips;
    strips.bytesAhead = 33 * 16 * 5;  // strips of 5 rows: 5, 5, 5 and 2
    const FramedImage pieces = readFramedImage(path, strips);
    ASSERT_TRUE(whole.pixels && pieces.pixels) << c.name;
    EXPECT_EQ(pixelBytes(*whole.pixels), pixelBytes(*pieces.pixels)) << c.name;
    const host::PixelBuffer& b = *whole.pixels;
    ASSERT_EQ(b.width(), 33);
    ASSERT_EQ(b.height(), 17);
    // Against the channels as the image library reads them (it associates
    // the alpha of a PNG), turned over.
    int w = 0, h = 0, n = 0;
    const std::vector<float> file = testing::readTopDown(path, &w, &h, &n);
    for (int row = 0; row < 17; ++row)
      for (int x = 0; x < 33; ++x)
        for (int k = 0; k < 4; ++k) {
          const float want = c.from[k] < 0 ? 1.0f : file[static_cast<size_t>((row * 33 + x) * n + c.from[k])];
          ASSERT_EQ(b.channel(x, 16 - row, k), want) << c.name << " " << x << "," << row << " " << k;
        }
  }
}

// ---- what a header may claim ---------------------------------------------------

uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xffffffffu;
  for (unsigned char b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string bigEndian(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

std::string pngChunk(const std::string& type, const std::string& data) {
  return bigEndian(static_cast<uint32_t>(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG of some 80 bytes whose header claims w x h RGBA pixels: its only
// data is one stored deflate block of ten zero bytes.
std::string pngClaiming(uint32_t w, uint32_t h) {
  const std::string ihdr = bigEndian(w) + bigEndian(h) + std::string{8, 6, 0, 0, 0};
  std::string deflate{0x78, 0x01, 0x01, 0x0a, 0x00, static_cast<char>(0xf5), static_cast<char>(0xff)};
  deflate += std::string(10, '\0');
  deflate += bigEndian(0x000a0001u);  // Adler-32 of ten zero bytes
  return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", deflate) +
         pngChunk("IEND", "");
}

std::string readError(const std::string& path) {
  try {
    readFramedImage(path);
  } catch (const host::HostError& e) {
    return e.what();
  }
  return "";
}

TEST(ImageReadTest, AHeaderClaimingMoreThanTheFileHoldsFailsAsTheDecoderFindsOut) {
  TempDir dir;
  struct Case {
    uint32_t w, h;
    const char* message;
  } cases[] = {
      {16000, 16000, "Not enough image data"},  // under the limit: decoded, and found short
      {7680, 4320, "Not enough image data"},    // 8K is no claim to refuse
      {20000, 20000, "claims 20000 x 20000 pixels, more than the 268435456 an input may hold"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / ("claim" + std::to_string(c.w) + ".png");
    testing::writeBytes(path, pngClaiming(c.w, c.h));
    const std::string e = readError(path);
    EXPECT_NE(e.find(path), std::string::npos) << e;
    EXPECT_NE(e.find(c.message), std::string::npos) << e;
    EXPECT_EQ(e.find('\n'), std::string::npos) << e;
  }
}

// The whole command, so the memory counted is what reading the file cost:
// 16000 x 16000 float RGBA would be 4 GB.
TEST(ImageReadTest, AForgedHeaderCostsNoMoreMemoryThanItsData) {
  TempDir dir;
  testing::writeBytes(dir / "claim.png", pngClaiming(16000, 16000));
  const std::string log = dir / "log";
  const testing::ChildEnd end = testing::runInChild([&]() {
    testing::execWithLog({OSTREL_RENDER_BINARY, "--bundle", host::testing::bundlePath("TestInvert"), "-i",
                          dir / "claim.png", "-o", dir / "out.png"},
                         log);
    return 127;
  });
  EXPECT_TRUE(end.exited && end.status == 1) << end.describe();
  EXPECT_NE(testing::fileBytes(log).find("Not enough image data"), std::string::npos) << testing::fileBytes(log);
  EXPECT_LT(end.peakKilobytes, 1024L * 1024L) << "peak resident size in KB";
}

// ---- writing -------------------------------------------------------------------

// w x h over `bounds`, pixel (x, y) = (x / 100, y / 100, 0.5, 1) in OpenFX
// coordinates, so every place tells where it came from.
std::shared_ptr<host::PixelBuffer> placed(const OfxRectI& bounds) {
  auto b = std::make_shared<host::PixelBuffer>(bounds, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (int y = bounds.y1; y < bounds.y2; ++y)
    for (int x = bounds.x1; x < bounds.x2; ++x) {
      b->setChannel(x, y, 0, static_cast<float>(x) / 100.0f);
      b->setChannel(x, y, 1, static_cast<float>(y) / 100.0f);
      b->setChannel(x, y, 2, 0.5f);
      b->setChannel(x, y, 3, 1.0f);
    }
  return b;
}

bool sameRect(const OfxRectI& a, const OfxRectI& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

TEST(ImageWindowsTest, ExrKeepsTheDataWindowInsideTheDisplayWindow) {
  TempDir dir;
  struct Case {
    const char* name;
    OfxRectI data, display;
    // The data window as the file writes it: origin and size, rows downwards.
    int fileX, fileY, fileW, fileH;
  } cases[] = {
      {"offset", {5, 3, 45, 23}, {0, 0, 64, 48}, 5, 25, 40, 20},
      {"overscan", {-8, -6, 72, 54}, {0, 0, 64, 48}, -8, -6, 80, 60},
      {"offset display", {12, 22, 40, 50}, {10, 20, 74, 68}, 12, 38, 28, 28},
      {"whole", {0, 0, 64, 48}, {0, 0, 64, 48}, 0, 0, 64, 48},
  };
  for (const Case& c : cases) {
    const std::string path = dir / (std::string(c.name) + ".exr");
    auto image = placed(c.data);
    writeImage(path, *image, c.display);
    auto in = OIIO::ImageInput::open(path);
    ASSERT_TRUE(in) << c.name;
    const OIIO::ImageSpec& s = in->spec();
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}), (std::vector<int>{c.fileX, c.fileY, c.fileW, c.fileH}))
        << c.name;
    EXPECT_EQ((std::vector<int>{s.full_x, s.full_y, s.full_width, s.full_height}),
              (std::vector<int>{c.display.x1, c.display.y1, c.display.x2 - c.display.x1, c.display.y2 - c.display.y1}))
        << c.name;
    // The file's top data row is the image's top row.
    std::vector<float> top(static_cast<size_t>(s.width) * 4);
    ASSERT_TRUE(in->read_scanline(s.y, 0, OIIO::TypeDesc::FLOAT, top.data()));
    EXPECT_EQ(top[1], static_cast<float>(c.data.y2 - 1) / 100.0f) << c.name;
    EXPECT_EQ(top[0], static_cast<float>(c.data.x1) / 100.0f) << c.name;

    const FramedImage back = readFramedImage(path);
    EXPECT_TRUE(sameRect(back.pixels->bounds(), c.data)) << c.name;
    EXPECT_TRUE(sameRect(back.display, c.display)) << c.name;
    EXPECT_EQ(pixelBytes(*back.pixels), pixelBytes(*image)) << c.name;
  }
}

TEST(ImageWindowsTest, FormatsWithoutWindowsHoldTheDisplayWindow) {
  TempDir dir;
  const OfxRectI display{0, 0, 64, 48};
  // Overscan is cropped to the picture; a smaller data window is padded.
  writeImage(dir / "overscan.png", *placed({-8, -6, 72, 54}), display);
  writeImage(dir / "offset.tif", *placed({5, 3, 45, 23}), display);
  int w = 0, h = 0, n = 0;
  std::vector<float> px = testing::readTopDown(dir / "overscan.png", &w, &h, &n);
  ASSERT_EQ((std::vector<int>{w, h, n}), (std::vector<int>{64, 48, 4}));
  EXPECT_NEAR(px[static_cast<size_t>((0 * 64 + 0) * 4 + 1)], 0.47f, 0.002f);  // top row is y 47
  px = testing::readTopDown(dir / "offset.tif", &w, &h, &n);
  ASSERT_EQ((std::vector<int>{w, h}), (std::vector<int>{64, 48}));
  const size_t row = 48 - 1 - 3;  // y 3, the data window's bottom row
  EXPECT_NEAR(px[(row * 64 + 5) * 4 + 0], 0.05f, 0.0001f);
  EXPECT_EQ(px[(row * 64 + 4) * 4 + 3], 0.0f);  // left of the data: transparent
  EXPECT_EQ(px[((row + 1) * 64 + 5) * 4 + 3], 0.0f);  // below it
  const FramedImage back = readFramedImage(dir / "offset.tif");
  EXPECT_TRUE(sameRect(back.pixels->bounds(), display));
}

TEST(ImageWriteTest, EachFormatGetsTheChannelsItTakes) {
  TempDir dir;
  auto image = placed({0, 0, 8, 4});
  struct Case {
    const char* ext;
    int channels;
  } cases[] = {{"exr", 4}, {"png", 4}, {"tif", 4}, {"jpg", 3}, {"hdr", 3}, {"ppm", 3}, {"pgm", 1}};
  for (const Case& c : cases) {
    const std::string path = dir / (std::string("c.") + c.ext);
    ASSERT_NO_THROW(writeImage(path, *image)) << c.ext;
    int w = 0, h = 0, n = 0;
    const std::vector<float> px = testing::readTopDown(path, &w, &h, &n);
    EXPECT_EQ(n, c.channels) << c.ext;
    EXPECT_EQ(w, 8) << c.ext;
  }
  // PGM holds the luma: pixel (7, 3) is (0.07, 0.03, 0.5).
  int w = 0, h = 0, n = 0;
  const std::vector<float> grey = testing::readTopDown(dir / "c.pgm", &w, &h, &n);
  EXPECT_NEAR(grey[7], 0.2126f * 0.07f + 0.7152f * 0.03f + 0.0722f * 0.5f, 0.5f / 255.0f);
  EXPECT_EQ(dir.files().size(), 7u);  // and nothing else
}

TEST(ImageWriteTest, TheSameImageGivesTheSameBytesWithoutATimeStamp) {
  TempDir dir;
  auto image = placed({0, 0, 33, 17});
  for (const char* ext : {"exr", "tif", "png"}) {
    const std::string a = dir / (std::string("a.") + ext);
    const std::string b = dir / (std::string("b.") + ext);
    writeImage(a, *image);
    writeImage(b, *image);
    EXPECT_EQ(fileBytes(a), fileBytes(b)) << ext;
    auto in = OIIO::ImageInput::open(a);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->spec().find_attribute("DateTime"), nullptr) << ext;
  }
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
