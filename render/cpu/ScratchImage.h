// An intermediate image of one render call: packed RGBA floats, zero-filled
// when made, freed when it goes out of scope (also while an exception unwinds
// the call).
//
// Large images take fresh pages straight from the system, which come zeroed,
// instead of a heap block cleared by a pass of its own. Not huge pages: they
// fault less, but where the system hands freed huge pages back to a
// hypervisor every frame pays for them afresh, at 4K more than for all its
// passes.
#pragma once

#include <cstddef>

namespace ostrel {

class ScratchImage {
public:
    ScratchImage() = default;
    // width and height > 0; throws std::bad_alloc when memory runs out.
    ScratchImage(int width, int height);
    ~ScratchImage();

    ScratchImage(ScratchImage&& other) noexcept { swap(other); }
    ScratchImage& operator=(ScratchImage&& other) noexcept {
        ScratchImage gone(static_cast<ScratchImage&&>(*this));
        swap(other);
        return *this;
    }
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    float* data() { return px_; }
    const float* data() const { return px_; }

private:
    void swap(ScratchImage& other) noexcept;

    int width_ = 0;
    int height_ = 0;
    float* px_ = nullptr;
    std::size_t mappedBytes_ = 0;  // the size of px_ when it is mapped pages, else 0
};

}  // namespace ostrel
