// The host's side of Metal rendering: one device and command queue per host
// (on this platform the Metal-shaped stand-in), and the shared buffers that
// hold a render's images while the effect renders on the GPU.
#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace MTL {
class Buffer;
class CommandQueue;
class Device;
}  // namespace MTL

namespace ostrel {
namespace host {

class PixelBuffer;

class MetalQueue {
 public:
  // `threads` spreads each dispatch over that many CPU threads (0: the
  // stand-in's default).
  explicit MetalQueue(unsigned threads);
  ~MetalQueue();
  MetalQueue(const MetalQueue&) = delete;
  MetalQueue& operator=(const MetalQueue&) = delete;

  MTL::CommandQueue* queue() const { return queue_; }
  MTL::Device* device() const { return device_; }
  // Returns once every command buffer committed to the queue so far has
  // completed and let go of what its handlers held.
  void waitUntilIdle();

 private:
  MTL::Device* device_ = nullptr;
  MTL::CommandQueue* queue_ = nullptr;
};

// The images of one render as shared-storage buffers: a pixel buffer's bytes
// are copied in when it is first handed out, and finish() copies the output
// back once the GPU is done. Every buffer lives until this object goes.
class MetalImages {
 public:
  explicit MetalImages(MetalQueue& queue);
  ~MetalImages();
  MetalImages(const MetalImages&) = delete;
  MetalImages& operator=(const MetalImages&) = delete;

  // The MTL::Buffer holding `pixels`, as an image's data pointer; null for an
  // image without pixels. Throws std::bad_alloc when the device refuses.
  void* bufferFor(const std::shared_ptr<PixelBuffer>& pixels);
  // Waits for the queue, then copies the output's buffer, if it was handed
  // out, into it.
  void finish(PixelBuffer& output);

 private:
  MetalQueue& queue_;
  std::mutex mutex_;
  std::map<const PixelBuffer*, std::pair<std::shared_ptr<PixelBuffer>, MTL::Buffer*>> buffers_;
};

}  // namespace host
}  // namespace ostrel
