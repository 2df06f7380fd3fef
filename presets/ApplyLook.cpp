// Writing a built-in look or a blur look into the effect's parameters. Every
// write is a plain set-value (never a key at a time), and none of the names
// written is one that changedParam acts on, so a look sets off nothing more.

#include "BuiltinLooks.h"
#include "OstrelCRTPlugin.h"

namespace ostrel {
namespace {

// A look's SourceNormalised position across the Source region of definition,
// taken as it is (no minimum size).
void writeCentre(OFX::Double2DParam& param, const OfxRectD& rod, const double (&at)[2])
{
    param.setValue(rod.x1 + (rod.x2 - rod.x1) * at[0], rod.y1 + (rod.y2 - rod.y1) * at[1]);
}

}  // namespace

void OstrelCRTPlugin::applyPreset(const CRTPreset& look, double time)
{
    maskType->setValue(look.maskType);
    pitch->setValue(look.pitch);
    fillRatio->setValue(look.fillRatio);
    cellSoftness->setValue(look.cellSoftness);
    maskStrength->setValue(look.maskStrength);
    brightComp->setValue(look.brightComp);
    pixelate->setValue(look.pixelate);
    scanIntensity->setValue(look.scanIntensity);
    scanWidth->setValue(look.scanWidth);
    scanSoftness->setValue(look.scanSoftness);
    scanSpeed->setValue(look.scanSpeed);
    bulge->setValue(look.bulge);

    vignette->setValue(look.vignette);
    aberration->setValue(look.aberration);
    posterize->setValue(look.posterize);
    mono->setValue(look.mono);
    screenTint->setValue(look.screenTint[0], look.screenTint[1], look.screenTint[2]);

    flickerAmt->setValue(look.flickerAmt);
    rollingBand->setValue(look.rollingBand);
    jitterAmt->setValue(look.jitterAmt);
    lineTear->setValue(look.lineTear);
    dropout->setValue(look.dropout);
    noiseAmt->setValue(look.noiseAmt);
    seed->setValue(look.seed);

    glowIntensity->setValue(look.glowIntensity);
    glowThreshold->setValue(look.glowThreshold);
    glowRadius->setValue(look.glowRadius);

    blurInner->setValue(look.blurInner);
    blurOuter->setValue(look.blurOuter);
    blurWidth->setValue(look.blurWidth);
    blurFalloff->setValue(look.blurFalloff);
    blurAspect->setValue(look.blurAspect);
    blurRot->setValue(look.blurRot);

    camTiltX->setValue(look.camTiltX);
    camTiltY->setValue(look.camTiltY);
    camRoll->setValue(look.camRoll);
    camZoom->setValue(look.camZoom);
    camPanX->setValue(look.camPanX);
    camPanY->setValue(look.camPanY);
    camFov->setValue(look.camFov);
    defocus->setValue(look.defocus);
    depthBlur->setValue(look.depthBlur);
    edgeSoft->setValue(look.edgeSoft);

    smear->setValue(look.smear);
    ghosting->setValue(look.ghosting);

    autoFocusBulge->setValue(false);
    dolly->setValue(look.dolly);
    autoFocus->setValue(look.autoFocus != 0);
    if (look.autoFocus != 0)
        focusRange->setValue(look.focusRange);
    camMotion->setValue(look.camMotion);
    // Looks without a motion hold 0 here, below the range of motionSpeed.
    if (look.camMotion > 0) {
        motionSpeed->setValue(look.motionSpeed);
        motionAmount->setValue(look.motionAmount);
        focusReact->setValue(look.focusReact);
    }

    // The centres need the Source frame; without it they keep their values,
    // and a failure here leaves everything above written.
    try {
        if (!srcClip || !srcClip->isConnected())
            return;
        const OfxRectD rod = srcClip->getRegionOfDefinition(time);
        writeCentre(*bulgeCenter, rod, look.bulgeCenter);
        writeCentre(*blurCenter, rod, look.blurCenter);
        if (look.autoFocus != 0)
            writeCentre(*focus3dCenter, rod, look.focus3dCenter);
    } catch (...) {
    }
}

void OstrelCRTPlugin::applyBlurPreset()
{
    int option = 0;
    blurPreset->getValue(option);
    if (option < 1 || option > kBlurPresetCount)
        return;
    const CRTBlurPreset& look = kBlurPresets[option - 1];

    blurEnable->setValue(true);
    blurInner->setValue(look.blurInner);
    blurOuter->setValue(look.blurOuter);
    blurWidth->setValue(look.blurWidth);
    blurFalloff->setValue(look.blurFalloff);
    blurAspect->setValue(look.blurAspect);
    blurRot->setValue(0.0);
    smear->setValue(look.smear);
    ghosting->setValue(look.ghosting);
    defocus->setValue(look.defocus);
    depthBlur->setValue(0.0);
    autoFocus->setValue(look.autoFocus != 0);
    focusRange->setValue(look.focusRange);
}

}  // namespace ostrel
