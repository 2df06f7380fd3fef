// Every SIMD path of the CPU renderer against the scalar reference, bit for
// bit: each pass on a table of widths around the batch sizes (4, 8 and 16
// pixels: row tails, one partial batch, 1 x 1), on smooth sources and on
// sources full of NaN, infinities, -0 and denormals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BlurRecords.h"
#include "RenderCPU.h"
#include "cpu/CpuPaths.h"
#include "cpu/GlowCPU.h"
#include "passTestSupport.h"

using namespace ostrel;
using passtest::Image;

namespace {

const int kWidths[] = {1, 2, 7, 8, 9, 15, 16, 17, 33};
const int kHeights[] = {1, 2, 5};

std::vector<CpuPath> simdPaths() {
    std::vector<CpuPath> paths;
    for (CpuPath path : kCpuPaths)
        if (path != CpuPath::Scalar && cpuPathAvailable(path)) paths.push_back(path);
    return paths;
}

// Every float the passes must carry through exactly as the scalar code
// does: NaN, both infinities, both zeros, denormals, the largest values.
Image specialImage(int w, int h) {
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, -0.0f, 0.0f,
                            std::numeric_limits<float>::denorm_min(), 1e-40f, -3e-39f,
                            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            0.5f, 2.0f, 1.0f, 0.7f, -0.25f, 5.0f, 1e30f};
    const int n = int(sizeof values / sizeof values[0]);
    Image img = passtest::blankImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                img[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + std::size_t(c)] =
                    values[(x * 7 + y * 3 + c * 5) % n];
    return img;
}

// The ramp with values above 1 for the glow's threshold.
Image smoothImage(int w, int h) {
    Image img = passtest::rampImage(w, h);
    for (std::size_t i = 0; i < img.size(); ++i) img[i] = img[i] * 3.0f - 0.2f;
    return img;
}

// How two outputs must agree: every bit, or, for the intermediate images a
// pass leaves to later passes, every bit of every number while a NaN may be
// any NaN. Where two NaNs meet in a commutative add or multiply, x86 keeps
// the first operand's, and the compiler orders those operands freely, so no
// C++ path (the scalar one included) fixes which sign a NaN takes there;
// every finished frame clamps such a NaN away and is compared bit for bit.
enum class Agree { Bits, BitsOrAnyNaN };

std::string firstDifference(const Image& want, const Image& got, Agree agree = Agree::Bits) {
    if (want.size() != got.size()) return "sizes differ";
    for (std::size_t i = 0; i < want.size(); ++i)
        if (std::memcmp(&want[i], &got[i], sizeof(float)) != 0 &&
            !(agree == Agree::BitsOrAnyNaN && want[i] != want[i] && got[i] != got[i]))
            return "float " + std::to_string(i) + ": " + std::to_string(want[i]) + " expected, " +
                   std::to_string(got[i]);
    return std::string();
}

// A pass run on one path: its output from the source image of a w x h case.
using PassRun = std::function<Image(const CpuPasses& passes, const Image& src, int w, int h)>;

struct PassCase {
    const char* name;
    PassRun run;
    Agree agree;  // BitsOrAnyNaN for the images later passes read
};

CRTParams glowRecord(int w, int h) {
    CRTParams p = passtest::graphRecord(w, h, true, false);
    p.glowThreshold = 0.3f;
    p.glowRadius = 1.37f;  // taps between pixel centres
    return p;
}

Image compositeOf(const CRTParams& p, const CpuPasses& passes, const Image& src) {
    GlowLevels glow = makeGlowLevels(p, src.data(), passes);
    Image out = passtest::blankImage(p.width, p.height, -7.0f);
    compositeGlow(p, src.data(), src.data(), glow, out.data(), passes);
    return out;
}

