// Image files through OpenImageIO. Files store the top row first, OpenFX
// the bottom row first: reading and writing turn the rows over.
//
// Windows: a file's display window frames the picture and its data window
// holds the pixels (larger for overscan, smaller or offset for a crop). As
// an OpenFX host sees them, the display window is the project's size and
// offset and the data window the Source clip's region of definition and
// image bounds. Files count rows downwards, OpenFX upwards: both windows are
// mirrored about the display window's middle, so the display window keeps
// its place and a data window at the top of the picture ends at its top.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ostrel/host/Image.h"

namespace ostrel {
namespace cli {

// Pixels with the window that frames them, both in OpenFX pixel coordinates.
struct FramedImage {
  std::shared_ptr<host::PixelBuffer> pixels;  // its bounds are the data window
  OfxRectI display{0, 0, 0, 0};
};

// What one input may cost before its data shows it is real.
struct ReadLimits {
  // Files claiming more pixels are refused: 2^28, 16384 x 16384.
  double maxPixels = 268435456.0;
  // The most the reader allocates beyond the rows decoded so far. Larger
  // images are decoded in strips of this size and put together once every
  // row has arrived, so a header that claims more than the file holds
  // costs no more than this.
  size_t bytesAhead = size_t{64} << 20;
};

// Any format OpenImageIO reads, as float RGBA: grey fills red, green and
// blue; a missing alpha is 1. Throws HostError naming the file.
FramedImage readFramedImage(const std::string& path, const ReadLimits& limits = ReadLimits{});
// The pixels alone (bounds (0, 0, w, h) for files without windows).
std::shared_ptr<host::PixelBuffer> readImage(const std::string& path);

// Writes by the file's extension: float EXR (values above 1 kept), 16-bit
// TIFF, 8-bit PNG, 8-bit RGB JPEG, other formats as OpenImageIO converts;
// with the channels the format takes (RGBA, RGB where it has no alpha, the
// Rec. 709 luma for PGM and PBM). Formats with windows (EXR, DPX) keep the
// image's bounds as the data window inside `display`; the others hold the
// display window, cropped or padded with transparent black. No time stamp
// is written, so the same image gives the same bytes.
//
// The file is encoded in memory and written whole (see AtomicWrite.h): it
// is never left half written, and an existing file stays as it was when
// writing fails. Throws HostError naming the file.
void writeImage(const std::string& path, const host::PixelBuffer& image, const OfxRectI& display);
// Display window = the image's bounds.
void writeImage(const std::string& path, const host::PixelBuffer& image);

}  // namespace cli
}  // namespace ostrel
