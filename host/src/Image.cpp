/*
 * Stores pixel frames and gives plug-ins opaque handles to them. A PixelBuffer owns one cleared
 * block of memory for a rectangle in a given depth and component layout, and converts between
 * stored values and floats one channel at a time. An Image ties such a buffer to the effect that
 * owns it and registers under the address of its property set, which is how fromHandle turns a
 * handle back into an object. That registry is shared by the whole process and guarded by one
 * mutex.
 */
#include "ostrel/host/Image.h"

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace ostrel {
namespace host {

namespace {

std::mutex s_ImageRegistryMutex;
// A function-local static is built on first use, so the map exists whenever an Image registers.
// Callers hold s_ImageRegistryMutex.
std::map<const PropertySet*, Image*>& imageRegistry() {
  static std::map<const PropertySet*, Image*> s_Images;
  return s_Images;
}

}  // namespace

// Small blocks from the aligned allocator, cleared. Frames take thousands of
// pages and are mostly written whole, so they come as fresh mappings that
// are zero already (page-aligned), sparing a pass over them.
std::shared_ptr<unsigned char> allocatePixelMemory(size_t bytes) {
  constexpr size_t kMappedFrom = size_t{1} << 20;
  // Rounds up to a multiple of 16, so 20 becomes 32. Zero bytes still gets a 16-byte block, so an
  // empty buffer has a non-null pointer.
  const size_t rounded = bytes > 0 ? (bytes + 15u) / 16u * 16u : 16u;
  if (rounded < kMappedFrom) {
    void* p = ::operator new[](rounded, std::align_val_t(16));
    std::memset(p, 0, rounded);
    return std::shared_ptr<unsigned char>(static_cast<unsigned char*>(p), [](unsigned char* q) {
      ::operator delete[](q, std::align_val_t(16));
    });
  }
  void* p = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return std::shared_ptr<unsigned char>(static_cast<unsigned char*>(p),
                                        [rounded](unsigned char* q) { ::munmap(q, rounded); });
}

int bytesPerChannel(const std::string& depth) {
  if (depth == kOfxBitDepthFloat) return 4;
  if (depth == kOfxBitDepthShort || depth == kOfxBitDepthHalf) return 2;
  if (depth == kOfxBitDepthByte) return 1;
  return 0;
}

int channelCount(const std::string& components) {
  if (components == kOfxImageComponentRGBA) return 4;
  if (components == kOfxImageComponentRGB) return 3;
  if (components == kOfxImageComponentAlpha) return 1;
  return 0;
}

// Members initialise in declaration order, so depth_ and components_ must be declared ahead of the
// counts derived from them. Inverted bounds collapse to an empty rectangle.
PixelBuffer::PixelBuffer(OfxRectI bounds, std::string depth, std::string components)
    : bounds_(bounds),
      depth_(std::move(depth)),
      components_(std::move(components)),
      bytesPerChannel_(bytesPerChannel(depth_)),
      channels_(channelCount(components_)) {
  if (bounds_.x2 < bounds_.x1) bounds_.x2 = bounds_.x1;
  if (bounds_.y2 < bounds_.y1) bounds_.y2 = bounds_.y1;
  bytes_ = allocatePixelMemory(rowBytes() * static_cast<size_t>(height()));
}

unsigned char* PixelBuffer::pixel(int x, int y) {
  return const_cast<unsigned char*>(static_cast<const PixelBuffer*>(this)->pixel(x, y));
}

const unsigned char* PixelBuffer::pixel(int x, int y) const {
  // x2 and y2 are exclusive. With x1 = 10 and y1 = 5, pixel (12, 6) lies one row and two pixels
  // into the block.
  if (x < bounds_.x1 || x >= bounds_.x2 || y < bounds_.y1 || y >= bounds_.y2 || !bytes_) return nullptr;
  return bytes_.get() + static_cast<size_t>(y - bounds_.y1) * rowBytes() +
         static_cast<size_t>(x - bounds_.x1) * bytesPerPixel();
}

float PixelBuffer::channel(int x, int y, int c) const {
  const unsigned char* p = pixel(x, y);
  if (p == nullptr || c < 0 || c >= channels()) return 0.0f;
  const size_t i = static_cast<size_t>(c);
  switch (bytesPerChannel_) {
    case 4: {
      float v;
      std::memcpy(&v, p + i * 4u, sizeof v);
      return v;
    }
    case 2: {
      uint16_t v;
      std::memcpy(&v, p + i * 2u, sizeof v);
      return static_cast<float>(v) / 65535.0f;
    }
    case 1: return static_cast<float>(p[i]) / 255.0f;
    default: return 0.0f;
  }
}

void PixelBuffer::setChannel(int x, int y, int c, float v) {
  unsigned char* p = pixel(x, y);
  if (p == nullptr || c < 0 || c >= channels()) return;
  const size_t i = static_cast<size_t>(c);
  // Integer depths clamp to their range; NaN stores 0.
  const float unit = v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
  switch (bytesPerChannel_) {
    case 4: std::memcpy(p + i * 4u, &v, sizeof v); break;
    case 2: {
      // Adding 0.5 makes the cast round to nearest: 0.5 is stored as 32768 here and as 128 at byte
      // depth.
      const uint16_t s = static_cast<uint16_t>(unit * 65535.0f + 0.5f);
      std::memcpy(p + i * 2u, &s, sizeof s);
      break;
    }
    case 1: p[i] = static_cast<unsigned char>(unit * 255.0f + 0.5f); break;
    default: break;
  }
}

Image::Image(Effect* owner, std::shared_ptr<PixelBuffer> pixels)
    : owner_(owner), pixels_(std::move(pixels)) {
  std::lock_guard<std::mutex> lock(s_ImageRegistryMutex);
  imageRegistry()[&props_] = this;
}

Image::~Image() {
  std::lock_guard<std::mutex> lock(s_ImageRegistryMutex);
  imageRegistry().erase(&props_);
}

Image* Image::fromHandle(OfxPropertySetHandle handle) {
  std::lock_guard<std::mutex> lock(s_ImageRegistryMutex);
  // The handle is compared as an address and not dereferenced, so one that is not registered gives
  // nullptr.
  auto it = imageRegistry().find(reinterpret_cast<const PropertySet*>(handle));
  return it == imageRegistry().end() ? nullptr : it->second;
}

}  // namespace host
}  // namespace ostrel
