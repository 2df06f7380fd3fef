// Devices and their buffers.
#include <Metal/Metal.hpp>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Fail.h"
#include "Objects.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

constexpr char kSystemDeviceName[] = "Ostrel CPU stand-in";
// Large enough for any frame the renderer accepts (2^29 pixels of 16 bytes).
constexpr NS::UInteger kMaxBufferLength = NS::UInteger(1) << 34;
// Quiet NaN, the bits a 32-bit float nobody wrote holds here.
constexpr unsigned char kQuietNaN[4] = {0x00, 0x00, 0xc0, 0x7f};

// The buffers alive now, by address, each with the serial it was made with,
// so that a dispatch can tell a released buffer from a new one at the same
// address.
struct BufferRegistry {
    std::mutex mutex;
    std::unordered_map<const BufferImpl*, std::uint64_t> live;
    std::uint64_t nextSerial = 1;
};

BufferRegistry& buffers() {
    static BufferRegistry* r = new BufferRegistry;
    return *r;
}

// Storage of released buffers, kept by length for the next buffer of that
// length: a renderer makes the same buffers every frame, and fresh memory of
// that size costs a page fault per page. Under AddressSanitizer every buffer
// gets a block of its own, so that a stale pointer into storage is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStorageCacheBytes = 0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kStorageCacheBytes = 0;
#else
constexpr std::size_t kStorageCacheBytes = std::size_t(1) << 30;
#endif
#else
constexpr std::size_t kStorageCacheBytes = std::size_t(1) << 30;
#endif

struct StorageCache {
    std::mutex mutex;
    std::unordered_multimap<NS::UInteger, unsigned char*> blocks;
    std::size_t bytes = 0;
};

StorageCache& storageCache() {
    static StorageCache* c = new StorageCache;
    return *c;
}

unsigned char* takeCached(NS::UInteger length) {
    StorageCache& c = storageCache();
    std::lock_guard<std::mutex> lock(c.mutex);
    const auto found = c.blocks.find(length);
    if (found == c.blocks.end()) return nullptr;
    unsigned char* block = found->second;
    c.blocks.erase(found);
    c.bytes -= length;
    return block;
}

void giveBack(unsigned char* block, NS::UInteger length) {
    {
        StorageCache& c = storageCache();
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.bytes + length <= kStorageCacheBytes) {
            c.blocks.emplace(length, block);
            c.bytes += length;
            return;
        }
    }
    std::free(block);
}

void fillNaN(unsigned char* storage, NS::UInteger length) {
    // The pattern, then copies of what is filled so far, doubling each time.
    NS::UInteger filled = length < 4 ? length : 4;
    std::memcpy(storage, kQuietNaN, filled);
    while (filled < length) {
        const NS::UInteger n = filled < length - filled ? filled : length - filled;
        std::memcpy(storage + filled, storage, n);
        filled += n;
    }
}

unsigned char* allocate(NS::UInteger length, StorageMode mode) {
    unsigned char* storage = takeCached(length);
    if (!storage) storage = static_cast<unsigned char*>(std::malloc(length));
    if (!storage) return nullptr;
    if (mode == StorageModeShared)
        std::memset(storage, 0, length);
    else
        fillNaN(storage, length);
    return storage;
}

StorageMode storageModeOf(ResourceOptions options) {
    switch (options & 0xf0u) {
    case ResourceStorageModeShared:
        return StorageModeShared;
    case ResourceStorageModePrivate:
        return StorageModePrivate;
    default:
        fail("buffer storage mode %lu is not modelled (shared and private are)",
             static_cast<unsigned long>(options & 0xf0u));
    }
}

}  // namespace

DeviceImpl::DeviceImpl(const std::string& name) : name_(newString(name)) {}
DeviceImpl::~DeviceImpl() { name_->release(); }

DeviceImpl* impl(const MTL::Device* d) { return static_cast<DeviceImpl*>(const_cast<MTL::Device*>(d)); }
BufferImpl* impl(const MTL::Buffer* b) { return static_cast<BufferImpl*>(const_cast<MTL::Buffer*>(b)); }

BufferImpl::BufferImpl(DeviceImpl* device, unsigned char* storage, NS::UInteger length,
                       StorageMode mode)
    : device_(device), storage_(storage), length_(length), mode_(mode) {
    BufferRegistry& r = buffers();
    std::lock_guard<std::mutex> lock(r.mutex);
    serial_ = r.nextSerial++;
    r.live[this] = serial_;
}

BufferImpl::~BufferImpl() {
    {
        BufferRegistry& r = buffers();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.live.erase(this);
    }
    giveBack(storage_, length_);
}

bool bufferAlive(const BufferImpl* buffer, std::uint64_t serial) {
    BufferRegistry& r = buffers();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto found = r.live.find(buffer);
    return found != r.live.end() && found->second == serial;
}

}  // namespace detail

MTL::Device* newDevice(const char* name) { return new detail::DeviceImpl(name ? name : ""); }

void setThreadExecutionWidth(MTL::Device* device, NS::UInteger width) {
    if (width == 0 || width > kMaxThreadsPerThreadgroup)
        detail::fail("a thread execution width of %lu is outside 1 to %lu",
                     static_cast<unsigned long>(width),
                     static_cast<unsigned long>(kMaxThreadsPerThreadgroup));
    detail::impl(device)->setThreadExecutionWidth(width);
}

}  // namespace StandIn

using StandIn::detail::impl;

Device* CreateSystemDefaultDevice() {
    // Like Metal's, one device for the life of the process.
    static Device* const s_System = new StandIn::detail::DeviceImpl(StandIn::detail::kSystemDeviceName);
    return s_System->retain();
}

NS::String* Device::name() const { return impl(this)->name(); }

NS::UInteger Device::maxBufferLength() const { return StandIn::detail::kMaxBufferLength; }

Buffer* Device::newBuffer(NS::UInteger length, ResourceOptions options) {
    using namespace StandIn::detail;
    const StorageMode mode = storageModeOf(options);
    count(Event::BufferCreated);
    if (nextBufferFails() || length == 0 || length > kMaxBufferLength) return nullptr;
    unsigned char* storage = allocate(length, mode);
    if (!storage) return nullptr;
    return new BufferImpl(impl(this), storage, length, mode);
}

Device* Resource::device() const {
    return StandIn::detail::impl(static_cast<const Buffer*>(this))->device();
}

StorageMode Resource::storageMode() const {
    return StandIn::detail::impl(static_cast<const Buffer*>(this))->mode();
}

NS::UInteger Buffer::length() const { return impl(this)->length(); }

void* Buffer::contents() {
    StandIn::detail::BufferImpl* b = impl(this);
    return b->mode() == StorageModeShared ? b->storage() : nullptr;
}

}  // namespace MTL
