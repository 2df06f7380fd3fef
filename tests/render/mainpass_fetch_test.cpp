// Where the main pass reads the source: bulge warp, jitter and tear,
// aberration, pixelate, bulge motion blur, smear and ghost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "mainpass_test_util.h"
#include "test_records.h"

using namespace ostrel;

namespace {

// The read position of one channel of pixel (x, y) at its centre, worked
// out in double precision from the record.
struct Read {
    // Pixel centres lie at +0.5 on this scale, so an undisturbed read of pixel 4 has x = 4.5.
    double x, y;   // output pixels
    double shift;  // jitter plus tear, output pixels
    // Tested on the warped and shifted position before caScale is applied, so the three channel
    // reads of a pixel share one value.
    bool inside;
    // Set only when pixelate is above 0. Next to a cell boundary, float and double arithmetic may
    // pick different cells, and the two reads would then differ by up to a whole pitch.
    bool nearCellEdge;
};

// Follows one channel through the stages in the order they build on each other: shift, warp about
// the bulge centre, inside test, aberration scale, then the pull towards a cell centre. caScale is
// 1 for green, and values below or above 1 draw the read towards or push it away from the middle
// of the frame.
Read modelRead(const CRTParams& p, int x, int y, double caScale) {
    const double w = p.width, h = p.height, aspect = w / h;
    // The hash keys are built in unsigned arithmetic, which wraps on overflow and gives negative
    // frames and seeds a defined value.
    const uint frame = uint(p.frame), seed = uint(p.seed), iy = uint(y);
    const double jitter = p.jitterAmt, tear = p.lineTear;
    // The key holds no row or column, so jitter is one displacement for the whole frame. Dividing
    // by w turns pixels into a fraction of the width, the unit of sx below.
    double shift = (double(hash01(frame * 7919u + seed * 101u + 1u)) - 0.5) * 2.0 * jitter / w;
    // The row is part of this key, so each row decides for itself whether it tears. With lineTear
    // 1 the threshold is 0.25. A second hash with its own key sets how far the row moves: a value
    // of 0.75 gives 0.25 x 80 = 20 pixels.
    if (hash01(iy * 373u + frame * 9277u + seed * 101u + 7u) < p.lineTear * 0.25f)
        shift += (double(hash01(iy * 523u + frame * 4271u + seed)) - 0.5) * tear * 80.0 / w;

    // The coefficient is twice the bulge, so bulge 0.25 gives k = 0.5.
    const double cx = p.bulgeCx, cy = p.bulgeCy, k = 2.0 * double(p.bulge);
    // Scaling x by the aspect measures both axes in frame heights, so the warp stays circular on a
    // wide frame.
    const double ccx = ((x + 0.5) / w - cx) * aspect, ccy = (y + 0.5) / h - cy;
    // Distances from the bulge centre to the farthest corner. Taking the larger side keeps this
    // right for an off-centre bulge: cx 0.3 gives 0.7 x aspect.
    const double dxm = std::max(cx, 1.0 - cx) * aspect, dym = std::max(cy, 1.0 - cy);
    // The factor is 1 at the farthest corner. For a positive k it is smaller everywhere nearer, so
    // the warp alone cannot leave the frame; a negative k gives factors above 1 and can. Centred
    // on a square frame with k = 0.5, the middle gets 1 / (1 + 0.5 x 0.5) = 0.8.
    const double f = (1.0 + k * (ccx * ccx + ccy * ccy)) / (1.0 + k * (dxm * dxm + dym * dym));
    const double sx = cx + ccx * f / aspect + shift, sy = cy + ccy * f;

    Read r;
    r.shift = shift * w;
    r.inside = sx >= 0.0 && sx <= 1.0 && sy >= 0.0 && sy <= 1.0;
    // Aberration scales about the middle of the frame, even when the bulge centre lies elsewhere.
    r.x = (0.5 + (sx - 0.5) * caScale) * w;
    r.y = (0.5 + (sy - 0.5) * caScale) * h;
    r.nearCellEdge = false;
    const double pitch = p.pitch, pixelate = p.pixelate;
    if (pixelate > 0.0) {
        // The margin of 1e-3 is in cells, not pixels, since the callers below divide by the pitch
        // first.
        auto nearWhole = [](double v) { return std::fabs(v - std::round(v)) < 1e-3; };
        r.nearCellEdge = nearWhole(r.x / pitch) || nearWhole(r.y / pitch);
        // Cells start at the frame's origin. With pitch 5 a read at 7.0 lies in cell 1, centre
        // 7.5, and pixelate 0.5 moves it halfway, to 7.25.
        const double cellX = (std::floor(r.x / pitch) + 0.5) * pitch;
        const double cellY = (std::floor(r.y / pitch) + 0.5) * pitch;
        r.x += (cellX - r.x) * pixelate;
        r.y += (cellY - r.y) * pixelate;
    }
    return r;
}

// Inside the band of pixel centres, with room for the sub-sample offsets.
bool withinCentres(double v, int size) { return v > 0.9 && v < size - 0.9; }

}  // namespace

