// Every SIMD path of the CPU renderer against the scalar reference, bit for
// bit: each pass on a table of widths around the batch sizes (4, 8 and 16
// pixels: row tails, one partial batch, 1 x 1), on smooth sources and on
// sources full of NaN, infinities, -0 and denormals.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "BlurRecords.h"
#include "RenderCPU.h"
#include "cpu/CameraCPU.h"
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

// How two outputs must agree: every bit, or every bit of every number while
// a NaN may be any NaN. Where two NaNs meet in a commutative add or
// multiply (a NaN of the source and one made inside, say from inf / inf),
// x86 keeps the first operand's, and the compiler orders those operands
// freely, so no C++ build (the scalar one included, which differs between
// the release and the sanitizer build) fixes which sign such a NaN takes.
// Sources without NaN or infinity are compared bit for bit, as is the
// parity table.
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
     }},
    {"blurH",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         Image out = passtest::blankImage(w, h * 3, -7.0f);
         const float steps[] = {0.5f, 1.37f, 2.75f};
         for (int s = 0; s < 3; ++s)
             passes.blurH(src.data(), out.data() + std::size_t(s) * src.size(), w, h, steps[s]);
         return out;
     }},
    {"blurV",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         Image out = passtest::blankImage(w, h * 3, -7.0f);
         const float steps[] = {0.5f, 1.0f, 3.1f};
         for (int s = 0; s < 3; ++s)
             passes.blurV(src.data(), out.data() + std::size_t(s) * src.size(), w, h, steps[s]);
         return out;
     }},
    {"downsample",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         Image out = passtest::blankImage(halvedSize(w), halvedSize(h), -7.0f);
         passes.downsample(src.data(), w, h, out.data(), halvedSize(w), halvedSize(h));
         return out;
     }},
    {"composite",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         return compositeOf(glowRecord(w, h), passes, src);
     }},
    {"composite with the camera",
     [](const CpuPasses& passes, const Image& src, int w, int h) {
         CRTParams p = glowRecord(w, h);
         p.cameraActive = 1;
         return compositeOf(p, passes, src);
     }},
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
     }},
};

// The camera pass over the pyramid of the source as L0, with the record
// edited: blur styles, edge modes, motion blur, sub-rays and a tilted
// camera whose rays partly miss the card.
CRTParams cameraRecord(int w, int h) {
    CRTParams p = passtest::graphRecord(w, h, false, true);
    p.camFwd[0] = p.camFwdB[0] = 0.35f;  // looks past the card's right edge
    p.camFwd[1] = p.camFwdB[1] = -0.2f;
    return p;
}

std::vector<PassCase> cameraCases() {
    struct Variant {
        const char* name;
        void (*edit)(CRTParams&);
    };
    const Variant variants[] = {
        {"camera, depth of field", [](CRTParams&) {}},
        {"camera, edge mode 1", [](CRTParams& p) { p.edgeMode = 1; p.bgR = 0.2f; p.bgB = 0.7f; }},
        {"camera, edge mode 2", [](CRTParams& p) { p.edgeMode = 2; }},
        {"camera, edge mode 3", [](CRTParams& p) { p.edgeMode = 3; }},
        {"camera, edge mode 4", [](CRTParams& p) { p.edgeMode = 4; }},
        {"camera, gaussian blur", [](CRTParams& p) { p.autoFocus = 0; p.blurType = 1; p.blurAmount = 9.0f; }},
        {"camera, directional streak", [](CRTParams& p) { p.autoFocus = 0; p.blurType = 2; p.blurAmount = 40.0f; }},
        {"camera, zoom streak", [](CRTParams& p) { p.autoFocus = 0; p.blurType = 3; p.blurAmount = 60.0f; }},
        {"camera, spin streak", [](CRTParams& p) { p.autoFocus = 0; p.blurType = 4; p.blurAmount = 20.0f; }},
        {"camera, radial soft", [](CRTParams& p) { p.autoFocus = 0; p.blurType = 5; p.blurAmount = 30.0f; }},
        {"camera, blur field", [](CRTParams& p) {
             p.autoFocus = 0; p.blurInner = 1.0f; p.blurOuter = 90.0f; p.depthBlur = 0.5f; p.defocus = 0.2f; }},
        {"camera, motion blur and sub-rays", [](CRTParams& p) {
             p.mbSamples = 3; p.ssaa = 2; p.camPosB[0] = 0.3f; p.camFwdB[0] = -0.1f; }},
        {"camera, post stage", [](CRTParams& p) {
             p.overlay = 5; p.overlayAmt = 0.5f; p.transOut = 2; p.transOutProg = 0.4f; }},
    };
    std::vector<PassCase> cases;
    for (const Variant& v : variants) {
        void (*edit)(CRTParams&) = v.edit;
        cases.push_back({v.name,
                         [edit](const CpuPasses& passes, const Image& src, int w, int h) {
                             CRTParams p = cameraRecord(w, h);
                             edit(p);
                             CameraPyramid pyramid(src.data(), w, h, passes);
                             Image out = passtest::blankImage(w, h, -7.0f);
                             renderCameraPass(p, src.data(), pyramid, out.data(), passes);
                             return out;
                         }});
    }
    return cases;
}

