// An image the host hands to a plug-in: pixels in host memory (bottom row
// first) and the image's property set, whose handle is the image handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ofxImageEffect.h"
#include "ostrel/host/PropertySet.h"

namespace ostrel {
namespace host {

class Effect;

// Bytes per channel of an OpenFX depth name (0 when unknown).
int bytesPerChannel(const std::string& depth);
// Channels of an OpenFX components name (0 when unknown).
int channelCount(const std::string& components);

// Zeroed, 16-byte aligned memory for pixels (image rows handed to plug-ins
// may be read with aligned vector loads). Throws std::bad_alloc.
std::shared_ptr<unsigned char> allocatePixelMemory(size_t bytes);

// Pixel storage without properties: what files are read into and the host
// keeps per clip frame. Rows are packed, bottom row first.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  PixelBuffer(OfxRectI bounds, std::string depth, std::string components);

  OfxRectI bounds() const { return bounds_; }
  int width() const { return bounds_.x2 - bounds_.x1; }
  int height() const { return bounds_.y2 - bounds_.y1; }
  const std::string& depth() const { return depth_; }
  const std::string& components() const { return components_; }
  int channels() const { return channels_; }
  size_t bytesPerPixel() const { return static_cast<size_t>(bytesPerChannel_) * static_cast<size_t>(channels_); }
  size_t rowBytes() const { return bytesPerPixel() * static_cast<size_t>(width()); }
  bool empty() const { return width() <= 0 || height() <= 0; }

  unsigned char* data() { return bytes_.get(); }
  const unsigned char* data() const { return bytes_.get(); }
  // Address of pixel (x, y) in bounds coordinates; null outside.
  unsigned char* pixel(int x, int y);
  const unsigned char* pixel(int x, int y) const;

  // Channel c of pixel (x, y) as a float (bytes and shorts scaled to 0..1);
  // 0 outside the bounds.
  float channel(int x, int y, int c) const;
  void setChannel(int x, int y, int c, float v);

 private:
  OfxRectI bounds_{0, 0, 0, 0};
  std::string depth_;
  std::string components_;
  // Kept as numbers: per-pixel access must not compare depth names.
  int bytesPerChannel_ = 0;
  int channels_ = 0;
  std::shared_ptr<unsigned char> bytes_;
};

class Image {
 public:
  // The pixels are shared: the image views `pixels` for its lifetime.
  Image(Effect* owner, std::shared_ptr<PixelBuffer> pixels);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  Effect* owner() const { return owner_; }
  PropertySet& props() { return props_; }
  PixelBuffer& pixels() { return *pixels_; }

  OfxPropertySetHandle handle() { return props_.handle(); }
  // The live image behind an image handle, or null.
  static Image* fromHandle(OfxPropertySetHandle handle);

 private:
  Effect* owner_;
  std::shared_ptr<PixelBuffer> pixels_;
  PropertySet props_;
};

}  // namespace host
}  // namespace ostrel