// Renders a ramp whose red and blue hold the column and whose green holds the row, so the output
// colour is itself the read position. Comparing it with modelRead then checks the stages that move
// a read, alone and combined.
TEST(MainPassFetch, ReadPositions) {
    struct Case { const char* name; std::function<void(CRTParams&)> edit; };
    const Case cases[] = {
        {"bulge", [](CRTParams& p) { p.bulge = 0.25f; }},
        {"bulge off centre", [](CRTParams& p) {
             p.bulge = 0.25f;
             // Start and end centres move together, because a difference between them can switch
             // on the bulge motion blur, which modelRead does not cover.
             p.bulgeCx = p.bulgeCxB = 0.3f;
             p.bulgeCy = p.bulgeCyB = 0.6f;
         }},
        {"negative bulge", [](CRTParams& p) { p.bulge = -0.15f; }},
        {"aberration", [](CRTParams& p) { p.aberration = 4.0f; }},
        {"pixelate", [](CRTParams& p) { p.pixelate = 1.0f; p.pitch = 4.0f; }},
        {"half pixelate", [](CRTParams& p) { p.pixelate = 0.5f; p.pitch = 5.0f; }},
        {"jitter", [](CRTParams& p) { p.jitterAmt = 3.0f; }},
        {"line tear", [](CRTParams& p) { p.lineTear = 1.0f; }},
        {"line tear, every sub-sample alike", [](CRTParams& p) { p.lineTear = 1.0f; p.ssaa = 3; }},
        {"everything", [](CRTParams& p) {
             p.bulge = 0.2f;
             p.aberration = 2.0f;
             p.pixelate = 0.3f;
             p.pitch = 6.0f;
             p.jitterAmt = 2.0f;
             p.lineTear = 0.6f;
         }},
    };
    const int w = 160, h = 17;
    Image ramp = rampImage(w, h);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CRTParams p = neutralRecord(w, h);
        // The raw output keeps the ramp values as they were read, with no final mix or output
        // stage on top.
        p.applyMixInMain = 0;
        p.frame = 4;
        p.seed = 11;
        k.edit(p);
        // Aberration 4 gives scales of 0.952 and 1.048, which moves red and blue by up to 80 x
        // 0.048 = 3.84 pixels at the sides of this frame.
        const double ab = p.aberration, caR = 1.0 - ab * 0.012, caB = 1.0 + ab * 0.012;
        int checked = 0, shifted = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Red and blue differ from green only in caScale; all three share the same hashes
                // and the same shift.
                Read r = modelRead(p, x, y, caR), g = modelRead(p, x, y, 1.0), b = modelRead(p, x, y, caB);
                float4 o = renderPixel(p, ramp, x, y);
                // A read outside the frame is black rather than a repeat of the edge pixel.
                if (!g.inside) {
                    EXPECT_EQ(o.x + o.y + o.z, 0.0f) << x << "," << y;
                    continue;
                }
                // The ramp is linear only between the outermost pixel centres. With ssaa 3 the
                // sub-samples reach 1/3 pixel to either side, so a margin of 0.9 keeps them beyond
                // 0.5 (0.9 - 0.333 = 0.567).
                if (!withinCentres(r.x, w) || !withinCentres(b.x, w) || !withinCentres(g.y, h) ||
                    r.nearCellEdge || g.nearCellEdge || b.nearCellEdge)
                    continue;
                ++checked;
                shifted += std::fabs(g.shift) > 0.5;
                // Pixel i holds the value i but has its centre at i + 0.5, hence the half added
                // before comparing.
                EXPECT_NEAR(double(o.x) + 0.5, r.x, 2e-3) << x << "," << y;
                EXPECT_NEAR(double(o.y) + 0.5, g.y, 2e-3) << x << "," << y;
                EXPECT_NEAR(double(o.z) + 0.5, b.x, 2e-3) << x << "," << y;
            }
        // Guards against a test that skips nearly everything: at least 907 of the 2720 pixels must
        // have been compared.
        EXPECT_GT(checked, w * h / 3);
        // The hashes for this frame and seed must really move some pixels by more than half a
        // pixel, or the jitter and tear cases would prove nothing.
        if (p.jitterAmt > 0.0f || p.lineTear > 0.0f) {
            EXPECT_GT(shifted, 0);
        }
    }
}

