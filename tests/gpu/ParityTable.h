// A table of frames on which every render path must give the CPU
// renderer's image bit for bit: render records made by the render set-up
// (through a host, from the test bundle) for the defaults, the 20 looks and
// variations that pick each branch of the pass graph and the screen maths,
// each on small odd frames with HDR values and varying alpha. Any path
// (the kernels on the Metal stand-in, a SIMD CPU path) runs against it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CRTParams.h"

namespace ostrel::test {

struct ParityFrame {
    std::string name;            // the case and the frame size, e.g. "glow 3 @ 33x17"
    CRTParams record;            // width and height are the frame's
    std::vector<float> source;   // packed RGBA floats, bottom row first
};

// Built once per process (it renders every case once through the host).
const std::vector<ParityFrame>& parityTable();

// The frame sizes every case is rendered at.
struct FrameSize {
    int width;
    int height;
};
const std::vector<FrameSize>& paritySizes();

// A w x h source with values well above 1, a few below 0, and alpha from 0
// to 1, every pixel distinct from its neighbours.
std::vector<float> paritySource(int w, int h);

// Renders record.width x record.height floats of `source` into `out`.
using FrameRenderer = std::function<void(const CRTParams& record, const float* source, float* out)>;

// Every frame of the table rendered by both, compared bit for bit: one line
// per differing frame, naming it and its first differing pixel.
std::vector<std::string> parityFailures(const FrameRenderer& reference, const FrameRenderer& candidate);

// Empty when the two frames are equal bit for bit; else the first differing
// pixel, channel and both values.
std::string firstDifference(const std::vector<float>& expected, const std::vector<float>& actual,
                            int width);

}  // namespace ostrel::test
