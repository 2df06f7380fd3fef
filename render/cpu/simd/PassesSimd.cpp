// The passes of CpuPasses a batch of pixels at a time, compiled once per
// instruction set (see render/CMakeLists.txt). Each visits its output row
// by row, x in steps of a batch; the last batch of a row may reach past the
// row's end: its extra lanes read clamped pixels like every lane and are
// not stored, so a row tail and a 1 x 1 frame take the same code.
#include "simd/Lanes.h"

#include <cstdint>

#include "CpuPaths.h"
#include "shared/camera.h"
#include "shared/glow.h"
#include "shared/mainPass.h"

CRT_MATHS_BEGIN

// Level l of each lane (0..5): every level some lane needs, sampled for all
// lanes and kept where it is the lane's.
inline LaneF3 sampleMipAt(const MipPyramid& mips, LaneI l, LaneF2 uv) {
    const LaneF fl = crtFloatOf(l);
    LaneF3 c(0.0f);
    for (int level = 0; level < 6; ++level) {
        const LaneMask here = fl == float(level);
        if (!crtAny(here)) continue;
        c = crtSelect(here, sampleMip(mips, level, uv), c);
    }
    return c;
}

namespace {

// How a pass stores its output: through the caches (an image read back
// soon, like a glow level), or past them (a full frame).
enum class Store { Cached, Streamed };

// Row y of a w-wide image, batch by batch: batch(x) gives pixels x onwards.
template <class Batch>
inline void storeRow(float* out, int w, int y, Store store, Batch batch) {
    float* row = out + PxIndex(y) * PxIndex(w) * 4;
    // Streamed stores take whole aligned lines, which a row has when it
    // starts on one (a batch is a whole number of lines).
    const bool stream = store == Store::Streamed && (reinterpret_cast<std::uintptr_t>(row) & 63) == 0;
    for (int x = 0; x < w; x += kLanes) {
        const LaneF4 c = batch(x);
        float* px = row + PxIndex(x) * 4;
        const int n = w - x;
        if (n >= kLanes) {
            if (stream)
                streamRun(px, c);
            else
                storeRun(px, c);
        } else {
            alignas(64) float tail[4 * kLanes];
            storeRun(tail, c);
            for (int i = 0; i < 4 * n; ++i) px[i] = tail[i];
        }
    }
}

template <class Pixel>
inline void forEachBatch(float* out, int w, int h, Store store, Pixel pixel) {
    const LaneI offsets = laneOffsets();
    for (int y = 0; y < h; ++y)
        storeRow(out, w, y, store, [&](int x) { return pixel(LaneI(x) + offsets, LaneI(y)); });
    if (store == Store::Streamed) streamFence();
}

void mainPassLanes(const CRTParams& p, const float* src, float* out) {
    const ScreenFrame scr = makeScreenFrame(p);
    const LaneI offsets = laneOffsets();
    for (int y = 0; y < p.height; ++y) {
        const MainPassLine line = makeMainPassLine(p, scr, y);
        storeRow(out, p.width, y, Store::Streamed, [&](int x) {
            return mainPassColor(p, scr, line, src, LaneI(x) + offsets, y);
        });
    }
    streamFence();
}

void extractGlowLanes(const CRTParams& p, const float* base, float* level, int w, int h) {
    forEachBatch(level, w, h, Store::Cached, [&](LaneI x, LaneI y) {
        return glowExtract(base, x, y, p.width, p.height, p.glowThreshold);
    });
}

void blurHLanes(const float* in, float* out, int width, int height, float step) {
    forEachBatch(out, width, height, Store::Cached,
                 [&](LaneI x, LaneI y) { return glowBlurH(in, x, y, width, height, step); });
}

void blurVLanes(const float* in, float* out, int width, int height, float step) {
    forEachBatch(out, width, height, Store::Cached,
                 [&](LaneI x, LaneI y) { return glowBlurV(in, x, y, width, height, step); });
}

void downsampleLanes(const float* in, int inWidth, int inHeight, float* out, int outWidth,
                     int outHeight) {
    forEachBatch(out, outWidth, outHeight, Store::Cached,
                 [&](LaneI x, LaneI y) { return glowDown(in, x, y, inWidth, inHeight); });
}

void compositeGlowLanes(const CRTParams& p, const float* src, const float* base, const float* l1,
                        const BlurParams& b1, const float* l2, const BlurParams& b2,
                        const float* l3, const BlurParams& b3, float* out) {
    forEachBatch(out, p.width, p.height, Store::Streamed, [&](LaneI x, LaneI y) {
        return glowComposite(p, src, base, l1, b1, l2, b2, l3, b3, x, y);
    });
}

void cameraPassLanes(const CRTParams& p, const float* src, const float* const levels[6],
                     const MipSizes& sizes, float* dst) {
    const CameraRig rig = cameraRig(p);
    const MipPyramid mips =
        mipPyramid(levels[0], levels[1], levels[2], levels[3], levels[4], levels[5], sizes);
    forEachBatch(dst, p.width, p.height, Store::Streamed,
                 [&](LaneI x, LaneI y) { return cameraPass(p, rig, src, mips, x, y); });
}

const CpuPasses kPasses = {&mainPassLanes,   &extractGlowLanes,   &blurHLanes,     &blurVLanes,
                           &downsampleLanes, &compositeGlowLanes, &cameraPassLanes};

}  // namespace
CRT_MATHS_END

namespace ostrel {
const CpuPasses& OSTREL_ISA_ENTRY() { return kPasses; }
}  // namespace ostrel
