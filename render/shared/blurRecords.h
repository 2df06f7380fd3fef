// The two small records the GPU passes receive by value beside CRTParams:
// the size of one pyramid level with its glow tap spacing, and the sizes of
// the six camera mip levels. Plain ints and floats, no padding; the layout
// is asserted in render/BlurRecords.h.
#pragma once

namespace ostrel {

// One pyramid level: its size in pixels and the glow blur's tap spacing in
// that level's pixels (0 where a pass ignores it).
struct BlurParams {
    int width;
    int height;
    float step;
};

// Sizes of the camera mip levels L0 (the full frame) to L5.
struct MipSizes {
    int w0, h0;
    int w1, h1;
    int w2, h2;
    int w3, h3;
    int w4, h4;
    int w5, h5;
};

}  // namespace ostrel
