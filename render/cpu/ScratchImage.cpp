#include "ScratchImage.h"

#include <cstring>
#include <new>
#include <utility>

// Under AddressSanitizer every image is a heap block, so that a read or write
// past its end is caught rather than landing in unused mapped pages.
#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_SCRATCH_PAGES 0
#elif defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define OSTREL_SCRATCH_PAGES 1
#else
#define OSTREL_SCRATCH_PAGES 0
#endif

namespace ostrel {

namespace {

#if OSTREL_SCRATCH_PAGES
// Below this a heap block, cleared, is as cheap as mapping pages.
constexpr std::size_t kMapFrom = std::size_t(1) << 20;

// Zeroed pages holding bytes.
float* mapZeroedPages(std::size_t bytes) {
    void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    return static_cast<float*>(m);
}
#endif

}  // namespace

ScratchImage::ScratchImage(int width, int height) : width_(width), height_(height) {
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    const std::size_t bytes = count * sizeof(float);
#if OSTREL_SCRATCH_PAGES
    if (bytes >= kMapFrom) {
        px_ = mapZeroedPages(bytes);
        mappedBytes_ = bytes;
        return;
    }
#endif
    px_ = static_cast<float*>(::operator new(bytes));
    std::memset(px_, 0, bytes);
}

ScratchImage::~ScratchImage() {
#if OSTREL_SCRATCH_PAGES
    if (mappedBytes_ != 0) {
        munmap(px_, mappedBytes_);
        return;
    }
#endif
    ::operator delete(px_);
}

void ScratchImage::swap(ScratchImage& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(px_, other.px_);
    std::swap(mappedBytes_, other.mappedBytes_);
}

}  // namespace ostrel
