// Creative overlays, run through the whole post stage with both transitions
// off. Expected colours are worked out from the overlay formulas in double
// precision (hashes with the lowbias32 reference), so the tolerances only
// absorb float rounding.
#include <gtest/gtest.h>

#include "postTestSupport.h"

using namespace ostrel;
using posttest::expectColor;

namespace {

struct OverlayCase {
    const char* what;
    int type;
    float amt;
    int frame;
    int seed;
    uint ix, iy;
    float3 in;
    float3 out;
    float tol;
};

const OverlayCase kOverlayCases[] = {
    // Skip rule: nothing at all happens, not even the clamp.
    {"none keeps negatives", 0, 1.0f, 0, 0, 0, 0, {0.5f, -0.2f, 0.1f}, {0.5f, -0.2f, 0.1f}, 0},
    {"negative type is none", -3, 1.0f, 0, 0, 0, 0, {0.5f, -0.2f, 0.1f}, {0.5f, -0.2f, 0.1f}, 0},
    {"amt at the threshold", 1, 0.0001f, 0, 0, 0, 0, {0.5f, -0.2f, 1.7f}, {0.5f, -0.2f, 1.7f}, 0},
    {"amt zero", 7, 0.0f, 0, 0, 0, 0, {0.9f, -0.2f, 0.1f}, {0.9f, -0.2f, 0.1f}, 0},
    // Choppy and unknown types change nothing but negative channels.
    {"choppy clamps", 2, 0.6f, 5, 0, 0, 0, {0.5f, -0.2f, 0.1f}, {0.5f, 0.0f, 0.1f}, 0},
    {"choppy just above threshold", 2, 0.0002f, 0, 0, 0, 0, {0.5f, -0.2f, 3.0f},
     {0.5f, 0.0f, 3.0f}, 0},
    {"choppy without negatives", 2, 1.0f, 0, 0, 0, 0, {0.5f, 0.2f, 1.1f}, {0.5f, 0.2f, 1.1f}, 0},
    {"type above ten clamps", 11, 1.0f, 0, 0, 0, 0, {-1.0f, 2.0f, 0.3f}, {0.0f, 2.0f, 0.3f}, 0},
    // Posterize Hard: amt sets the levels, the result replaces the colour.
    {"posterize 3 levels", 1, 1.0f, 0, 0, 0, 0, {0.5f, 0.1f, 1.0f}, {2.0f / 3.0f, 0.0f, 1.0f},
     1e-6f},
    {"posterize tiny amt", 1, 0.001f, 0, 0, 0, 0, {0.5f, 0.1f, 0.9f},
     {0.5004379f, 0.08340631f, 0.9174695f}, 1e-6f},
    {"strobe partial dim", 3, 0.25f, 2, 0, 0, 0, {0.4f, 0.8f, 1.2f}, {0.3f, 0.6f, 0.9f}, 1e-6f},
    {"invert flash half", 4, 0.5f, 14, 0, 0, 0, {0.2f, 0.9f, 1.5f}, {0.5f, 0.5f, 0.5f}, 1e-6f},
    // Hue Cycle: angle 0 is not the identity; 0.2 rad per frame.
    {"hue cycle frame 0", 5, 1.0f, 0, 0, 0, 0, {0.4f, 0.6f, 0.2f}, {0.4f, 0.6f, 0.199f}, 1e-6f},
    {"hue cycle frame 3", 5, 0.5f, 3, 0, 0, 0, {0.4f, 0.6f, 0.2f},
     {0.4550705f, 0.5761709f, 0.1771514f}, 1e-5f},
    // Frame -1 is 4294967295, the float 2^32: angle 858993472 rad, not -0.2.
    {"hue cycle frame -1", 5, 1.0f, -1, 0, 0, 0, {0.4f, 0.6f, 0.2f},
     {0.5758207f, 0.5128476f, 0.1850246f}, 1e-5f},
    {"duotone full", 6, 1.0f, 0, 0, 0, 0, {0.2f, 0.5f, 0.8f}, {0.472275f, 0.200025f, 0.477815f},
     1e-6f},
    {"duotone half", 6, 0.5f, 0, 0, 0, 0, {0.2f, 0.5f, 0.8f},
     {0.3361375f, 0.3500125f, 0.6389075f}, 1e-6f},
    {"solarize full", 7, 1.0f, 0, 0, 0, 0, {0.2f, 0.7f, 0.5f}, {0.2f, 0.3f, 0.5f}, 1e-6f},
    {"solarize half", 7, 0.5f, 0, 0, 0, 0, {0.2f, 0.7f, 0.5f}, {0.2f, 0.5f, 0.5f}, 1e-6f},
    // VHS Glitch: one jitter per row, noise per pixel. Row 3000 checks that
    // the noise key wraps modulo 2^32.
    {"vhs row 3000 column 0", 8, 1.0f, 0, 0, 0, 3000, {0.3f, 0.5f, 0.7f},
     {0.05592514f, 0.1564558f, 0.462501f}, 1e-6f},
    {"vhs row 3000 column 1", 8, 1.0f, 0, 0, 1, 3000, {0.3f, 0.5f, 0.7f},
     {0.1526798f, 0.2532104f, 0.5592556f}, 1e-6f},
    {"vhs seeded", 8, 0.5f, 9, 5, 4, 2, {0.3f, 0.5f, 0.7f}, {0.4089467f, 0.6349199f, 0.785687f},
     1e-6f},
    {"vhs seeded next pixel", 8, 0.5f, 9, 5, 5, 2, {0.3f, 0.5f, 0.7f},
     {0.2814624f, 0.5074356f, 0.6582026f}, 1e-6f},
    {"vhs frame -1", 8, 0.5f, -1, 5, 4, 2, {0.3f, 0.5f, 0.7f},
     {0.4152192f, 0.6495451f, 0.7807262f}, 1e-6f},
    {"high contrast full", 9, 1.0f, 0, 0, 0, 0, {0.1f, 0.3f, 0.9f}, {0.0f, 0.09228516f, 1.0f},
     1e-6f},
    {"high contrast half", 9, 0.5f, 0, 0, 0, 0, {0.1f, 0.3f, 0.9f},
     {0.05f, 0.1961426f, 0.95f}, 1e-6f},
    {"dream glow full", 10, 1.0f, 0, 0, 0, 0, {0.2f, 0.5f, 0.8f},
     {0.218525f, 0.853325f, 1.736525f}, 1e-6f},
    {"dream glow half", 10, 0.5f, 0, 0, 0, 0, {0.2f, 0.5f, 0.8f},
     {0.2092625f, 0.6766625f, 1.268263f}, 1e-6f},
};

// Strobe and Invert Flash at full strength, frame by frame.
struct TimingCase {
    int frame;
    bool strobeOn;
    bool flash;
};

const TimingCase kTimingCases[] = {
    {0, true, true},    {1, true, false},  {2, false, false}, {3, false, false},
    {4, true, false},   {5, true, false},  {6, false, false}, {7, false, true},
    {13, true, false},  {14, false, true},
    // Negative frames count as unsigned, near 2^32, where the float frame is
    // a multiple of 256 (never dimmed) and the remainder is the formula's:
    // -1 is the float 2^32, remainder 0 (C's fmod would give 4).
    {-1, true, true},
    // -512 is 4294966784, remainder 256: no flash (a signed -512 would flash).
    {-512, true, false},
    // 2^31 - 1 is the float 2^31, remainder 0 (C's fmod would give 2).
    {2147483647, true, true},
};

float3 runOverlay(int type, float amt, int frame, int seed, uint ix, uint iy, float3 in,
                  float* rgb) {
    CRTParams p = posttest::neutralParams(64, 4096);
    p.overlay = type;
    p.overlayAmt = amt;
    p.frame = frame;
    p.seed = seed;
    p.transIn = 7;  // chosen, but at progress 1 both transitions are off
    p.transOut = 2;
    rgb[0] = in.x;
    rgb[1] = in.y;
    rgb[2] = in.z;
    float a = 0.75f;
    applyPostCPU(rgb, a, p, ix, iy, p.width, p.height);
    EXPECT_EQ(a, 0.75f) << "overlays never touch alpha";
    return float3(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

TEST(Overlay, EachTypeFollowsItsFormula) {
    for (const OverlayCase& c : kOverlayCases) {
        SCOPED_TRACE(c.what);
        float rgb[3];
        runOverlay(c.type, c.amt, c.frame, c.seed, c.ix, c.iy, c.in, rgb);
        expectColor(rgb, c.out, c.tol);
    }
}

TEST(Overlay, StrobeAndInvertFlashFollowTheFrame) {
    const float3 in(0.2f, 1.5f, -0.1f);
    const float3 clamped(0.2f, 1.5f, 0.0f);
    const float3 inverted(0.8f, 0.0f, 1.1f);  // 1 - c, then the clamp
    for (const TimingCase& c : kTimingCases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        float rgb[3];
        runOverlay(3, 1.0f, c.frame, 0, 0, 0, in, rgb);
        expectColor(rgb, c.strobeOn ? clamped : float3(0.0f), 0);
        runOverlay(4, 1.0f, c.frame, 0, 0, 0, in, rgb);
        expectColor(rgb, c.flash ? inverted : clamped, 1e-6f);
    }
}
