// The record the processor renders with, as the render set-up fills it from
// the parameters: the times at which values are read, render scale, sample
// counts, blur-field gating, transitions and the defaults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EffectHost.h"
#include "ParamNames.h"

namespace ostrel::test {
namespace {

// Camera distance at zoom 1 and the default 30 degree field of view.
constexpr double kRestDistance = 3.7320508075688772;

// Every test works on a fresh fixture, so parameters and keys set in one test cannot reach
// another. Inside a test they stay set from one case row to the next, so a row has to set each
// parameter it depends on. The usual path is to set parameters, call recordAt with a time and
// optionally a render scale, and compare fields of the CRTParams it returns.
class RenderRecord : public ::testing::Test {
protected:
    // The project matches the Source, so normalised defaults of the centres
    // land on its middle.
    RenderRecord() : effect(EffectHostOptions{4, kTestBundlePath, EffectHostOptions::projectOf(64, 40)})
    {
        // The frame range 0 to 100 matters to the transition tests: an exit of 20 frames has to
        // end at 100, so a changed end would shift their expected progress values.
        effect.connectSource(steadyFrames(patternFrame({0, 0, 64, 40}), 0.0, 100.0));
    }

    EffectHost effect;
};

TEST_F(RenderRecord, DefaultsDescribeTheFlatScreenSeenByTheCameraAtRest)
{
    // No parameter is touched here, so a changed parameter default shows up as a failure in this
    // test.
    const CRTParams p = effect.recordAt(3.0);
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 40);
    EXPECT_EQ(p.maskType, 0);
    EXPECT_EQ(p.pitch, 6.0f);
    EXPECT_EQ(p.frame, 3);
    EXPECT_EQ(p.ssaa, 1);
    EXPECT_EQ(p.bulge, 0.12f);
    EXPECT_EQ(p.mixAmt, 1.0f);
    // autoFocus is on by default, so the camera pass runs.
    EXPECT_EQ(p.autoFocus, 1);
    EXPECT_EQ(p.cameraActive, 1);
    EXPECT_EQ(p.applyMixInMain, 0);
    // This is the tangent of half the field of view, tan(15 degrees). Its reciprocal is
    // kRestDistance, so at rest a card reaching from -1 to 1 vertically just fills the view.
    EXPECT_NEAR(p.tanHalfFov, 0.267949f, 1e-6f);
    EXPECT_NEAR(p.focalDist, kRestDistance, 1e-5);
    const float pos[3] = {0.0f, 0.0f, float(kRestDistance)};
    const float fwd[3] = {0, 0, -1}, right[3] = {1, 0, 0}, up[3] = {0, 1, 0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.camPos[i], pos[i], 1e-5f);
        EXPECT_NEAR(p.camFwd[i], fwd[i], 1e-6f);
        EXPECT_NEAR(p.camRight[i], right[i], 1e-6f);
        EXPECT_NEAR(p.camUp[i], up[i], 1e-6f);
        // Exact equality is intended. Without animation the state at the shutter end has to be the
        // same numbers as the start state, not merely close ones, or a still camera could pass for
        // a moving one.
        EXPECT_EQ(p.camPosB[i], p.camPos[i]);
        EXPECT_EQ(p.camFwdB[i], p.camFwd[i]);
    }
    EXPECT_EQ(p.tanHalfFovB, p.tanHalfFov);
    // The focus point is the middle of the card, straight ahead of the camera at rest, so its
    // distance equals the focal distance. The zero-size Source test below covers a focus point off
    // the axis.
    EXPECT_EQ(p.focusDepth, p.focalDist);
    EXPECT_EQ(p.focusDepthB, p.focusDepth);
    EXPECT_EQ(p.mbSamples, 1);
    EXPECT_EQ(p.bulgeMbSamples, 1);
    for (float centre : {p.bulgeCx, p.bulgeCy, p.bulgeCxB, p.bulgeCyB, p.blurCx, p.blurCy,
                         p.focusCx, p.focusCy})
        EXPECT_EQ(centre, 0.5f);
    EXPECT_EQ(p.transInProg, 1.0f);
    EXPECT_EQ(p.transOutProg, 1.0f);
    EXPECT_EQ(p.linearWorkflow, 0);
    EXPECT_EQ(p.autoExposure, 0);
    EXPECT_EQ(p.lookAtEnable, 0);
    EXPECT_EQ(p.lookAtCx, 0.5f);
    EXPECT_EQ(p.lookAtCy, 0.5f);
}