TEST(MainPassFetch, PositiveBulgeDrawsReadsTowardsTheCentre) {
    const int w = 33, h = 17;
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = 0;
    p.bulge = 0.5f;
    // Without the warp this pixel would give 4 and 2. Here the factor is about 0.74, so the read
    // moves to roughly (7.6, 4.1) and the ramp gives about (7.1, 3.6).
    float4 o = renderPixel(p, rampImage(w, h), 4, 2);
    EXPECT_GT(o.x, 4.5f);
    EXPECT_GT(o.y, 2.5f);
}

// With k = -2 and a squared corner distance of 0.25 + 0.25, 1 + k x 0.5 is 0, and dividing by it
// would give infinities or NaN. The result has to be plain black with the source alpha, in raw and
// in finished output alike.
TEST(MainPassFetch, SingularBulgeIsBlackWithoutNaN) {
    // Centred bulge -1 on a square frame: the warp's denominator is exactly 0.
    const int n = 16;
    Image src = flatImage(n, n, float4(0.6f, 0.3f, 0.9f, 0.5f));
    for (int ssaa : {1, 3})
        for (int finish : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "ssaa " << ssaa << ", applyMixInMain " << finish);
            CRTParams p = neutralRecord(n, n);
            p.bulge = -1.0f;
            p.ssaa = ssaa;
            p.applyMixInMain = finish;
            // These stages build on the warped position or add light afterwards. They are on so
            // that a non-finite coordinate, noise or reflection reaching the colour would break
            // the exact zeros below.
            p.aberration = 1.0f;
            p.pixelate = 0.5f;
            p.smear = 0.5f;
            p.ghosting = 0.5f;
            p.noiseAmt = 0.3f;
            p.bulbRefl = 1.0f;
            Image out = renderMain(p, src);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    float4 o = out.at(x, y);
                    EXPECT_EQ(o.x, 0.0f) << x << "," << y;
                    EXPECT_EQ(o.y, 0.0f) << x << "," << y;
                    EXPECT_EQ(o.z, 0.0f) << x << "," << y;
                    EXPECT_EQ(o.w, 0.5f);
                }
        }
}

TEST(MainPassFetch, SingularMotionBlurSampleStaysFinite) {
    // The shutter-end centre (1, 0.5) makes its warp singular: rmax2 1.25.
    const int n = 16;
    CRTParams p = neutralRecord(n, n);
    p.applyMixInMain = 0;
    p.bulge = -0.4f;
    // The rest of the test depends on this being exactly 0 in float arithmetic, so a rounding
    // difference stops it here.
    ASSERT_EQ(1.0f + p.bulge * 2.0f * 1.25f, 0.0f);
    // Only the end centre is singular; with the start centre the denominator is 1 - 0.8 x 0.5 =
    // 0.6. A good and a singular sample therefore meet in one average.
    p.bulgeCxB = 1.0f;
    p.bulgeMbSamples = 2;
    p.pixelate = 0.5f;
    p.aberration = 1.0f;
    p.smear = 0.5f;
    Image out = renderMain(p, texturedImage(n, n));
    int lit = 0;
    for (float v : out.px) {
        ASSERT_TRUE(std::isfinite(v));
        lit += v > 0.0f;
    }
    EXPECT_GT(lit, 0);
}

