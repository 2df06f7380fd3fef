// An intermediate image of one render call: packed RGBA floats, zero-filled
// when made, freed when it goes out of scope (also while an exception unwinds
// the call).
#pragma once

#include <cstddef>
#include <vector>

namespace ostrel {

class ScratchImage {
public:
    ScratchImage() = default;
    // width and height > 0; throws std::bad_alloc when memory runs out.
    ScratchImage(int width, int height)
        : width_(width), height_(height), px_(std::size_t(width) * std::size_t(height) * 4) {}

    ScratchImage(ScratchImage&&) noexcept = default;
    ScratchImage& operator=(ScratchImage&&) noexcept = default;
    ScratchImage(const ScratchImage&) = delete;
    ScratchImage& operator=(const ScratchImage&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    float* data() { return px_.data(); }
    const float* data() const { return px_.data(); }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<float> px_;
};

}  // namespace ostrel