// The mix with the original belongs to whichever pass writes the output, so applyMixInMain may be
// 1 only when neither glow nor the camera pass follows the main pass.
TEST_F(RenderRecord, MainPassWritesTheOutputOnlyWithoutGlowAndCamera)
{
    struct Case {
        double glow;
        bool autoFocus;
        int cameraActive, applyMixInMain;
    };
    // A glow of 0.0001 still counts as none, so the cut-off is a small threshold and not a
    // comparison with zero. The last row has no glow, but autoFocus alone brings in the camera
    // pass and takes the mix away from the main pass.
    for (const Case& c : {Case{0.0, false, 0, 1}, Case{0.0001, false, 0, 1},
                          Case{0.4, false, 0, 0}, Case{0.0, true, 1, 0}}) {
        effect.set(kParamGlowIntensity, number(c.glow));
        effect.set(kParamAutoFocus, number(c.autoFocus));
        const CRTParams p = effect.recordAt(0.0);
        EXPECT_EQ(p.cameraActive, c.cameraActive) << c.glow << " " << c.autoFocus;
        EXPECT_EQ(p.applyMixInMain, c.applyMixInMain) << c.glow << " " << c.autoFocus;
    }
}

TEST_F(RenderRecord, FrameAndSourceFollowTheHeldTimeEverythingElseTheRenderTime)
{
    effect.set(kParamScanSpeed, number(0.5));
    effect.set(kParamTransIn, number(1));
    effect.set(kParamTransInDur, number(20));
    // A value keyed to differ between the held time and the render time.
    effect.setKey(kParamPitch, -10.0, number(1.5));
    // The two keys give a slope of one pixel per frame, so pitch reveals the time it was read at.
    // For t = 12 the render time gives 1.5 + 22 = 23.5, while the held time 10 would give 21.5.
    effect.setKey(kParamPitch, 20.0, number(31.5));
    struct Case {
        int overlay;
        double hold, t;
        int frame;
    };
    // Only overlay 2 holds frames. With a hold of 5, t = 12 gives floor(12 / 5) * 5 = 10 and t =
    // -3 gives -5; a hold of 0.4 counts as 1, so 7.6 gives 7. Overlays 0 and 1 ignore the hold and
    // just drop the fraction, as in 12.5 to 12.
    const Case cases[] = {
        {2, 5.0, 12.0, 10}, {2, 0.4, 7.6, 7}, {2, 5.0, -3.0, -5}, {0, 5.0, 12.5, 12}, {1, 5.0, 9.5, 9},
    };
    for (const Case& c : cases) {
        effect.set(kParamOverlay, number(c.overlay));
        effect.set(kParamFrameHold, number(c.hold));
        const CRTParams p = effect.recordAt(c.t);
        SCOPED_TRACE(c.t);
        EXPECT_EQ(p.frame, c.frame);
        EXPECT_EQ(p.overlay, c.overlay);
        EXPECT_EQ(p.scanPhase, float(0.5 * c.t));
        EXPECT_FLOAT_EQ(p.pitch, float(1.5 + (c.t + 10.0)));
        // The entrance also runs on the render time: t = 12 gives 12 / 20 = 0.6, where the held
        // time 10 would give 0.5. The negative time is clamped to 0.
        EXPECT_EQ(p.transInProg, float(std::clamp(c.t / 20.0, 0.0, 1.0)));
    }
}

TEST_F(RenderRecord, RenderScaleXScalesThePixelLengths)
{
    effect.set(kParamPitch, number(6));
    effect.set(kParamJitterAmt, number(10));
    effect.set(kParamGlowRadius, number(1.5));
    struct Case {
        double sx, sy;
        float pitch, jitter, radius;
        int width;
    };
    // The last two rows scale the axes differently to show which one counts. Halving x alone
    // halves pitch, jitter and glow radius, while a y scale of 0.25 leaves all three as they were.
    for (const Case& c : {Case{1.0, 1.0, 6.0f, 10.0f, 1.5f, 64}, Case{0.5, 0.5, 3.0f, 5.0f, 0.75f, 32},
                          Case{0.5, 1.0, 3.0f, 5.0f, 0.75f, 32}, Case{1.0, 0.25, 6.0f, 10.0f, 1.5f, 64}}) {
        const CRTParams p = effect.recordAt(0.0, c.sx, c.sy);
        EXPECT_EQ(p.pitch, c.pitch) << c.sx << " x " << c.sy;
        EXPECT_EQ(p.jitterAmt, c.jitter) << c.sx << " x " << c.sy;
        EXPECT_EQ(p.glowRadius, c.radius) << c.sx << " x " << c.sy;
        EXPECT_EQ(p.width, c.width) << c.sx << " x " << c.sy;
    }
    // The pitch never falls below 0.05 pixels.
    effect.set(kParamPitch, number(0.06));
    // Half of 0.06 is 0.03, so the limit has to be applied after scaling; applied before, it would
    // let 0.03 through.
    EXPECT_EQ(effect.recordAt(0.0, 0.5, 0.5).pitch, 0.05f);
}

