// The render set-up: the one place where parameter values become render
// values. Every parameter is read at the render time t; the camera pose also
// at the shutter end and, with a camera motion, one frame earlier; only the
// source image and `frame` use the held frame time.

#include <cmath>
#include <memory>

#include "CRTProcessor.h"
#include "OstrelCRTPlugin.h"
#include "RenderValues.h"
#include "camera/CameraActivity.h"
#include "camera/CameraFrame.h"

namespace ostrel {
namespace {

// Record fields are floats while the host hands out doubles; the explicit cast keeps the narrowing
// visible at each use.
float toFloat(double v)
{
    return static_cast<float>(v);
}

// Degrees to radians in double precision, stored as a float.
float radians(double degrees)
{
    return toFloat(degrees * 3.14159265358979 / 180.0);
}

// C arrays cannot be assigned whole, so the elements are copied one by one. Taking references to
// arrays of three makes another length a compile error.
void store(float (&to)[3], const float (&from)[3])
{
    for (int i = 0; i < 3; ++i)
        to[i] = from[i];
}

// A position as fractions of the Source region, not in pixels.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// Reads a canonical position and normalises it. With a region of 0..1920 by 0..1080, (960, 270)
// becomes (0.5, 0.25). Nothing is clamped, so a point outside the region gives a fraction below 0
// or above 1.
Point centreAt(OFX::Double2DParam& param, double time, const SourceNormaliser& source)
{
    double x = 0.0;
    double y = 0.0;
    param.getValueAtTime(time, x, y);
    return {source.u(x), source.v(y)};
}

// Turns the host's out-parameter read into a return value, so an option can be used inside an
// expression.
int choiceAt(OFX::ChoiceParam& param, double time)
{
    int option = 0;
    param.getValueAtTime(time, option);
    return option;
}

}  // namespace

// The pose as the keyframes give it, before any camera motion. The set-up passes each result
// through cameraPoseAt, and asks for up to three times: t, the shutter end and one frame earlier.
CameraPose OstrelCRTPlugin::keyedPoseAt(double time)
{
    CameraPose pose;
    pose.tiltX = camTiltX->getValueAtTime(time);
    pose.tiltY = camTiltY->getValueAtTime(time);
    pose.roll = camRoll->getValueAtTime(time);
    pose.zoom = camZoom->getValueAtTime(time);
    pose.panX = camPanX->getValueAtTime(time);
    pose.panY = camPanY->getValueAtTime(time);
    pose.dolly = dolly->getValueAtTime(time);
    return pose;
}

// Fetches and checks both images, fills the processor's record in place, then runs it. A failed
// check throws before the record is touched, so the order of these stages matters.
void OstrelCRTPlugin::setupAndProcess(CRTProcessor& processor, const OFX::RenderArguments& args)
{
    const double t = args.time;

    // Released on every path, the source first.
    std::unique_ptr<OFX::Image> dst(dstClip->fetchImage(t));
    if (!dst)
        OFX::throwSuiteStatusException(kOfxStatFailed);
    // When no image exists at the held time, the one at t stands in. `ts` itself keeps the held
    // value, so `p.frame` below still follows the hold.
    const double ts = heldFrameTime(t);
    std::unique_ptr<OFX::Image> src(srcClip->fetchImage(ts));
    if (!src && ts != t)
        src.reset(srcClip->fetchImage(t));
    if (!src)
        OFX::throwSuiteStatusException(kOfxStatFailed);
    // No conversion takes place here, so a pair that differs in bit depth or components is
    // refused.
    if (src->getPixelDepth() != dst->getPixelDepth() ||
        src->getPixelComponents() != dst->getPixelComponents())
        OFX::throwSuiteStatusException(kOfxStatErrValue);

    // The horizontal scale alone converts lengths to render pixels: pitch, jitter and glow radius.
    // At half scale a pitch of 6 becomes 3.
    const float rsx = toFloat(args.renderScale.x);
    const OfxRectD rod = srcClip->getRegionOfDefinition(t);
    const SourceNormaliser source(rod.x1, rod.y1, rod.x2, rod.y2);
    const float aspect = toFloat(source.aspect());

    // A reference, so each assignment below writes straight into the processor's record. The reset
    // first gives any field not assigned here its default.
    CRTParams& p = processor.record();
    p = CRTParams{};

    // Camera: states A at t and B at the shutter end, with the motion
    // settings of t for every pose.
    const bool motionBlurOn = motionBlur->getValueAtTime(t);
    const int motionType = choiceAt(*camMotion, t);
    CameraMotion motion;
    motion.type = motionType;
    motion.speed = motionSpeed->getValueAtTime(t);
    motion.amount = motionAmount->getValueAtTime(t);
    // A shutter of 360 degrees spans one whole frame: 180 degrees at t = 10 puts the shutter end
    // at 10.5.
    const double tB = t + shutter->getValueAtTime(t) / 360.0;
    const CameraPose poseA = cameraPoseAt(keyedPoseAt(t), motion, t);
    const CameraPose poseB = cameraPoseAt(keyedPoseAt(tB), motion, tB);
    float reactedDefocus = 0.0f;
    if (motionType > 0) {
        // The earlier pose lets the defocus react to movement since the last frame. Without a
        // camera motion the other branch passes one pose twice and a reaction of 0, and skips
        // these extra parameter reads.
        const CameraPose posePrev = cameraPoseAt(keyedPoseAt(t - 1.0), motion, t - 1.0);
        reactedDefocus = reactiveDefocus(defocus->getValueAtTime(t), motionType, poseA, posePrev,
                                         focusReact->getValueAtTime(t));
    } else {
        reactedDefocus = reactiveDefocus(defocus->getValueAtTime(t), motionType, poseA, poseA, 0.0);
    }
    // Read once at t and used for both camera states, so a keyed field of view does not change
    // within the shutter.
    const float tanHalfFov = tanHalfFovFor(camFov->getValueAtTime(t));
    const CameraFrame frameA = cameraFrameFor(poseA, tanHalfFov, aspect);
    const CameraFrame frameB = cameraFrameFor(poseB, tanHalfFov, aspect);
    const int samples = motionBlurSamples(mbQuality->getValueAtTime(t));
    // With motion blur off the B state is still computed and stored, but the camera's sample count
    // stays 1.
    const bool cameraMoves = motionBlurOn && cameraMovesOverShutter(poseA, poseB);

    // Centres.
    const Point bulgeA = centreAt(*bulgeCenter, t, source);
    // Without motion blur both ends are the same point, which makes the movement test below come
    // out false.
    const Point bulgeB = motionBlurOn ? centreAt(*bulgeCenter, tB, source) : bulgeA;
    const bool followBulge = autoFocusBulge->getValueAtTime(t);
    // Following the bulge overrides both centres, using its position at t rather than at the
    // shutter end.
    const Point blurCentre = followBulge ? bulgeA : centreAt(*blurCenter, t, source);
    const Point focusCentre = followBulge ? bulgeA : centreAt(*focus3dCenter, t, source);

    // The blur field applies only outside the 3D focus mode.
    const bool focusMode = autoFocus->getValueAtTime(t);
    // When false, the inner and outer blur and the blur type are stored as 0, whatever their
    // parameters say.
    const bool blurField = !focusMode && blurEnable->getValueAtTime(t);

    // The sizes stay 0 in this function; they are set by the time a record reaches
    // testhooks::recordRendered.
    p.width = 0;
    p.height = 0;
    p.maskType = choiceAt(*maskType, t);
    // The floor applies after scaling, so the pitch stays above zero at small render scales: 0.08
    // at half scale is 0.04 and is raised to 0.05.
    p.pitch = std::fmax(0.05f, toFloat(pitch->getValueAtTime(t)) * rsx);
    p.fillRatio = toFloat(fillRatio->getValueAtTime(t));
    p.softness = toFloat(cellSoftness->getValueAtTime(t));
    p.maskStrength = toFloat(maskStrength->getValueAtTime(t));
    p.brightComp = toFloat(brightComp->getValueAtTime(t));
    p.pixelate = toFloat(pixelate->getValueAtTime(t));
    p.scanIntensity = toFloat(scanIntensity->getValueAtTime(t));
    p.scanWidth = toFloat(scanWidth->getValueAtTime(t));
    p.scanSoftness = toFloat(scanSoftness->getValueAtTime(t));
    // Depends on t alone, with no running total kept between renders, so frames can render in any
    // order. A speed of 0.5 at t = 20 gives 10.
    p.scanPhase = toFloat(scanSpeed->getValueAtTime(t) * t);
    p.bulge = bulgeEnable->getValueAtTime(t) ? toFloat(bulge->getValueAtTime(t)) : 0.0f;
    p.vignette = toFloat(vignette->getValueAtTime(t));
    p.mixAmt = toFloat(mix->getValueAtTime(t));
    // Flooring comes before the conversion because truncation rounds negative times up: -0.5 must
    // give -1, not 0.
    p.frame = saturatingInt(std::floor(ts));
    p.seed = seed->getValueAtTime(t);
    p.aberration = toFloat(aberration->getValueAtTime(t));
    p.noiseAmt = toFloat(noiseAmt->getValueAtTime(t));
    p.flickerAmt = toFloat(flickerAmt->getValueAtTime(t));
    p.rollingBand = toFloat(rollingBand->getValueAtTime(t));
    p.jitterAmt = toFloat(jitterAmt->getValueAtTime(t)) * rsx;
    p.lineTear = toFloat(lineTear->getValueAtTime(t));
    p.dropout = toFloat(dropout->getValueAtTime(t));
    p.posterize = toFloat(posterize->getValueAtTime(t));
    {
        double r = 1.0, g = 1.0, b = 1.0;
        screenTint->getValueAtTime(t, r, g, b);
        p.tintR = toFloat(r);
        p.tintG = toFloat(g);
        p.tintB = toFloat(b);
    }
    p.glowIntensity = toFloat(glowIntensity->getValueAtTime(t));
    p.glowThreshold = toFloat(glowThreshold->getValueAtTime(t));
    p.glowRadius = toFloat(glowRadius->getValueAtTime(t)) * rsx;
    store(p.camPos, frameA.camPos);
    store(p.camRight, frameA.camRight);
    store(p.camUp, frameA.camUp);
    store(p.camFwd, frameA.camFwd);
    p.tanHalfFov = tanHalfFov;
    p.focalDist = frameA.dist;
    p.defocus = reactedDefocus;
    p.depthBlur = toFloat(depthBlur->getValueAtTime(t));
    p.edgeSoft = toFloat(edgeSoft->getValueAtTime(t));
    p.bulgeCx = toFloat(bulgeA.x);
    p.bulgeCy = toFloat(bulgeA.y);
    p.bulgeCxB = toFloat(bulgeB.x);
    p.bulgeCyB = toFloat(bulgeB.y);
    // Compares the narrowed values the record really holds. The threshold is a fraction of the
    // source: about 0.02 pixels on a width of 1920.
    const bool bulgeMoves =
        std::fabs(p.bulgeCxB - p.bulgeCx) + std::fabs(p.bulgeCyB - p.bulgeCy) > 1e-5f;
    // Counted apart from the camera's samples, so a moving bulge under a still camera is sampled
    // while `mbSamples` remains 1.
    p.bulgeMbSamples = motionBlurOn && bulgeMoves ? samples : 1;
    p.blurInner = blurField ? toFloat(blurInner->getValueAtTime(t)) : 0.0f;
    p.blurOuter = blurField ? toFloat(blurOuter->getValueAtTime(t)) : 0.0f;
    p.blurCx = toFloat(blurCentre.x);
    p.blurCy = toFloat(blurCentre.y);
    p.blurWidth = toFloat(blurWidth->getValueAtTime(t));
    p.blurFalloff = toFloat(blurFalloff->getValueAtTime(t));
    p.blurAspect = toFloat(blurAspect->getValueAtTime(t));
    {
        const float rot = radians(blurRot->getValueAtTime(t));
        p.blurCos = std::cos(rot);
        p.blurSin = std::sin(rot);
    }
    p.mono = toFloat(mono->getValueAtTime(t));
    p.linearWorkflow = 0;
    p.autoExposure = 0;
    p.brightness = toFloat(brightness->getValueAtTime(t));
    p.inputGamma = toFloat(inputGamma->getValueAtTime(t));
    p.satBoost = toFloat(satBoost->getValueAtTime(t));
    p.tonemap = toFloat(tonemap->getValueAtTime(t));
    p.bulbRefl = toFloat(bulbRefl->getValueAtTime(t));
    p.ssaa = supersamplingFor(choiceAt(*quality, t));
    p.smear = toFloat(smear->getValueAtTime(t));
    p.ghosting = toFloat(ghosting->getValueAtTime(t));
    p.autoFocus = focusMode ? 1 : 0;
    p.focusDepth = focusDepthFor(frameA, toFloat(focusCentre.x), toFloat(focusCentre.y), aspect);
    p.focusRange = toFloat(focusRange->getValueAtTime(t));
    p.focusCx = toFloat(focusCentre.x);
    p.focusCy = toFloat(focusCentre.y);
    // Constants here; no parameter is read for them.
    p.lookAtEnable = 0;
    p.lookAtCx = 0.5f;
    p.lookAtCy = 0.5f;
    p.dolly = toFloat(poseA.dolly);
    p.edgeMode = choiceAt(*edgeMode, t);
    {
        double r = 0.0, g = 0.0, b = 0.0;
        bgColor->getValueAtTime(t, r, g, b);
        p.bgR = toFloat(r);
        p.bgG = toFloat(g);
        p.bgB = toFloat(b);
    }
    // One sample when the camera holds still over the shutter or motion blur is off.
    p.mbSamples = cameraMoves ? samples : 1;
    store(p.camPosB, frameB.camPos);
    store(p.camRightB, frameB.camRight);
    store(p.camUpB, frameB.camUp);
    store(p.camFwdB, frameB.camFwd);
    p.tanHalfFovB = tanHalfFov;
    // Same focus centre as for state A but seen from frame B, so the depth can change as the
    // camera moves.
    p.focusDepthB = focusDepthFor(frameB, toFloat(focusCentre.x), toFloat(focusCentre.y), aspect);
    p.transIn = choiceAt(*transIn, t);
    p.transOut = choiceAt(*transOut, t);
    {
        // A clip with a single time yields an empty span, and both progress values are then 1.
        const OfxRangeD range = srcClip->getFrameRange();
        const TransitionSpan span = transitionSpanFor(range.min, range.max);
        p.transInProg = toFloat(entranceProgress(p.transIn, span, t, transDelay->getValueAtTime(t),
                                                 transInDur->getValueAtTime(t)));
        p.transOutProg =
            toFloat(exitProgress(p.transOut, span, t, transOutDur->getValueAtTime(t)));
    }
    p.transStrength = toFloat(transStrength->getValueAtTime(t));
    p.overlay = choiceAt(*overlay, t);
    p.overlayAmt = toFloat(overlayAmt->getValueAtTime(t));
    p.blurType = blurField ? choiceAt(*blurType, t) : 0;
    p.blurAmount = toFloat(blurAmount->getValueAtTime(t));
    {
        const float angle = radians(blurAngle->getValueAtTime(t));
        p.blurAngCos = std::cos(angle);
        p.blurAngSin = std::sin(angle);
    }

    // Filled after the record, so the decision uses the final values, such as the defocus after
    // its reaction and a blur type already zeroed when the field is off.
    CameraActivityInputs activity;
    activity.autoFocus = focusMode;
    activity.camMotion = motionType;
    activity.pose = poseA;
    activity.motionBlurMoves = cameraMoves;
    activity.edgeMode = p.edgeMode;
    activity.depthBlur = p.depthBlur;
    activity.defocus = p.defocus;
    activity.blurFieldOn = blurField;
    activity.blurAmount = p.blurAmount;
    activity.blurType = p.blurType;
    activity.blurInner = p.blurInner;
    activity.blurOuter = p.blurOuter;
    p.cameraActive = isCameraActive(activity);
    // Needs `cameraActive` from the line above. An intensity of 0.5 or an active camera is each
    // enough to give 0.
    p.applyMixInMain = p.glowIntensity <= 1e-4f && p.cameraActive == 0 ? 1 : 0;

    // The processor gets raw pointers; `dst` and `src` keep ownership and live until process() has
    // returned. All setters must run before process().
    processor.setDstImg(dst.get());
    processor.setSrcImg(src.get());
    processor.setRenderWindow(args.renderWindow);
    processor.setGPURenderArgs(args);
    processor.process();
}

}  // namespace ostrel
