/*
 * Runs Metal work for a host and moves pixels between its PixelBuffers and Metal buffers.
 * MetalQueue owns the device and the command queue; MetalImages copies pixels into a
 * shared-storage buffer on first request and hands back that same buffer afterwards. Once
 * rendering has been submitted, finish() waits for the queue and copies the result back to the
 * host's pixels.
 */
#include "ostrel/host/MetalRender.h"

#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
#include <MetalStandIn/StandIn.hpp>
#include <cstring>
#include <new>

#include "ostrel/host/Host.h"
#include "ostrel/host/Image.h"

namespace ostrel {
namespace host {

namespace {

size_t bytesOf(const PixelBuffer& p) { return p.rowBytes() * static_cast<size_t>(p.height()); }

}  // namespace

MetalQueue::MetalQueue(unsigned threads) {
  device_ = MTL::CreateSystemDefaultDevice();
  if (device_ == nullptr) throw HostError("no Metal device");
  queue_ = device_->newCommandQueue();
  if (queue_ == nullptr) {
    device_->release();
    throw HostError("the Metal device made no command queue");
  }
  // Zero leaves the thread pool's size as it is.
  if (threads != 0) MTL::StandIn::setThreadPoolSize(threads);
}

MetalQueue::~MetalQueue() {
  // Queued work may still use the queue and device, so it has to end before they are released.
  waitUntilIdle();
  queue_->release();
  device_->release();
}

void MetalQueue::waitUntilIdle() { MTL::StandIn::waitUntilIdle(queue_); }

MetalImages::MetalImages(MetalQueue& queue) : queue_(queue) {}

MetalImages::~MetalImages() {
  for (auto& entry : buffers_) entry.second.second->release();
}

void* MetalImages::bufferFor(const std::shared_ptr<PixelBuffer>& pixels) {
  const size_t bytes = bytesOf(*pixels);
  if (bytes == 0) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = buffers_.find(pixels.get());
  if (found != buffers_.end()) return found->second.second;
  MTL::Buffer* buffer = queue_.device()->newBuffer(bytes, MTL::ResourceStorageModeShared);
  if (buffer == nullptr) throw std::bad_alloc();
  std::memcpy(buffer->contents(), pixels->data(), bytes);
  try {
    // The entry holds the shared_ptr as well as the buffer: while it exists the pixels stay alive,
    // so their address, which is the key, can't pass to another image.
    buffers_.emplace(pixels.get(), std::make_pair(pixels, buffer));
  } catch (...) {
    buffer->release();
    throw;
  }
  return buffer;
}

void MetalImages::finish(PixelBuffer& output) {
  // Without this wait the copy could read a half-rendered buffer. An output that never went
  // through bufferFor() is left untouched.
  queue_.waitUntilIdle();
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = buffers_.find(&output);
  if (found != buffers_.end()) std::memcpy(output.data(), found->second.second->contents(), bytesOf(output));
}

}  // namespace host
}  // namespace ostrel
