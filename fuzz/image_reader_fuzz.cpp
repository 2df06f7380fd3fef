// libFuzzer target: any bytes as an image file that ostrel-render reads
// (the first byte picks PNG, EXR or TIFF). Reading must fail with a
// HostError or give a frame whose bounds and display window are sane; the
// small limits make the strip reader and the size refusal run on small
// inputs too.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ImageFiles.h"
#include "ostrel/host/Host.h"

namespace {

std::string scratchFile(const char* ext) {
  static const std::string folder = [] {
    char name[] = "/tmp/ostrel-image-fuzz-XXXXXX";
    return std::string(::mkdtemp(name));
  }();
  return folder + "/input." + ext;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // JPEG is left out: OpenImageIO 2.4's IPTC decoder reads past its buffer
  // on a damaged APP13 segment, a fault of the library that would end every
  // run here.
  static const char* const kExtensions[] = {"png", "exr", "tif"};
  const std::string path = scratchFile(kExtensions[data[0] % 3]);
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  ostrel::cli::ReadLimits limits;
  limits.maxPixels = 1 << 20;
  limits.bytesAhead = 4096;
  try {
    const ostrel::cli::FramedImage image = ostrel::cli::readFramedImage(path, limits);
    const OfxRectI b = image.pixels->bounds();
    const OfxRectI d = image.display;
    if (b.x2 <= b.x1 || b.y2 <= b.y1 || d.x2 < d.x1 || d.y2 < d.y1) std::abort();
    if (static_cast<double>(b.x2 - b.x1) * (b.y2 - b.y1) > limits.maxPixels) std::abort();
  } catch (const ostrel::host::HostError&) {
  }
  return 0;
}