// Blur needs more than one sample and a centre that moves noticeably. The images are compared bit
// for bit, since averaging several equal samples could already round differently from a single
// evaluation.
TEST(MainPassFetch, BulgeMotionBlurOnlyWhenTheCentreMoves) {
    const int w = 33, h = 17;
    Image src = texturedImage(w, h);
    CRTParams still = neutralRecord(w, h);
    still.applyMixInMain = 0;
    still.bulge = 0.3f;
    still.bulgeCx = still.bulgeCxB = 0.4f;
    still.bulgeCy = still.bulgeCyB = 0.55f;
    still.aberration = 1.5f;
    still.ssaa = 2;
    const Image reference = renderMain(still, src);
    struct Case { const char* name; int samples; float dx, dy; } cases[] = {
        {"equal centres", 8, 0.0f, 0.0f},
        {"moved less than 1e-5", 16, 4e-6f, -4e-6f},
        {"one sample", 1, 0.2f, 0.1f},
        {"no sample", 0, 0.2f, 0.1f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CRTParams p = still;
        p.bulgeMbSamples = k.samples;
        // Only the shutter-end centre moves, so the reference centre stays the one used at render
        // time.
        p.bulgeCxB += k.dx;
        p.bulgeCyB += k.dy;
        EXPECT_TRUE(renderMain(p, src) == reference);
    }
}

// Renders the two end positions separately and expects the blurred frame to be their plain mean,
// which pins both the sample positions and their equal weights.
TEST(MainPassFetch, TwoBulgeSamplesWeighTheRenderTimeAndTheShutterEndAlike) {
    const int w = 33, h = 17;
    Image src = rampImage(w, h);  // positive, so the clamp at 0 does nothing
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = 0;
    p.bulge = 0.4f;  // positive: every read stays inside
    p.bulgeCx = p.bulgeCxB = 0.4f;
    CRTParams atEnd = p;
    // Both centres are set, so this frame is a still one at the end position.
    atEnd.bulgeCx = atEnd.bulgeCxB = 0.7f;
    atEnd.bulgeCy = atEnd.bulgeCyB = 0.3f;
    CRTParams blurred = p;
    blurred.bulgeCxB = 0.7f;
    blurred.bulgeCyB = 0.3f;
    blurred.bulgeMbSamples = 2;
    Image a = renderMain(p, src), b = renderMain(atEnd, src), mb = renderMain(blurred, src);
    // If the two positions looked the same, the mean below would hold for any weighting.
    EXPECT_FALSE(a == b);
    for (size_t i = 0; i < mb.px.size(); ++i)
        EXPECT_NEAR(mb.px[i], (a.px[i] + b.px[i]) * 0.5f, 2e-5f) << i;
}

// A pixel takes its smear from reads to its left and its ghost from one read to its right, so a
// bright column leaves a trail on the right and a copy on the left. Distances scale with frame
// height, 1080 rows being the unit.
TEST(MainPassFetch, SmearTrailsRightAndTheGhostSitsLeft) {
    // A white column; smear 0.9 spaces the six taps 6 x pxScale apart.
    for (int h : {1080, 540}) {
        SCOPED_TRACE(h);
        const int w = 96, x0 = 40, y0 = h / 2;
        const double pxScale = h / 1080.0;
        Image src(w, h);
        for (int y = 0; y < h; ++y) src.set(x0, y, float4(1.0f));  // a white column
        CRTParams p = neutralRecord(w, h);
        p.applyMixInMain = 0;
        p.smear = 0.9f;
        p.ghosting = 1.0f;
        double weights[7], sum = 0.0;
        // The weights fall by e^-0.6 per tap and are normalised by their sum, about 2.183. The
        // column itself keeps 0.458 and the first tap gets 0.251.
        for (int kk = 0; kk <= 6; ++kk) sum += weights[kk] = std::exp(-0.6 * kk);
        for (int x = 0; x < w; ++x) {
            double expected = 0.0;
            // At 1080 rows the taps land on columns 40, 46 and so on up to 76; at 540 rows on 40,
            // 43 up to 58.
            for (int kk = 0; kk <= 6; ++kk)
                if (x == x0 + int(std::lround(6 * kk * pxScale))) expected = weights[kk] / sum;
            // The ghost falls on column 26 or 33. It copies the unsmeared source: a smeared copy
            // would also light columns to the right of it, where 0 is expected.
            if (x == x0 - int(std::lround(14 * pxScale))) expected = 0.5;  // ghosting x 0.5
            float4 o = renderPixel(p, src, x, y0);
            EXPECT_NEAR(o.x, expected, 1e-5) << x;
            EXPECT_EQ(o.x, o.z) << x;
        }
    }
}

TEST(MainPassFetch, SmearAndGhostBelowTheirThresholdsAreOff) {
    const int w = 33, h = 17;
    Image src = texturedImage(w, h);
    CRTParams p = neutralRecord(w, h);
    p.applyMixInMain = 0;
    const Image reference = renderMain(p, src);
    CRTParams q = p;
    // Exactly 0.001 still counts as off, for both settings.
    q.smear = 0.001f;
    q.ghosting = 0.001f;
    EXPECT_TRUE(renderMain(q, src) == reference);
    // Smear stays at its threshold, so the difference comes from the ghost alone.
    q.ghosting = 0.0011f;
    EXPECT_FALSE(renderMain(q, src) == reference);
}
