#include "CRTProcessor.h"

#include <climits>
#include <cstdint>
#include <new>

#include "MetalKernel.h"
#include "RenderCPU.h"
#include "TestHooks.h"

namespace ostrel {
namespace {

RgbaRows rowsOf(OFX::Image& image)
{
    return {image.getPixelData(), image.getBounds(), image.getRowBytes()};
}

bool isRgbaFloat(const OFX::Image& image)
{
    return image.getPixelDepth() == OFX::eBitDepthFloat &&
           image.getPixelComponents() == OFX::ePixelComponentRGBA;
}

// The renderer reads the source as floats, so it must be aligned as floats.
bool isFloatAligned(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % alignof(float) == 0;
}

// Floats of a w x h RGBA frame; std::bad_alloc when no vector can hold them.
std::size_t frameFloats(std::int64_t w, std::int64_t h, std::size_t maxFloats)
{
    // w and h are at most INT_MAX here, so w * h fits in 64 bits.
    const std::int64_t pixels = w * h;
    if (static_cast<std::uint64_t>(pixels) > maxFloats / 4)
        throw std::bad_alloc();
    return static_cast<std::size_t>(pixels) * 4;
}

}  // namespace

CRTProcessor::CRTProcessor(OFX::ImageEffect& effect) : OFX::ImageProcessor(effect) {}

CRTProcessor::~CRTProcessor() = default;

void CRTProcessor::preProcess()
{
    // The render set-up always hands both images over.
    if (!srcImg || !_dstImg)
        OFX::throwSuiteStatusException(kOfxStatFailed);
    // The clip's format was checked, but the images are the host's word:
    // 16-byte pixels in rows that do not overlap, sizes the record can hold.
    if (!isRgbaFloat(*srcImg) || !isRgbaFloat(*_dstImg))
        OFX::throwSuiteStatusException(kOfxStatErrImageFormat);
    srcRows = rowsOf(*srcImg);
    dstRows = rowsOf(*_dstImg);
    if (!hasUsableRows(srcRows) || !hasUsableRows(dstRows) ||
        widthOf(srcRows.bounds) > INT_MAX || heightOf(srcRows.bounds) > INT_MAX)
        OFX::throwSuiteStatusException(kOfxStatErrImageFormat);
}

// The whole source frame goes to the kernels, which address both buffers as
// packed frames over the source bounds; images that are not laid out so
// cannot be re-addressed on the GPU and are declined.
void CRTProcessor::processImagesMetal()
{
    const OfxRectI& s = srcRows.bounds;
    const OfxRectI& d = dstRows.bounds;
    const bool sameBounds = s.x1 == d.x1 && s.y1 == d.y1 && s.x2 == d.x2 && s.y2 == d.y2;
    if (!sameBounds || !hasPackedRows(srcRows) || !hasPackedRows(dstRows))
        OFX::throwSuiteStatusException(kOfxStatErrImageFormat);
    params.width = static_cast<int>(widthOf(s));
    params.height = static_cast<int>(heightOf(s));
    testhooks::recordRendered(params);
    RunMetalKernel(_pMetalCmdQ, params, static_cast<const float*>(srcRows.origin),
                   static_cast<float*>(dstRows.origin));
}

void CRTProcessor::multiThreadProcessImages(OfxRectI window)
{
    CRTParams sized = params;
    sized.width = static_cast<int>(widthOf(srcRows.bounds));
    sized.height = static_cast<int>(heightOf(srcRows.bounds));
    renderOnce.run([&] { renderIntoFrameBuffer(sized); });

    const float* frame = frameBuffer.empty() ? nullptr : frameBuffer.data();
    copyBand(frame, srcRows.bounds, dstRows, window, [this] { return _effect.abort(); });
}

void CRTProcessor::renderIntoFrameBuffer(const CRTParams& sized)
{
    const std::size_t floats = frameFloats(sized.width, sized.height, frameBuffer.max_size());
    if (testhooks::frameBufferRefused(floats))
        throw std::bad_alloc();
    // From zeros every time: a run that failed half-way leaves nothing behind.
    frameBuffer.assign(floats, 0.0f);

    const float* src = static_cast<const float*>(srcRows.origin);
    if (!hasPackedRows(srcRows) || !isFloatAligned(srcRows.origin)) {
        packRows(srcRows, packedSrc);
        src = packedSrc.data();
    }
    testhooks::recordRendered(sized);
    OstrelCRT_RenderCPU(sized, src, frameBuffer.data());
}

}  // namespace ostrel
