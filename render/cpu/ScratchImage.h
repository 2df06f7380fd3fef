// An intermediate image of one render call: packed RGBA floats, zero-filled
// when made, freed when it goes out of scope (also while an exception unwinds
// the call).
//
// Large images take fresh pages straight from the system, which come zeroed,
// instead of a heap block cleared by a pass of its own; where the system
// offers it they ask for huge pages, so that a frame's first touch of its
// scratch images faults a few hundred times rather than tens of thousands.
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
    void* block_ = nullptr;       // what was allocated, px_ within it
    std::size_t blockBytes_ = 0;  // its size when it is mapped pages, else 0
};

}  // namespace ostrel
