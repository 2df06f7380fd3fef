#include "ImageFiles.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

#include "AtomicWrite.h"
#include "ostrel/host/Host.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ostrel {
namespace cli {

using host::HostError;
using host::PixelBuffer;

namespace {

// As far as the host lets coordinates go.
constexpr int kMaxCoordinate = 1 << 20;
constexpr size_t kRgbaFloat = 4 * sizeof(float);

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The image library's errors may span lines; ours are one line each.
std::string oneLine(std::string e) {
  while (!e.empty() && e.back() == '\n') e.pop_back();
  for (size_t i = 0; (i = e.find('\n', i)) != std::string::npos;) e.replace(i, 1, "; ");
  return e.empty() ? std::string("unknown error") : e;
}

std::string oiioError() { return oneLine(OIIO::geterror()); }

bool fits(long long v) { return v >= -kMaxCoordinate && v <= kMaxCoordinate; }

// A file rectangle (origin, size; rows counted downwards) in OpenFX
// coordinates, mirrored about the middle of the display window whose
// file rows run from `fullY` for `fullHeight` rows.
OfxRectI fromFileRect(int x, int y, int w, int h, int fullY, int fullHeight) {
  const int mirror = 2 * fullY + fullHeight;
  return OfxRectI{x, mirror - (y + h), x + w, mirror - y};
}

// ---- reading -------------------------------------------------------------------

// How the file's channels become RGBA: grey (one or two channels) fills red,
// green and blue; alpha is `alpha`, or 1 when it is -1.
struct ChannelMap {
  int channels = 0;
  int alpha = -1;
  bool grey = false;
  // The first min(channels, 4) channels land in the four slots of a pixel;
  // the map then runs in place, unless it changes nothing.
  bool inPlace() const { return alpha < 4; }
  bool changesNothing() const { return channels >= 4 && alpha == 3; }
};

ChannelMap channelMap(const OIIO::ImageSpec& spec) {
  ChannelMap m;
  m.channels = spec.nchannels;
  m.alpha = spec.alpha_channel >= 0 && spec.alpha_channel < m.channels
                ? spec.alpha_channel
                : (m.channels == 2 ? 1 : (m.channels >= 4 ? 3 : -1));
  m.grey = m.channels < 3;
  return m;
}

void remapPixel(const ChannelMap& m, const float* in, float* out) {
  const float r = in[0];
  const float g = m.grey ? in[0] : in[1];
  const float b = m.grey ? in[0] : in[2];
  const float a = m.alpha >= 0 ? in[m.alpha] : 1.0f;
  out[0] = r;
  out[1] = g;
  out[2] = b;
  out[3] = a;
}

// Decodes file rows [row0, row1) (counted from the data window's top) as
// RGBA floats: row row0 at `top`, each next row `step` bytes further on.
void decodeRows(OIIO::ImageInput& in, const OIIO::ImageSpec& spec, const ChannelMap& map, int row0, int row1,
                unsigned char* top, std::ptrdiff_t step, const std::string& path) {
  const int w = spec.width;
  const int rows = row1 - row0;
  auto failed = [&]() { throw HostError("cannot read image '" + path + "': " + oneLine(in.geterror())); };
  if (map.inPlace()) {
    const int read = std::min(map.channels, 4);
    if (!in.read_scanlines(0, 0, spec.y + row0, spec.y + row1, 0, 0, read, OIIO::TypeDesc::FLOAT, top,
                           static_cast<OIIO::stride_t>(kRgbaFloat), step))
      failed();
    if (map.changesNothing()) return;
    for (int r = 0; r < rows; ++r) {
      float* p = reinterpret_cast<float*>(top + r * step);
      for (int x = 0; x < w; ++x, p += 4) {
        float in4[4] = {p[0], read > 1 ? p[1] : 0.0f, read > 2 ? p[2] : 0.0f, read > 3 ? p[3] : 0.0f};
        remapPixel(map, in4, p);
      }
    }
    return;
  }
  // Alpha beyond the fourth channel: every channel, one row at a time.
  std::vector<float> all(static_cast<size_t>(w) * static_cast<size_t>(map.channels));
  for (int r = 0; r < rows; ++r) {
    if (!in.read_scanlines(0, 0, spec.y + row0 + r, spec.y + row0 + r + 1, 0, 0, map.channels,
                           OIIO::TypeDesc::FLOAT, all.data()))
      failed();
    float* p = reinterpret_cast<float*>(top + r * step);
    for (int x = 0; x < w; ++x) remapPixel(map, all.data() + static_cast<size_t>(x) * map.channels, p + 4 * x);
  }
}

std::shared_ptr<PixelBuffer> decode(OIIO::ImageInput& in, const OIIO::ImageSpec& spec, const OfxRectI& bounds,
                                    const ReadLimits& limits, const std::string& path) {
  const ChannelMap map = channelMap(spec);
  const int h = spec.height;
  const size_t rowBytes = static_cast<size_t>(spec.width) * kRgbaFloat;
  const auto step = static_cast<std::ptrdiff_t>(rowBytes);
  if (rowBytes * static_cast<size_t>(h) <= limits.bytesAhead) {
    // Small enough to decode straight into the frame: the file's top row is
    // the frame's last.
    auto image = std::make_shared<PixelBuffer>(bounds, kOfxBitDepthFloat, kOfxImageComponentRGBA);
    decodeRows(in, spec, map, 0, h, image->data() + rowBytes * static_cast<size_t>(h - 1), -step, path);
    return image;
  }
  // Strips in file order, kept until the last row has decoded.
  const int stripRows = static_cast<int>(std::max<size_t>(1, limits.bytesAhead / rowBytes));
  std::vector<std::vector<unsigned char>> strips;
  for (int row = 0; row < h; row += stripRows) {
    const int end = std::min(h, row + stripRows);
    strips.emplace_back(rowBytes * static_cast<size_t>(end - row));
    decodeRows(in, spec, map, row, end, strips.back().data(), step, path);
  }
  auto image = std::make_shared<PixelBuffer>(bounds, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  int row = 0;
  for (std::vector<unsigned char>& strip : strips) {
    const int rows = static_cast<int>(strip.size() / rowBytes);
    for (int r = 0; r < rows; ++r, ++row)
      std::memcpy(image->data() + rowBytes * static_cast<size_t>(h - 1 - row), strip.data() + rowBytes * r, rowBytes);
    std::vector<unsigned char>().swap(strip);
  }
  return image;
}

// ---- writing -------------------------------------------------------------------

// Formats that hold only grey.
int channelsFor(const OIIO::ImageOutput& out, const std::string& ext) {
  if (ext == "pgm" || ext == "pbm") return 1;
  return out.supports("alpha") ? 4 : 3;
}

OIIO::TypeDesc typeFor(const std::string& ext) {
  if (ext == "png" || ext == "jpg" || ext == "jpeg") return OIIO::TypeDesc::UINT8;
  if (ext == "tif" || ext == "tiff") return OIIO::TypeDesc::UINT16;
  return OIIO::TypeDesc::FLOAT;
}

bool holdsWindows(const OIIO::ImageOutput& out, const OfxRectI& data, const OfxRectI& display, int mirror) {
  if (!out.supports("displaywindow") || !out.supports("origin")) return false;
  const bool negative = data.x1 < 0 || mirror - data.y2 < 0 || display.x1 < 0 || display.y1 < 0;
  return !negative || out.supports("negativeorigin");
}

// Rows [row0, row1) of `area` (counted from its top) into `out`, top row
// first, `channels` floats a pixel; what lies outside the image is
// transparent black.
void fileRows(const PixelBuffer& image, const OfxRectI& area, int channels, int row0, int row1, float* out) {
  const int w = area.x2 - area.x1;
  const size_t n = static_cast<size_t>(channels);
  const size_t rowFloats = static_cast<size_t>(w) * n;
  std::fill(out, out + rowFloats * static_cast<size_t>(row1 - row0), 0.0f);
  const OfxRectI b = image.bounds();
  const int x1 = std::max(area.x1, b.x1);
  const int x2 = std::min(area.x2, b.x2);
  if (x1 >= x2) return;
  const bool floatRgba = image.depth() == kOfxBitDepthFloat && image.channels() == 4;
  for (int row = row0; row < row1; ++row) {
    const int y = area.y2 - 1 - row;
    if (y < b.y1 || y >= b.y2) continue;
    float* p = out + rowFloats * static_cast<size_t>(row - row0) + static_cast<size_t>(x1 - area.x1) * n;
    if (floatRgba && channels == 4) {
      std::memcpy(p, image.pixel(x1, y), static_cast<size_t>(x2 - x1) * kRgbaFloat);
      continue;
    }
    for (int x = x1; x < x2; ++x, p += n) {
      float rgba[4];
      if (floatRgba) {
        std::memcpy(rgba, image.pixel(x, y), sizeof rgba);
      } else {
        for (int c = 0; c < 3; ++c) rgba[c] = image.channel(x, y, image.channels() >= 3 ? c : 0);
        rgba[3] = image.channels() == 4 ? image.channel(x, y, 3) : 1.0f;
      }
      if (channels == 1) {
        p[0] = 0.2126f * rgba[0] + 0.7152f * rgba[1] + 0.0722f * rgba[2];
      } else {
        for (size_t c = 0; c < n; ++c) p[c] = rgba[c];
      }
    }
  }
}

[[noreturn]] void writeFailed(const std::string& path, const std::string& why) {
  throw HostError("cannot write image '" + path + "': " + oneLine(why));
}

// The image's rows go to the writer a few hundred at a time, turned over
// on the way: enough rows for the writer to compress in parallel, without a
// copy of the whole frame.
void encodeInto(OIIO::ImageOutput& out, const std::string& name, const OIIO::ImageSpec& spec,
                const PixelBuffer& image, const OfxRectI& area, const std::string& path) {
  if (!out.open(name, spec)) writeFailed(path, out.geterror());
  const size_t rowBytes = static_cast<size_t>(spec.width) * static_cast<size_t>(spec.nchannels) * sizeof(float);
  const int chunkRows = static_cast<int>(std::clamp<size_t>((size_t{8} << 20) / rowBytes, 32, 256));
  std::shared_ptr<unsigned char> chunk =
      host::allocatePixelMemory(rowBytes * static_cast<size_t>(std::min(chunkRows, spec.height)));
  bool written = true;
  for (int row = 0; written && row < spec.height; row += chunkRows) {
    const int end = std::min(spec.height, row + chunkRows);
    fileRows(image, area, spec.nchannels, row, end, reinterpret_cast<float*>(chunk.get()));
    written = out.write_scanlines(spec.y + row, spec.y + end, 0, OIIO::TypeDesc::FLOAT, chunk.get());
  }
  const bool closed = out.close();
  if (!written || !closed) writeFailed(path, out.geterror());
}

// The file's bytes, made in memory: through the writer's I/O proxy, or for
// the few writers without one through an in-memory file.
std::vector<unsigned char> encode(OIIO::ImageOutput& out, const OIIO::ImageSpec& spec, const PixelBuffer& image,
                                  const OfxRectI& area, const std::string& path) {
  std::vector<unsigned char> bytes;
  if (out.supports("ioproxy")) {
    // Room for the uncompressed pixels up front: the proxy's buffer then
    // never moves while it grows (the pages are only touched as written).
    bytes.reserve(spec.image_bytes() + 65536);
    {
      OIIO::Filesystem::IOVecOutput proxy(bytes);
      if (!out.set_ioproxy(&proxy)) writeFailed(path, out.geterror());
      encodeInto(out, path, spec, image, area, path);
    }
    return bytes;
  }
#ifdef __linux__
  const int fd = ::memfd_create("ostrel-render", MFD_CLOEXEC);
  if (fd < 0) writeFailed(path, "no memory for the encoded file");
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  encodeInto(out, "/proc/self/fd/" + std::to_string(fd), spec, image, area, path);
  const off_t size = ::lseek(fd, 0, SEEK_END);
  if (size < 0) writeFailed(path, "the encoded file cannot be read back");
  bytes.resize(static_cast<size_t>(size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) writeFailed(path, "the encoded file cannot be read back");
    done += static_cast<size_t>(n);
  }
  return bytes;
#else
  writeFailed(path, std::string("the ") + out.format_name() + " writer cannot write into memory");
#endif
}

}  // namespace

FramedImage readFramedImage(const std::string& path, const ReadLimits& limits) {
  auto in = OIIO::ImageInput::open(path);
  if (!in) throw HostError("cannot read image '" + path + "': " + oiioError());
  const OIIO::ImageSpec spec = in->spec();
  const int w = spec.width;
  const int h = spec.height;
  if (w <= 0 || h <= 0 || spec.nchannels <= 0) throw HostError("image '" + path + "' is empty");
  if (static_cast<double>(w) * h > limits.maxPixels)
    throw HostError("image '" + path + "' claims " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than the " + std::to_string(static_cast<long long>(limits.maxPixels)) +
                    " an input may hold");
  // Files without a display window of their own show their data window.
  const bool full = spec.full_width > 0 && spec.full_height > 0;
  const int fullX = full ? spec.full_x : spec.x;
  const int fullY = full ? spec.full_y : spec.y;
  const int fullW = full ? spec.full_width : w;
  const int fullH = full ? spec.full_height : h;
  const long long corners[] = {spec.x, spec.y, static_cast<long long>(spec.x) + w, static_cast<long long>(spec.y) + h,
                               fullX,  fullY,  static_cast<long long>(fullX) + fullW,
                               static_cast<long long>(fullY) + fullH, 2LL * fullY + fullH};
  for (long long c : corners)
    if (!fits(c) || !fits(2LL * fullY + fullH - c))
      throw HostError("image '" + path + "' has windows beyond the " + std::to_string(kMaxCoordinate) +
                      " pixels from the origin this host handles");

  FramedImage image;
  image.display = fromFileRect(fullX, fullY, fullW, fullH, fullY, fullH);
  const OfxRectI bounds = fromFileRect(spec.x, spec.y, w, h, fullY, fullH);
  try {
    image.pixels = decode(*in, spec, bounds, limits, path);
  } catch (const std::bad_alloc&) {
    throw HostError("image '" + path + "': not enough memory for its " + std::to_string(w) + " x " +
                    std::to_string(h) + " pixels");
  }
  in->close();
  return image;
}

std::shared_ptr<PixelBuffer> readImage(const std::string& path) { return readFramedImage(path).pixels; }

void writeImage(const std::string& path, const PixelBuffer& image) { writeImage(path, image, image.bounds()); }

void writeImage(const std::string& path, const PixelBuffer& image, const OfxRectI& display) {
  auto out = OIIO::ImageOutput::create(path);
  if (!out) writeFailed(path, oiioError());
  const std::string ext = lowerExtension(path);
  const int channels = channelsFor(*out, ext);
  // File rows of OpenFX row y: mirror - 1 - y (see ImageFiles.h).
  const int mirror = display.y1 + display.y2;
  const OfxRectI data = image.bounds();
  const bool windows = holdsWindows(*out, data, display, mirror);
  const OfxRectI area = windows ? data : display;
  const int w = area.x2 - area.x1;
  const int h = area.y2 - area.y1;
  if (w <= 0 || h <= 0) throw HostError("nothing to write to '" + path + "': the image is empty");

  OIIO::ImageSpec spec(w, h, channels, typeFor(ext));
  if (windows) {
    spec.x = data.x1;
    spec.y = mirror - data.y2;
    spec.full_x = display.x1;
    spec.full_y = display.y1;
    spec.full_width = display.x2 - display.x1;
    spec.full_height = display.y2 - display.y1;
  }
  if (channels == 4) spec.alpha_channel = 3;
  // An empty date keeps the writers from stamping the current time.
  spec.attribute("DateTime", "");
  // Lossless; on float footage with grain smaller than zip and several
  // times faster to write.
  if (ext == "exr") spec.attribute("compression", "piz");

  const std::vector<unsigned char> bytes = encode(*out, spec, image, area, path);
  writeFileAtomically(path, bytes.data(), bytes.size());
}

}  // namespace cli
}  // namespace ostrel
