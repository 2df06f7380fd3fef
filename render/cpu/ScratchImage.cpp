#include "ScratchImage.h"

#include <cstdint>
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
// The huge page size of x86-64 and AArch64 Linux.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

// Zeroed pages of at least bytes, the returned px_ aligned to a huge page.
// The mapping is bytes + kHugePage long, so the aligned start always fits.
float* mapZeroedPages(std::size_t bytes, void*& block, std::size_t& blockBytes) {
    const std::size_t length = bytes + kHugePage;
    void* m = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(m) + kHugePage - 1) &
                              ~std::uintptr_t(kHugePage - 1);
#ifdef MADV_HUGEPAGE
    // Only a hint: without transparent huge pages the mapping works as is.
    madvise(reinterpret_cast<void*>(at),
            (bytes + kHugePage - 1) & ~(kHugePage - 1), MADV_HUGEPAGE);
#endif
    block = m;
    blockBytes = length;
    return reinterpret_cast<float*>(at);
}
#endif

}  // namespace

ScratchImage::ScratchImage(int width, int height) : width_(width), height_(height) {
    const std::size_t count = std::size_t(width) * std::size_t(height) * 4;
    const std::size_t bytes = count * sizeof(float);
#if OSTREL_SCRATCH_PAGES
    if (bytes >= kMapFrom) {
        px_ = mapZeroedPages(bytes, block_, blockBytes_);
        return;
    }
#endif
    block_ = ::operator new(bytes);
    px_ = static_cast<float*>(block_);
    std::memset(px_, 0, bytes);
}

ScratchImage::~ScratchImage() {
#if OSTREL_SCRATCH_PAGES
    if (blockBytes_ != 0) {
        munmap(block_, blockBytes_);
        return;
    }
#endif
    ::operator delete(block_);
}

void ScratchImage::swap(ScratchImage& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(px_, other.px_);
    std::swap(block_, other.block_);
    std::swap(blockBytes_, other.blockBytes_);
}

}  // namespace ostrel
