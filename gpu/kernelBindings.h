// The buffer indices of the eight kernels, named once: the kernel text binds
// its arguments with them, the C++ adapters read the stand-in's bindings with
// them and the pass graph encodes with them. Plain enums, so they are
// integer constants in both languages.
#pragma once

namespace ostrel {

// "OstrelCRTMain": the screen model over the full frame.
enum MainPassBinding {
    kMainSource = 0,
    kMainOutput = 8,   // the output image, or the base image
    kMainParams = 11,
    kMainAvgLuma = 12  // four floats, the first the average luma
};

// "GlowExtract": highlights of the base image into glow level 1.
enum GlowExtractBinding {
    kExtractBase = 0,
    kExtractOut = 1,
    kExtractLevel = 2,  // BlurParams of level 1
    kExtractParams = 11
};

// "GlowBlurH" and "GlowBlurV": one level blurred into another of its size.
enum GlowBlurBinding {
    kBlurIn = 0,
    kBlurOut = 1,
    kBlurLevel = 2  // BlurParams of the level, with the tap step
};

// "GlowDown": the 2 x 2 box halving of a level.
enum GlowDownBinding {
    kDownIn = 0,
    kDownOut = 1,
    kDownLevel = 2,   // BlurParams of the output level
    kDownInLevel = 3  // BlurParams of the input level
};

// "GlowComposite": the three glow levels onto the base image.
enum GlowCompositeBinding {
    kCompositeSource = 0,
    kCompositeBase = 1,
    kCompositeL1 = 2,
    kCompositeL2 = 3,
    kCompositeL3 = 4,
    kCompositeB1 = 5,
    kCompositeB2 = 6,
    kCompositeB3 = 7,
    kCompositeOutput = 8,  // the output image, or the screen image
    kCompositeParams = 11
};

// "CameraPass": the screen image as a card filmed by the camera.
enum CameraPassBinding {
    kCameraSource = 0,
    kCameraL0 = 1,  // L1 to L5 follow at 2 to 6
    kCameraL1 = 2,
    kCameraL2 = 3,
    kCameraL3 = 4,
    kCameraL4 = 5,
    kCameraL5 = 6,
    kCameraMips = 7,  // MipSizes
    kCameraOutput = 8,
    kCameraParams = 11
};

// "AvgLuma": the mean luma of a small level, in one thread.
enum AvgLumaBinding {
    kLumaIn = 0,
    kLumaOut = 1,  // four floats
    kLumaLevel = 2
};

}  // namespace ostrel
