// Scratch-image lifetimes of the frame driver, observed through the global
// allocation functions, which this program replaces: every allocation made
// while a render runs on the tracking thread is logged, and one of them can
// be made to fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "BlurRecords.h"
#include "RenderCPU.h"
#include "passTestSupport.h"

using namespace ostrel;
using passtest::Image;

namespace {

struct AllocEvent {
    std::size_t bytes;
    std::size_t liveAfter;  // bytes held by tracked allocations afterwards
};

struct AllocTracker {
    bool on = false;
    int failAt = -1;  // index of the tracked allocation that throws
    int count = 0;
    int frees = 0;
    std::size_t live = 0;
    AllocEvent events[64] = {};
};

thread_local AllocTracker t_track;

// Each block carries its size and whether it was tracked.
constexpr std::size_t kHeader = 16;

void* trackedNew(std::size_t n) {
    bool tracked = t_track.on;
    if (tracked && t_track.count++ == t_track.failAt) throw std::bad_alloc();
    char* block = static_cast<char*>(std::malloc(n + kHeader));
    if (!block) throw std::bad_alloc();
    reinterpret_cast<std::size_t*>(block)[0] = n;
    reinterpret_cast<std::size_t*>(block)[1] = tracked ? 1 : 0;
    if (tracked) {
        t_track.live += n;
        int i = t_track.count - 1;
        if (i < 64) t_track.events[i] = AllocEvent{n, t_track.live};
    }
    return block + kHeader;
}

void trackedDelete(void* p) noexcept {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    if (reinterpret_cast<std::size_t*>(block)[1] != 0) {
        t_track.live -= reinterpret_cast<std::size_t*>(block)[0];
        ++t_track.frees;
    }
    std::free(block);
}

}  // namespace

void* operator new(std::size_t n) { return trackedNew(n); }
void* operator new[](std::size_t n) { return trackedNew(n); }
void operator delete(void* p) noexcept { trackedDelete(p); }
void operator delete[](void* p) noexcept { trackedDelete(p); }
void operator delete(void* p, std::size_t) noexcept { trackedDelete(p); }
void operator delete[](void* p, std::size_t) noexcept { trackedDelete(p); }

namespace {

// Renders p with the tracker on; failAt >= 0 makes that allocation throw.
AllocTracker trackedRender(const CRTParams& p, const float* src, float* dst, int failAt = -1) {
    t_track = AllocTracker{};
    t_track.failAt = failAt;
    t_track.on = true;
    try {
        OstrelCRT_RenderCPU(p, src, dst);
    } catch (...) {
        t_track.on = false;
        throw;
    }
    t_track.on = false;
    return t_track;
}

std::size_t imageBytes(int w, int h) { return std::size_t(w) * std::size_t(h) * 16; }

// The allocations of one pass-graph case, in order, with the bytes held
// after each: the base image; each glow level with its blur scratch; the
// screen image after level 3; the glow levels freed before the five camera
// levels are made.
std::vector<AllocEvent> expectedAllocs(int w, int h, bool glow, bool camera) {
    std::vector<AllocEvent> e;
    if (!glow && !camera) return e;
    std::size_t live = 0;
    auto add = [&](std::size_t bytes) {
        live += bytes;
        e.push_back(AllocEvent{bytes, live});
    };
    add(imageBytes(w, h));
    MipSizes s = mipSizesFor(w, h);
    const int lw[6] = {s.w0, s.w1, s.w2, s.w3, s.w4, s.w5};
    const int lh[6] = {s.h0, s.h1, s.h2, s.h3, s.h4, s.h5};
    if (glow) {
        const std::size_t base = live;
        for (int k = 1; k <= 3; ++k) {
            add(imageBytes(lw[k], lh[k]));  // level k
            add(imageBytes(lw[k], lh[k]));  // its blur scratch
        }
        if (camera) {
            add(imageBytes(w, h));              // the screen image
            live = base + imageBytes(w, h);     // glow levels freed after the composite
        }
    }
    if (camera)
        for (int k = 1; k <= 5; ++k) add(imageBytes(lw[k], lh[k]));
    return e;
}

struct GraphCase {
    bool glow, camera;
    const char* name;
};

const GraphCase kCases[] = {
    {false, false, "direct"}, {true, false, "glow"}, {false, true, "camera"}, {true, true, "glow+camera"}};

const int kSizes[][2] = {{1, 1}, {2, 1}, {5, 3}, {33, 17}};

}  // namespace

TEST(DriverScratch, ImagesAreCreatedAtPassBoundariesAndAllReleased) {
    for (const auto& size : kSizes)
        for (const GraphCase& c : kCases) {
            const int w = size[0], h = size[1];
            CRTParams p = passtest::graphRecord(w, h, c.glow, c.camera);
            Image src = passtest::rampImage(w, h), dst = passtest::blankImage(w, h);
            AllocTracker t = trackedRender(p, src.data(), dst.data());
            std::vector<AllocEvent> want = expectedAllocs(w, h, c.glow, c.camera);
            ASSERT_EQ(t.count, int(want.size())) << c.name << " " << w << "x" << h;
            for (std::size_t i = 0; i < want.size(); ++i) {
                EXPECT_EQ(t.events[i].bytes, want[i].bytes) << c.name << " " << w << "x" << h << " #" << i;
                EXPECT_EQ(t.events[i].liveAfter, want[i].liveAfter) << c.name << " " << w << "x" << h << " #" << i;
            }
            EXPECT_EQ(t.frees, t.count) << c.name;
            EXPECT_EQ(t.live, 0u) << c.name;
        }
}

// Every scratch image exists before the pass that writes dst starts, so a
// failed allocation leaves dst as it was and nothing allocated behind.
TEST(DriverScratch, FailedAllocationLeavesDstUntouchedAndFreesEverything) {
    const int w = 5, h = 3;
    for (const GraphCase& c : kCases) {
        CRTParams p = passtest::graphRecord(w, h, c.glow, c.camera);
        Image src = passtest::rampImage(w, h);
        int n = int(expectedAllocs(w, h, c.glow, c.camera).size());
        for (int k = 0; k < n; ++k) {
            Image dst = passtest::blankImage(w, h, -7.0f), before = dst;
            EXPECT_THROW(trackedRender(p, src.data(), dst.data(), k), std::bad_alloc) << c.name << " #" << k;
            EXPECT_TRUE(passtest::bitEqual(dst, before)) << c.name << " #" << k;
            EXPECT_EQ(t_track.live, 0u) << c.name << " #" << k;
        }
    }
}

// The glow runs only above the float nearest 1e-4.
TEST(DriverScratch, GlowStartsJustAboveOneTenThousandth) {
    const int w = 5, h = 3;
    Image src = passtest::rampImage(w, h);
    CRTParams off = passtest::graphRecord(w, h, false, false);
    CRTParams edge = off;
    edge.glowIntensity = 1e-4f;
    CRTParams on = off;
    on.glowIntensity = std::nextafter(1e-4f, 1.0f);
    on.applyMixInMain = 0;

    Image dstOff = passtest::blankImage(w, h), dstEdge = dstOff, dstOn = dstOff;
    trackedRender(off, src.data(), dstOff.data());
    EXPECT_EQ(trackedRender(edge, src.data(), dstEdge.data()).count, 0);
    EXPECT_TRUE(passtest::bitEqual(dstEdge, dstOff));
    EXPECT_EQ(trackedRender(on, src.data(), dstOn.data()).count, 7);
}
