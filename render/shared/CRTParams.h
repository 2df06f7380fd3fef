// The render record: every setting of one render, filled once by the render
// set-up and read by both renderers. The GPU receives its bytes unchanged, so
// the layout is an interface: only 32-bit ints and floats, camera vectors as
// float[3] (never a vector type, which would pad and shift later fields).
// The layout is asserted field by field in render/CRTParams.h.
#pragma once

namespace ostrel {

struct CRTParams {
    int width;
    int height;
    int maskType;
    float pitch;
    float fillRatio;
    float softness;
    float maskStrength;
    float brightComp;
    float pixelate;
    float scanIntensity;
    float scanWidth;
    float scanSoftness;
    float scanPhase;
    float bulge;
    float vignette;
    float mixAmt;
    int applyMixInMain;
    int frame;
    int seed;
    float aberration;
    float noiseAmt;
    float flickerAmt;
    float rollingBand;
    float jitterAmt;
    float lineTear;
    float dropout;
    float posterize;
    float tintR;
    float tintG;
    float tintB;
    float glowIntensity;
    float glowThreshold;
    float glowRadius;
    int cameraActive;
    float camPos[3];
    float camRight[3];
    float camUp[3];
    float camFwd[3];
    float tanHalfFov;
    float focalDist;
    float defocus;
    float depthBlur;
    float edgeSoft;
    float bulgeCx;
    float bulgeCy;
    float bulgeCxB;
    float bulgeCyB;
    int bulgeMbSamples;
    float blurInner;
    float blurOuter;
    float blurCx;
    float blurCy;
    float blurWidth;
    float blurFalloff;
    float blurAspect;
    float blurCos;
    float blurSin;
    float mono;
    int linearWorkflow;
    int autoExposure;
    float brightness;
    float inputGamma;
    float satBoost;
    float tonemap;
    float bulbRefl;
    int ssaa;
    float smear;
    float ghosting;
    int autoFocus;
    float focusDepth;
    float focusRange;
    float focusCx;
    float focusCy;
    int lookAtEnable;
    float lookAtCx;
    float lookAtCy;
    float dolly;
    int edgeMode;
    float bgR;
    float bgG;
    float bgB;
    int mbSamples;
    float camPosB[3];
    float camRightB[3];
    float camUpB[3];
    float camFwdB[3];
    float tanHalfFovB;
    float focusDepthB;
    int transIn;
    int transOut;
    float transInProg;
    float transOutProg;
    float transStrength;
    int overlay;
    float overlayAmt;
    int blurType;
    float blurAmount;
    float blurAngCos;
    float blurAngSin;
};

}  // namespace ostrel