TEST_F(RenderRecord, CameraSamplesNeedMotionBlurAndACameraThatMovesOverTheShutter)
{
    struct Case {
        bool motionBlur;
        double mbQuality, shutter, zoomAtOne;
        int samples;
    };
    // A shutter of 180 degrees is half a frame, so the camera is compared at t = 0 and t = 0.5. A
    // zoom of 1.5 at t = 1 is 1.25 at the shutter end, and 1.0004 is 1.0002 there, which still
    // counts as motion. The quality is rounded to the sample count, 2.49 to 2 and 15.5 to 16.
    const Case cases[] = {
        {true, 8.0, 180.0, 1.5, 8},     {true, 2.49, 180.0, 1.5, 2},
        {true, 15.5, 180.0, 1.5, 16},   {true, 8.0, 180.0, 1.0004, 8},  // 0.0002 over the shutter
        {true, 8.0, 180.0, 1.0, 1},     // still camera
        {true, 8.0, 0.0, 1.5, 1},       // no shutter
        {false, 8.0, 180.0, 1.5, 1},
    };
    for (const Case& c : cases) {
        // The keys of the previous row have to go first, so that only this row's two keys decide
        // whether the camera moves.
        effect.instance().requireParam(kParamCamZoom).deleteAllKeys();
        effect.setKey(kParamCamZoom, 0.0, number(1.0));
        effect.setKey(kParamCamZoom, 1.0, number(c.zoomAtOne));
        effect.set(kParamMotionBlur, number(c.motionBlur));
        effect.set(kParamMbQuality, number(c.mbQuality));
        effect.set(kParamShutter, number(c.shutter));
        const CRTParams p = effect.recordAt(0.0);
        EXPECT_EQ(p.mbSamples, c.samples)
            << c.motionBlur << " " << c.mbQuality << " " << c.shutter << " " << c.zoomAtOne;
        // The bulge centre is not animated here, and a moving camera alone must not raise the
        // bulge's own sample count.
        EXPECT_EQ(p.bulgeMbSamples, 1);
    }
}

TEST_F(RenderRecord, ThePoseAtTheShutterEndGivesStateB)
{
    // Zoom 1 at t = 0 and 2 at t = 1; the shutter end of a render at 0 is 0.5.
    effect.setKey(kParamCamZoom, 0.0, number(1.0));
    // Zoom is linear between the keys, so it is 1.5 at the shutter end, and the camera distance is
    // the rest distance divided by zoom: 3.732 / 1.5 = 2.488. The test does not switch motion blur
    // on, so the end pose is expected whatever that switch says, unlike the bulge centre at the
    // shutter end, which needs it.
    effect.setKey(kParamCamZoom, 1.0, number(2.0));
    const CRTParams p = effect.recordAt(0.0);
    EXPECT_NEAR(p.focalDist, kRestDistance, 1e-5);
    EXPECT_NEAR(p.camPos[2], kRestDistance, 1e-5);
    EXPECT_NEAR(p.camPosB[2], kRestDistance / 1.5, 1e-5);
    EXPECT_NEAR(p.focusDepthB, kRestDistance / 1.5, 1e-5);
}

