// Built once per instruction set (tests/render/CMakeLists.txt); see
// simdQuadProbe.h. Plain arrays only: a library template instantiated here
// would carry this instruction set into code the baseline may call.
#include "simd/Lanes.h"

#include <cstdio>

#include "simdQuadProbe.h"

// Checks a batched quad read against a plain clamped read of the same pixels, one lane, corner and
// channel at a time. The entry function fills one shared image per size, then runs three position
// generators over it, each handing lane coordinates to the same comparison. The image and its size
// must be set before a generator runs, and the message buffer before any comparison can fail. The
// first mismatch writes the message and ends the whole run.
CRT_MATHS_BEGIN

namespace {

constexpr int kMaxW = 64;
constexpr int kMaxH = 8;

struct Probe {
    // Sized for the largest case, 64 x 8 pixels of 4 floats; a wider or taller test size needs
    // these limits raised first. Values stay below 2048, so each is exact as a float and can be
    // compared with ==.
    float img[kMaxW * kMaxH * 4];
    int w, h;
    char* msg;
    int size;
    std::uint32_t seed = 12345u;

    // The low bits of a power-of-two congruential generator repeat quickly, so the lowest 8 are
    // dropped before callers take a remainder.
    std::uint32_t next() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    }

    void setImage(int width, int height) {
        w = width;
        h = height;
        // Every channel of every pixel its own value: a wrong pick shows.
        for (int i = 0; i < w * h * 4; ++i) img[i] = float(i);
    }

    static int clampTo(int v, int n) { return v < 0 ? 0 : (v > n - 1 ? n - 1 : v); }

    // The quad of lanes at (xs[i], ys[i]) against each pixel read on its own.
    bool check(const std::int32_t* xs, const std::int32_t* ys) {
        // Aligned loads need aligned memory, which the callers' arrays do not promise, hence the
        // copies.
        alignas(64) std::int32_t xa[kLanes], ya[kLanes];
        for (int i = 0; i < kLanes; ++i) {
            xa[i] = xs[i];
            ya[i] = ys[i];
        }
        const LaneI x(lanes::IB::load_aligned(xa)), y(lanes::IB::load_aligned(ya));
        const PxQuadOf<LaneI> q = readPxQuad(img, x, y, w, h);
        const LaneF4* got[4] = {&q.a, &q.b, &q.c, &q.d};
        for (int k = 0; k < 4; ++k) {
            alignas(64) float ch[4][kLanes];
            got[k]->x.v.store_aligned(ch[0]);
            got[k]->y.v.store_aligned(ch[1]);
            got[k]->z.v.store_aligned(ch[2]);
            got[k]->w.v.store_aligned(ch[3]);
            for (int i = 0; i < kLanes; ++i) {
                // Bit 0 of k steps one column and bit 1 one row, so k = 2 is the pixel below.
                // Clamping follows the step: at x = w - 1 both columns read w - 1.
                const int px = clampTo(xs[i] + (k & 1), w), py = clampTo(ys[i] + (k >> 1), h);
                for (int c = 0; c < 4; ++c) {
                    const float want = img[(py * w + px) * 4 + c];
                    if (ch[c][i] == want) continue;
                    std::snprintf(msg, std::size_t(size),
                                  "%dx%d image, lane %d at (%d, %d): corner %d channel %d read "
                                  "%g, expected %g",
                                  w, h, i, xs[i], ys[i], k, c, double(ch[c][i]), double(want));
                    return false;
                }
            }
        }
        return true;
    }

    bool runs() {
        std::int32_t xs[kLanes], ys[kLanes];
        for (int y0 = -2; y0 <= h + 1; ++y0)
            for (int x0 = -2; x0 <= w + 1; ++x0) {
                for (int i = 0; i < kLanes; ++i) {
                    xs[i] = x0 + kLaneOffsets.at[i];
                    ys[i] = y0;
                }
                if (!check(xs, ys)) return false;
            }
        return true;
    }

    // Lane i at pixel offset d = kLaneOffsets.at[i] of the batch reads
    // x0 + floor(scale d), y0 + floor(slope d): a level sampled at a finer
    // frame, a halving, a warped row.
    bool spreads() {
        const float scales[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f};
        const float slopes[] = {0.0f, 0.2f, -0.3f, 0.45f, 1.0f};
        const int xStarts[] = {-3, 0, w / 2, w - 5, w};
        const int yStarts[] = {-1, 0, h / 2, h - 1};
        std::int32_t xs[kLanes], ys[kLanes];
        for (float scale : scales)
            for (float slope : slopes)
                for (int x0 : xStarts)
                    for (int y0 : yStarts) {
                        for (int i = 0; i < kLanes; ++i) {
                            const float d = float(kLaneOffsets.at[i]);
                            // floor matters for negative slopes: -0.3 at d = 1 gives row -1, where
                            // a bare int cast would give 0.
                            xs[i] = x0 + int(floor(scale * d));
                            ys[i] = y0 + int(floor(slope * d));
                        }
                        if (!check(xs, ys)) return false;
                    }
        return true;
    }

    bool scattered() {
        const int spans[] = {2, kLanes, kLanes + 1, 2 * kLanes, 3 * kLanes};
        const int rowSpans[] = {1, 2, 3, 6, 8};
        std::int32_t xs[kLanes], ys[kLanes];
        for (int span : spans)
            for (int rows : rowSpans)
                for (int n = 0; n < 40; ++n) {
                    const int x0 = int(next() % std::uint32_t(w + 4)) - 2;
                    const int y0 = int(next() % std::uint32_t(h + 4)) - 2;
                    for (int i = 0; i < kLanes; ++i) {
                        // Lanes land in x0 - 1 to x0 + span - 2 in no order, and may coincide.
                        xs[i] = x0 + int(next() % std::uint32_t(span)) - 1;
                        ys[i] = y0 + int(next() % std::uint32_t(rows));
                    }
                    if (!check(xs, ys)) return false;
                }
        return true;
    }
};

}  // namespace

bool OSTREL_ISA_ENTRY(char* msg, int size) {
    // The seed carries on from one image size to the next, so scattered positions differ between
    // sizes; the shared state also rules out concurrent calls.
    static Probe probe;
    probe.msg = msg;
    probe.size = size;
    const int widths[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64};
    const int heights[] = {1, 2, 3, 5, 8};
    for (int w : widths)
        for (int h : heights) {
            probe.setImage(w, h);
            if (!probe.runs() || !probe.spreads() || !probe.scattered()) return false;
        }
    return true;
}

CRT_MATHS_END
