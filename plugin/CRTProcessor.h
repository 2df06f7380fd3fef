#pragma once

#include <vector>

#include "CRTParams.h"
#include "ImageRows.h"
#include "RenderOnce.h"
#include "ofxsProcessing.h"

namespace ostrel {

// The pixel work of one render call. The render set-up fills the images, the
// window and the record, then calls process(). On the CPU the first band to
// arrive renders the whole source frame once into `frameBuffer`; each band
// then copies its rows into the output.
class CRTProcessor final : public OFX::ImageProcessor {
public:
    explicit CRTProcessor(OFX::ImageEffect& effect);
    ~CRTProcessor() override;

    // The Source image at the held frame time; not owned.
    void setSrcImg(OFX::Image* v) { srcImg = v; }

    // Filled in place by the render set-up; `width` and `height` are set
    // here from the source bounds just before the renderer runs.
    CRTParams& record() { return params; }

    // Declines images whose rows cannot be used (kOfxStatErrImageFormat).
    void preProcess() override;
    void processImagesMetal() override;
    void multiThreadProcessImages(OfxRectI window) override;

private:
    void renderIntoFrameBuffer(const CRTParams& sized);

    OFX::Image* srcImg = nullptr;
    CRTParams params{};
    std::vector<float> frameBuffer;
    RenderOnce renderOnce;

    // Set by preProcess from the two images.
    RgbaRows srcRows;
    RgbaRows dstRows;
    // A packed copy of the source, made only when the host's rows have gaps
    // or run top-down.
    std::vector<float> packedSrc;
};

}  // namespace ostrel