TEST_F(RenderRecord, TheFocusReactsToTheMoveSinceOneFrameEarlierOnlyWithACameraMotion)
{
    // Pan 0 one frame before the render time 5, 0.01 at it.
    effect.setKey(kParamCamPanX, 4.0, number(0.0));
    effect.setKey(kParamCamPanX, 5.0, number(0.01));
    effect.set(kParamMotionAmount, number(0.0));  // "Breathe" with no amount moves nothing
    // The reaction added to defocus is 8 times the pan since the previous frame at a strength of
    // 1, so 8 * 0.01 = 0.08.
    effect.set(kParamFocusReact, number(1.0));
    struct Case {
        int motion;
        double defocus;
        float expected;
    };
    // With a motion chosen, 0.1 becomes 0.18, and 1.45 would become 1.53 but stops at 1.5. The
    // rows with motion 0 have the same pan keys and must return defocus unchanged.
    const Case cases[] = {
        {0, 0.1, 0.1f},          // no motion: no reaction
        {0, 0.7, 0.7f},
        {7, 0.1, float(0.1) + float(8 * 0.01)},
        {7, 1.45, 1.5f},         // capped
    };
    for (const Case& c : cases) {
        effect.set(kParamCamMotion, number(c.motion));
        effect.set(kParamDefocus, number(c.defocus));
        EXPECT_NEAR(effect.recordAt(5.0).defocus, c.expected, 1e-6f) << c.motion << " " << c.defocus;
    }
}

TEST_F(RenderRecord, TheBulgeCentreAtTheShutterEndWithMotionBlur)
{
    // x = 32 at t = 0 and 48 at t = 1 on a 64 wide Source: 0.5 and 0.625 at 0.5.
    effect.setKey(kParamBulgeCenter, 0.0, numbers({32, 20}));
    effect.setKey(kParamBulgeCenter, 1.0, numbers({48, 20}));
    // This switch ties the blur and focus centres to the bulge, which is why the last two checks
    // of the loop can expect the bulge's position.
    effect.set(kParamAutoFocusBulge, number(1));
    struct Case {
        bool motionBlur;
        float bulgeCxB;
        int samples;
    };
    // With motion blur off, the centre at the shutter end falls back to the one at the render time
    // although the keys still move it. The 8 samples come from the quality default, which this
    // test leaves alone.
    for (const Case& c : {Case{true, 0.625f, 8}, Case{false, 0.5f, 1}}) {
        effect.set(kParamMotionBlur, number(c.motionBlur));
        const CRTParams p = effect.recordAt(0.0);
        EXPECT_EQ(p.bulgeCx, 0.5f);
        EXPECT_EQ(p.bulgeCxB, c.bulgeCxB);
        EXPECT_EQ(p.bulgeMbSamples, c.samples);
        // The blur and focus centres follow the bulge at the render time.
        EXPECT_EQ(p.blurCx, 0.5f);
        EXPECT_EQ(p.focusCx, 0.5f);
    }
}

TEST_F(RenderRecord, TheBlurFieldAppliesOnlyOutsideThe3DFocusMode)
{
    // All values differ from the zeros expected behind a closed gate, so a zero in the record can
    // only come from the gate.
    effect.set(kParamBlurInner, number(5));
    effect.set(kParamBlurOuter, number(9));
    effect.set(kParamBlurType, number(3));
    effect.set(kParamBlurAmount, number(40));
    effect.set(kParamBlurWidth, number(0.3));
    effect.set(kParamBlurRot, number(90));
    effect.set(kParamBlurAngle, number(180));
    struct Case {
        bool autoFocus, blurEnable;
        float inner, outer;
        int type;
    };
    // The gate opens only with autoFocus off and blurEnable on. The first row shows that autoFocus
    // wins even when the blur is enabled.
    for (const Case& c : {Case{true, true, 0, 0, 0}, Case{false, true, 5, 9, 3},
                          Case{false, false, 0, 0, 0}}) {
        effect.set(kParamAutoFocus, number(c.autoFocus));
        effect.set(kParamBlurEnable, number(c.blurEnable));
        const CRTParams p = effect.recordAt(0.0);
        SCOPED_TRACE(std::to_string(c.autoFocus) + " " + std::to_string(c.blurEnable));
        EXPECT_EQ(p.blurInner, c.inner);
        EXPECT_EQ(p.blurOuter, c.outer);
        EXPECT_EQ(p.blurType, c.type);
        // Filled whatever the gate.
        EXPECT_EQ(p.blurAmount, 40.0f);
        EXPECT_EQ(p.blurWidth, 0.3f);
        // The angles arrive in degrees and leave as cosine and sine. 90 and 180 degrees have no
        // exact value in radians, so the results that should be 0 get a tolerance, while 1 and -1
        // come out exact after rounding to float.
        EXPECT_NEAR(p.blurCos, 0.0f, 1e-6f);
        EXPECT_EQ(p.blurSin, 1.0f);
        EXPECT_EQ(p.blurAngCos, -1.0f);
        EXPECT_NEAR(p.blurAngSin, 0.0f, 1e-6f);
    }
}