// The main pass writing the finished frame, with the record edited so that
// each stage of the screen model and the source fetch runs.
std::vector<PassCase> mainPassCases() {
    struct Variant {
        const char* name;
        void (*edit)(CRTParams&);
    };
    const Variant variants[] = {
        {"main, graph record", [](CRTParams&) {}},
        {"main, slot mask, bulge, defects", [](CRTParams& p) {
             p.maskType = 1; p.bulge = 0.6f; p.flickerAmt = 1.0f; p.rollingBand = 1.0f;
             p.jitterAmt = 3.0f; p.lineTear = 1.0f; p.dropout = 1.0f; p.noiseAmt = 1.0f;
             p.seed = 77; p.frame = -3; }},
        {"main, shadow mask, glints, colour stages", [](CRTParams& p) {
             p.maskType = 2; p.pitch = 4.5f; p.bulbRefl = 0.8f; p.posterize = 0.5f;
             p.mono = 0.4f; p.inputGamma = 2.2f; p.satBoost = 1.6f; p.brightness = 1.3f; }},
        {"main, source reads", [](CRTParams& p) {
             p.aberration = 1.5f; p.smear = 0.6f; p.ghosting = 0.5f; p.pixelate = 0.7f; }},
        {"main, bulge motion blur and sub-samples", [](CRTParams& p) {
             p.bulge = 0.3f; p.bulgeCxB = 0.62f; p.bulgeMbSamples = 4; p.ssaa = 3; }},
        {"main, negative bulge", [](CRTParams& p) { p.bulge = -0.9f; p.ssaa = 2; }},
        {"main, raw for later passes", [](CRTParams& p) { p.applyMixInMain = 0; p.noiseAmt = 0.5f; }},
        {"main, post stage", [](CRTParams& p) {
             p.overlay = 7; p.overlayAmt = 0.8f; p.transIn = 3; p.transInProg = 0.3f; }},
    };
    std::vector<PassCase> cases;
    for (const Variant& v : variants) {
        void (*edit)(CRTParams&) = v.edit;
        cases.push_back({v.name,
                         [edit](const CpuPasses& passes, const Image& src, int w, int h) {
                             CRTParams p = passtest::graphRecord(w, h, false, false);
                             edit(p);
                             Image out = passtest::blankImage(w, h, -7.0f);
                             passes.mainPass(p, src.data(), out.data());
                             return out;
                         }});
    }
    return cases;
}

using ImageMaker = Image (*)(int, int);

void expectPathsMatchScalar(ImageMaker makeSource, const char* sourceName, Agree sourceAgree) {
    std::vector<PassCase> all(std::begin(kPassCases), std::end(kPassCases));
    for (const PassCase& c : cameraCases()) all.push_back(c);
    for (const PassCase& c : mainPassCases()) all.push_back(c);
    for (CpuPath path : simdPaths())
        for (const PassCase& c : all)
            for (int w : kWidths)
                for (int h : kHeights) {
                    const Image src = makeSource(w, h);
                    const Image want = c.run(scalarPasses(), src, w, h);
                    const Image got = c.run(cpuPasses(path), src, w, h);
                    EXPECT_EQ(firstDifference(want, got, sourceAgree), "")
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
    expectPathsMatchScalar(&smoothImage, "smooth", Agree::Bits);
}

TEST(SimdPaths, EveryPassMatchesTheScalarPassOnSpecialValues) {
    expectPathsMatchScalar(&specialImage, "special values", Agree::BitsOrAnyNaN);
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
                        const Agree agree = make == &smoothImage ? Agree::Bits : Agree::BitsOrAnyNaN;
                        EXPECT_EQ(firstDifference(want, got, agree), "")
                            << cpuPathName(path) << " glow " << glow << " camera " << camera
                            << " " << w << "x" << h;
                    }
}

}  // namespace