const PassCase kPassCases[] = {
    {"extract",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         const CRTParams p = glowRecord(w, h);
         Image out = passtest::blankImage(halvedSize(w), halvedSize(h), -7.0f);
         passes.extractGlow(p, src.data(), out.data(), halvedSize(w), halvedSize(h));
         return out;
     },
     Agree::BitsOrAnyNaN},
    {"blurH",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         Image out = passtest::blankImage(w, h * 3, -7.0f);
         const float steps[] = {0.5f, 1.37f, 2.75f};
         for (int s = 0; s < 3; ++s)
             passes.blurH(src.data(), out.data() + std::size_t(s) * src.size(), w, h, steps[s]);
         return out;
     },
     Agree::BitsOrAnyNaN},
    {"blurV",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         Image out = passtest::blankImage(w, h * 3, -7.0f);
         const float steps[] = {0.5f, 1.0f, 3.1f};
         for (int s = 0; s < 3; ++s)
             passes.blurV(src.data(), out.data() + std::size_t(s) * src.size(), w, h, steps[s]);
         return out;
     },
     Agree::BitsOrAnyNaN},
    {"downsample",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         Image out = passtest::blankImage(halvedSize(w), halvedSize(h), -7.0f);
         passes.downsample(src.data(), w, h, out.data(), halvedSize(w), halvedSize(h));
         return out;
     },
     Agree::BitsOrAnyNaN},
    {"composite",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         return compositeOf(glowRecord(w, h), passes, src);
     },
     Agree::Bits},
    {"composite with the camera",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         CRTParams p = glowRecord(w, h);
         p.cameraActive = 1;
         return compositeOf(p, passes, src);
     },
     Agree::BitsOrAnyNaN},
    {"composite with overlay and transitions",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         CRTParams p = glowRecord(w, h);
         p.overlay = 8;  // VHS Glitch: per-row and per-pixel random values
         p.overlayAmt = 0.7f;
         p.transIn = 5;  // Pixel Dissolve: cuts pixels
         p.transInProg = 0.6f;
         p.transOut = 6;  // Iris Reveal
         p.transOutProg = 0.8f;
         return compositeOf(p, passes, src);
     },
     Agree::Bits},
};

using ImageMaker = Image (*)(int, int);

void expectPathsMatchScalar(ImageMaker makeSource, const char* sourceName) {
    for (CpuPath path : simdPaths())
        for (const PassCase& c : kPassCases)
            for (int w : kWidths)
                for (int h : kHeights) {
                    const Image src = makeSource(w, h);
                    const Image want = c.run(scalarPasses(), src, w, h);
                    const Image got = c.run(cpuPasses(path), src, w, h);
                    EXPECT_EQ(firstDifference(want, got, c.agree), "")
                        << cpuPathName(path) << " " << c.name << " on " << sourceName << " "
                        << w << "x" << h;
                }
}

TEST(SimdPaths, TheBestPathIsAvailableAndTheScalarOneAlways) {
    EXPECT_TRUE(cpuPathAvailable(CpuPath::Scalar));
    EXPECT_TRUE(cpuPathAvailable(bestCpuPath()));
    RecordProperty("best", cpuPathName(bestCpuPath()));
}

TEST(SimdPaths, EveryPassMatchesTheScalarPassOnEveryWidth) {
    expectPathsMatchScalar(&smoothImage, "smooth");
}

TEST(SimdPaths, EveryPassMatchesTheScalarPassOnSpecialValues) {
    expectPathsMatchScalar(&specialImage, "special values");
}

// The whole frame in each pass graph, through the driver.
TEST(SimdPaths, EveryFrameMatchesTheScalarFrame) {
    for (CpuPath path : simdPaths())
        for (bool glow : {false, true})
            for (bool camera : {false, true})
                for (int w : kWidths)
                    for (ImageMaker make : {&smoothImage, &specialImage}) {
                        const int h = 3;
                        const CRTParams p = passtest::graphRecord(w, h, glow, camera);
                        const Image src = make(w, h);
                        Image want = passtest::blankImage(w, h, -7.0f);
                        Image got = want;
                        renderFrameCPU(p, src.data(), want.data(), CpuPath::Scalar);
                        renderFrameCPU(p, src.data(), got.data(), path);
                        EXPECT_EQ(firstDifference(want, got), "")
                            << cpuPathName(path) << " glow " << glow << " camera " << camera
                            << " " << w << "x" << h;
                    }
}

}  // namespace
