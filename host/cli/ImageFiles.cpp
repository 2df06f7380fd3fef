#include "ImageFiles.h"

#include <unistd.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "ostrel/host/Host.h"

namespace ostrel {
namespace cli {

using host::HostError;
using host::PixelBuffer;

namespace {

std::string lowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string oiioError() {
  std::string e = OIIO::geterror();
  return e.empty() ? std::string("unknown error") : e;
}

}  // namespace

std::shared_ptr<PixelBuffer> readImage(const std::string& path) {
  auto in = OIIO::ImageInput::open(path);
  if (!in) throw HostError("cannot read image '" + path + "': " + oiioError());
  const OIIO::ImageSpec& spec = in->spec();
  const int w = spec.width;
  const int h = spec.height;
  const int n = spec.nchannels;
  if (w <= 0 || h <= 0 || n <= 0) throw HostError("image '" + path + "' is empty");
  if (static_cast<double>(w) * h > 268435456.0) throw HostError("image '" + path + "' is too large");
  std::vector<float> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(n));
  if (!in->read_image(0, 0, 0, n, OIIO::TypeDesc::FLOAT, pixels.data()))
    throw HostError("cannot read image '" + path + "': " + in->geterror());
  in->close();

  const int alpha = spec.alpha_channel >= 0 && spec.alpha_channel < n ? spec.alpha_channel : (n == 2 ? 1 : (n >= 4 ? 3 : -1));
  auto image = std::make_shared<PixelBuffer>(OfxRectI{0, 0, w, h}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (int row = 0; row < h; ++row) {
    const int y = h - 1 - row;
    for (int x = 0; x < w; ++x) {
      const float* p = pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)) * static_cast<size_t>(n);
      const bool grey = n < 3;
      image->setChannel(x, y, 0, p[0]);
      image->setChannel(x, y, 1, grey ? p[0] : p[1]);
      image->setChannel(x, y, 2, grey ? p[0] : p[2]);
      image->setChannel(x, y, 3, alpha >= 0 ? p[alpha] : 1.0f);
    }
  }
  return image;
}

void writeImage(const std::string& path, const PixelBuffer& image) {
  const std::string ext = lowerExtension(path);
  const int w = image.width();
  const int h = image.height();
  if (w <= 0 || h <= 0) throw HostError("nothing to write to '" + path + "': the image is empty");
  OIIO::TypeDesc type = OIIO::TypeDesc::FLOAT;
  int channels = 4;
  if (ext == "png") type = OIIO::TypeDesc::UINT8;
  if (ext == "jpg" || ext == "jpeg") {
    type = OIIO::TypeDesc::UINT8;
    channels = 3;
  }
  if (ext == "tif" || ext == "tiff") type = OIIO::TypeDesc::UINT16;

  std::vector<float> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
  const OfxRectI b = image.bounds();
  for (int row = 0; row < h; ++row) {
    const int y = b.y2 - 1 - row;
    for (int x = 0; x < w; ++x) {
      float* p = pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)) * static_cast<size_t>(channels);
      const float rgba[4] = {image.channel(b.x1 + x, y, 0), image.channel(b.x1 + x, y, 1), image.channel(b.x1 + x, y, 2),
                             image.channels() == 4 ? image.channel(b.x1 + x, y, 3) : 1.0f};
      for (int c = 0; c < channels; ++c) p[c] = rgba[c];
    }
  }

  // A temporary name that keeps the extension, so the format stays known.
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string tmp = dir + "." + base + ".tmp" + std::to_string(::getpid()) + (ext.empty() ? "" : "." + ext);

  auto out = OIIO::ImageOutput::create(path);
  if (!out) throw HostError("cannot write image '" + path + "': " + oiioError());
  OIIO::ImageSpec spec(w, h, channels, type);
  if (channels == 4) spec.alpha_channel = 3;
  if (!out->open(tmp, spec)) throw HostError("cannot write image '" + path + "': " + out->geterror());
  const bool written = out->write_image(OIIO::TypeDesc::FLOAT, pixels.data());
  const bool closed = out->close();
  if (!written || !closed) {
    const std::string why = out->geterror();
    std::remove(tmp.c_str());
    throw HostError("cannot write image '" + path + "': " + why);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw HostError("cannot write image '" + path + "': renaming the finished file failed");
  }
}

}  // namespace cli
}  // namespace ostrel
