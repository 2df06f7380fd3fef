/*
 * Runs one render over a window, either on a single GPU path or on CPU threads that each take a
 * horizontal band. process() drives it: it checks the window, calls preProcess, takes one path,
 * then calls postProcess. On the CPU path renderThreadCount sets the number of threads and
 * multiThreadFunction turns a thread's index into its band. The render window and the GPU
 * arguments must be set before process() is called.
 */
#include "ofxsProcessing.h"

#include <algorithm>
#include <cstdint>

namespace OFX {

namespace Private {

// Gives thread threadIndex its rows of the window. False means there is nothing for this thread,
// and band is then left untouched.
bool renderWindowBand(const OfxRectI& window, unsigned int threadIndex, unsigned int nThreads,
                      OfxRectI& band) {
  const std::int64_t h = static_cast<std::int64_t>(window.y2) - window.y1;
  if (h <= 0 || nThreads == 0) return false;
  // Rounds up so that the bands cover every row. With h = 10 and 4 threads dy is 3, giving rows
  // 0-3, 3-6, 6-9 and 9-10. With h = 5 dy is 2, and the fourth thread would start at 6, so it gets
  // no band.
  const std::int64_t dy = (h + nThreads - 1) / nThreads;
  const std::int64_t first = static_cast<std::int64_t>(threadIndex) * dy;
  if (first >= h) return false;
  const std::int64_t end = std::min(first + dy, h);
  band = window;
  band.y1 = static_cast<int>(window.y1 + first);
  band.y2 = static_cast<int>(window.y1 + end);
  return true;
}

// Allows one thread per 4096 pixels, up to the CPU count and at least one. A 100 x 100 window has
// 10000 pixels, so it gets 2 threads however many CPUs there are.
unsigned int renderThreadCount(int w, int h, unsigned int nCPUs) {
  if (w <= 0 || h <= 0) return 1;
  // 64-bit: 4096 columns times a tall window overflows an int.
  const std::int64_t pixels = std::min<std::int64_t>(w, 4096) * h;
  const std::int64_t byPixels = pixels / 4096;
  const std::int64_t n = std::min<std::int64_t>(std::max(nCPUs, 1u), byPixels);
  return static_cast<unsigned int>(std::max<std::int64_t>(1, n));
}

}  // namespace Private

ImageProcessor::ImageProcessor(OFX::ImageEffect& effect)
    : _effect(effect),
      _dstImg(nullptr),
      _renderWindow{0, 0, 0, 0},
      _isEnabledOpenCLRender(false),
      _isEnabledCudaRender(false),
      _isEnabledMetalRender(false),
      _pOpenCLCmdQ(nullptr),
      _pCudaStream(nullptr),
      _pMetalCmdQ(nullptr) {}

ImageProcessor::~ImageProcessor() = default;

// A queue or stream is copied only when its flag is set; otherwise the member keeps its earlier
// value, so read it only under that flag.
void ImageProcessor::setGPURenderArgs(const OFX::RenderArguments& args) {
  _isEnabledOpenCLRender = args.isEnabledOpenCLRender;
  _isEnabledCudaRender = args.isEnabledCudaRender;
  _isEnabledMetalRender = args.isEnabledMetalRender;
  if (_isEnabledOpenCLRender) _pOpenCLCmdQ = args.pOpenCLCmdQ;
  if (_isEnabledCudaRender) _pCudaStream = args.pCudaStream;
  if (_isEnabledMetalRender) _pMetalCmdQ = args.pMetalCmdQ;
}

void ImageProcessor::multiThreadFunction(unsigned int threadId, unsigned int nThreads) {
  OfxRectI band;
  if (Private::renderWindowBand(_renderWindow, threadId, nThreads, band))
    multiThreadProcessImages(band);
}

// The base versions of the four processing methods throw, so a subclass must override each path
// that can be enabled for it.
void ImageProcessor::processImagesOpenCL() { throwSuiteStatusException(kOfxStatErrUnsupported); }

void ImageProcessor::processImagesCUDA() { throwSuiteStatusException(kOfxStatErrUnsupported); }

void ImageProcessor::processImagesMetal() { throwSuiteStatusException(kOfxStatErrUnsupported); }

void ImageProcessor::multiThreadProcessImages(OfxRectI) {
  throwSuiteStatusException(kOfxStatErrUnsupported);
}

void ImageProcessor::process() {
  const OfxRectI& w = _renderWindow;
  if (_dstImg) {
    const OfxRectI& b = _dstImg->getBounds();
    // A window not fully inside the destination is skipped whole, not clipped, and preProcess and
    // postProcess do not run. Without a destination image this test is left out.
    if (!(b.x1 <= w.x1 && w.x2 <= b.x2 && b.y1 <= w.y1 && w.y2 <= b.y2)) return;
  }
  if (w.x1 >= w.x2 || w.y1 >= w.y2) return;

  preProcess();
  // If several flags are set, the first in this order wins: OpenCL, CUDA, Metal.
  if (_isEnabledOpenCLRender) {
    processImagesOpenCL();
  } else if (_isEnabledCudaRender) {
    processImagesCUDA();
  } else if (_isEnabledMetalRender) {
    processImagesMetal();
  } else {
    const std::int64_t width = static_cast<std::int64_t>(w.x2) - w.x1;
    const std::int64_t height = static_cast<std::int64_t>(w.y2) - w.y1;
    multiThread(Private::renderThreadCount(
        static_cast<int>(std::min<std::int64_t>(width, INT32_MAX)),
        static_cast<int>(std::min<std::int64_t>(height, INT32_MAX)), MultiThread::getNumCPUs()));
  }
  // Not reached when a path above throws, so cleanup that must happen on failure cannot rely on
  // it.
  postProcess();
}

}  // namespace OFX
