// The built-in test card used when no input image is given: colour bars, a
// grey ramp and a hue ramp, then a grid with circles, in float RGBA with
// alpha 1. Bounds (0, 0, width, height), bottom row first like every
// OpenFX image.
#pragma once

#include <memory>

#include "ostrel/host/Image.h"

namespace ostrel {
namespace cli {

std::shared_ptr<host::PixelBuffer> makeTestCard(int width = 1920, int height = 1080);

}  // namespace cli
}  // namespace ostrel
