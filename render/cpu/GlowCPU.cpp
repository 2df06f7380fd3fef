/*
 * Builds the glow as a three-level pyramid and lays it over the base image. makeGlowLevels fills
 * each level through the pass table it is given, and compositeGlow hands the finished levels with
 * their sizes to the table's composite pass. The scalar passes here walk their output pixel by
 * pixel and leave the maths to the shared glow functions. makeGlowLevels must run first, since the
 * composite reads all three levels.
 */
#include "GlowCPU.h"

#include "CameraCPU.h"
#include "shared/glow.h"

namespace ostrel {

namespace {

// The casts come before the multiplication, so the offset is computed in PxIndex rather than int.
// With w = 10, pixel (3, 2) is pixel 23 and starts at float 92.
inline float* pixelAt(float* img, int x, int y, int w) {
    return img + (PxIndex(y) * PxIndex(w) + PxIndex(x)) * 4;
}

inline void store(float* px, float4 c) {
    px[0] = c.x;
    px[1] = c.y;
    px[2] = c.z;
    px[3] = c.w;
}

// w and h are the level's size and bound the loop, while glowExtract gets the base image's size
// from p, so x and y are level coordinates.
void extractGlow(const CRTParams& p, const float* base, float* level, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            store(pixelAt(level, x, y, w),
                  glowExtract(base, x, y, p.width, p.height, p.glowThreshold));
}

// level = made from the level above (or the base image), then blurred
// through its scratch: in, out of blurH, back through blurV.
void blurLevel(ScratchImage& level, ScratchImage& scratch, float step, const CpuPasses& passes) {
    // Two passes bring the result back into level; scratch is left holding only the horizontal
    // half.
    passes.blurH(level.data(), scratch.data(), level.width(), level.height(), step);
    passes.blurV(scratch.data(), level.data(), level.width(), level.height(), step);
}

void compositeGlowScalar(const CRTParams& p, const float* src, const float* base,
                         const float* l1, const BlurParams& b1, const float* l2,
                         const BlurParams& b2, const float* l3, const BlurParams& b3,
                         float* out) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            store(pixelAt(out, x, y, p.width),
                  glowComposite(p, src, base, l1, b1, l2, b2, l3, b3, x, y));
}

// The entries are matched by position, so their order must follow the members of CpuPasses.
const CpuPasses kScalarPasses = {&mainPassScalar, &extractGlow,         &blurH,
                                 &blurV,          &downsample,          &compositeGlowScalar,
                                 &cameraPassScalar};

}  // namespace

void blurH(const float* in, float* out, int width, int height, float step) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            store(pixelAt(out, x, y, width), glowBlurH(in, x, y, width, height, step));
}

void blurV(const float* in, float* out, int width, int height, float step) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            store(pixelAt(out, x, y, width), glowBlurV(in, x, y, width, height, step));
}

void downsample(const float* in, int inWidth, int inHeight, float* out, int outWidth,
                int outHeight) {
    for (int y = 0; y < outHeight; ++y)
        for (int x = 0; x < outWidth; ++x)
            store(pixelAt(out, x, y, outWidth), glowDown(in, x, y, inWidth, inHeight));
}

const CpuPasses& scalarPasses() { return kScalarPasses; }

GlowLevels makeGlowLevels(const CRTParams& p, const float* base) {
    return makeGlowLevels(p, base, cpuPasses(bestCpuPath()));
}

void compositeGlow(const CRTParams& p, const float* src, const float* base,
                   const GlowLevels& glow, float* out) {
    compositeGlow(p, src, base, glow, out, cpuPasses(bestCpuPath()));
}

GlowLevels makeGlowLevels(const CRTParams& p, const float* base, const CpuPasses& passes) {
    GlowLevels g;
    // One step serves all levels but counts each level's own pixels, so the same blur reaches
    // about twice as far across the frame at each level down.
    float step = glowTapStep(p.glowRadius);
    int w = p.width;
    int h = p.height;
    for (int k = 0; k < 3; ++k) {
        // Halving comes first, so even the first level is below full size: a 640 x 480 frame gives
        // 320 x 240, 160 x 120 and 80 x 60.
        w = halvedSize(w);
        h = halvedSize(h);
        g.params[k] = BlurParams{w, h, step};
        // If an allocation throws, g unwinds and frees the levels made so far.
        g.level[k] = ScratchImage(w, h);
        g.scratch[k] = ScratchImage(w, h);
        if (k == 0) {
            passes.extractGlow(p, base, g.level[0].data(), w, h);
        } else {
            // This level was blurred at the end of the previous round, so blur builds up down the
            // pyramid and the rounds cannot be reordered.
            const ScratchImage& above = g.level[k - 1];
            passes.downsample(above.data(), above.width(), above.height(), g.level[k].data(), w,
                              h);
        }
        blurLevel(g.level[k], g.scratch[k], step, passes);
    }
    return g;
}

void compositeGlow(const CRTParams& p, const float* src, const float* base,
                   const GlowLevels& glow, float* out, const CpuPasses& passes) {
    // The bare pointers carry no size, so each level must travel with the params of the same
    // index.
    passes.compositeGlow(p, src, base, glow.level[0].data(), glow.params[0], glow.level[1].data(),
                         glow.params[1], glow.level[2].data(), glow.params[2], out);
}

}  // namespace ostrel
