// Image files through OpenImageIO. Files store the top row first, OpenFX
// the bottom row first: reading and writing turn the rows over.
#pragma once

#include <memory>
#include <string>

#include "ostrel/host/Image.h"

namespace ostrel {
namespace cli {

// Any format OpenImageIO reads, as float RGBA with bounds (0, 0, w, h):
// grey fills red, green and blue; a missing alpha is 1. Throws HostError
// naming the file.
std::shared_ptr<host::PixelBuffer> readImage(const std::string& path);

// Writes by the file's extension: float EXR (values above 1 kept), 16-bit
// TIFF, 8-bit PNG, 8-bit RGB JPEG, other formats as OpenImageIO converts.
// The file is written whole to a temporary name in the same folder, then
// renamed. Throws HostError naming the file.
void writeImage(const std::string& path, const host::PixelBuffer& image);

}  // namespace cli
}  // namespace ostrel