TEST_F(RenderRecord, SwitchesAndOptionsBecomeTheirRecordValues)
{
    effect.set(kParamBulgeEnable, number(0));
    // The amount is set while the switch is off: the record has to show 0 and then return to 3
    // without the amount being set again.
    effect.set(kParamBulge, number(3));
    EXPECT_EQ(effect.recordAt(0.0).bulge, 0.0f);
    effect.set(kParamBulgeEnable, number(1));
    EXPECT_EQ(effect.recordAt(0.0).bulge, 3.0f);

    // Indexed by quality: the two lowest settings share one sample per axis.
    const int ssaa[] = {1, 1, 2, 3};
    for (int quality = 0; quality < 4; ++quality) {
        effect.set(kParamQuality, number(quality));
        EXPECT_EQ(effect.recordAt(0.0).ssaa, ssaa[quality]) << quality;
    }
}

TEST_F(RenderRecord, TransitionsRunOverTheSourceFrameRange)
{
    effect.set(kParamTransIn, number(1));
    effect.set(kParamTransOut, number(1));
    effect.set(kParamTransInDur, number(20));
    effect.set(kParamTransOutDur, number(20));
    effect.set(kParamTransDelay, number(5));
    struct Case {
        double t;
        float in, out;
    };
    // The entrance starts after the delay, so t = 15 gives (15 - 5) / 20 = 0.5. The exit counts
    // back from the end of the range, so t = 90 gives (100 - 90) / 20 = 0.5, and times past the
    // end stay at 0.
    for (const Case& c : {Case{0, 0, 1}, Case{5, 0, 1}, Case{15, 0.5f, 1}, Case{25, 1, 1},
                          Case{90, 1, 0.5f}, Case{100, 1, 0}, Case{110, 1, 0}}) {
        const CRTParams p = effect.recordAt(c.t);
        EXPECT_EQ(p.transInProg, c.in) << c.t;
        EXPECT_EQ(p.transOutProg, c.out) << c.t;
    }
    effect.set(kParamTransOutDur, number(0.5));  // counts as 1
    // With the duration raised to 1 the result is (100 - 99.5) / 1 = 0.5. Used as it is, 0.5 would
    // give 1.
    EXPECT_EQ(effect.recordAt(99.5).transOutProg, 0.5f);

    // One time only: no span, both fully present.
    effect.connectSource(steadyFrames(patternFrame({0, 0, 64, 40}), 5.0, 5.0));
    // Both transitions are still switched on, so the 1s below come from the missing span and not
    // from a transition being off.
    const CRTParams p = effect.recordAt(5.0);
    EXPECT_EQ(p.transInProg, 1.0f);
    EXPECT_EQ(p.transOutProg, 1.0f);
}

TEST(RenderRecordZeroSizeSource, CentresBecomeOffsetsWithAspectOne)
{
    // An optional Source leaves the output region to the project (8 x 6), so
    // a Source defined over no area at all still gets a render.
    EffectHost effect;
    // The bounds are x1 = 5, y1 = 7, x2 = 5, y2 = 7: a position but no extent, which would mean a
    // division by zero if the size were used directly.
    effect.connectSource(steadyFrames(patternFrame({5, 7, 5, 7})));
    effect.clipProps("Source").setInt(kOfxImageClipPropOptional, 1);
    const CRTParams p = effect.recordAt(0.0);
    EXPECT_EQ(p.width, 0);
    EXPECT_EQ(p.height, 0);
    // The default centre is the project's middle (4, 3).
    EXPECT_EQ(p.bulgeCx, -1.0f);
    // The size is raised to 1 by 1, so the centre turns into a plain distance from the corner: (4
    // - 5) / 1 = -1 and (3 - 7) / 1 = -4.
    EXPECT_EQ(p.bulgeCy, -4.0f);
    // The focus point (-1, -4) lies at ((2u - 1) * aspect, 2v - 1) on the card.
    const double aspect = 1.0;
    // From u = -1 and v = -4 the card position is (2 * -1 - 1, 2 * -4 - 1) = (-3, -9). The signs
    // vanish in the squares, so the expected depth is sqrt(9 + 81 + 13.93), about 10.19.
    const double dx = 3.0 * aspect, dy = 9.0;
    EXPECT_NEAR(p.focusDepth, std::sqrt(dx * dx + dy * dy + kRestDistance * kRestDistance), 1e-4);
}

}  // namespace
}  // namespace ostrel::test
