#ifndef OFXS_PROCESSING_H
#define OFXS_PROCESSING_H

// OpenFX Support library: the image processor, the base of a render call's
// pixel work on the CPU (in row bands over the host's threads) or on a GPU.

#include "ofxsImageEffect.h"
#include "ofxsMultiThread.h"

namespace OFX {

namespace Private {
/** @brief Row band of thread index threadIndex of nThreads over window:
 *  bands of ceil(h / nThreads) full-width rows from window.y1 up; false when
 *  the thread gets no rows (its first row would be at or past window.y2). */
bool renderWindowBand(const OfxRectI& window, unsigned int threadIndex, unsigned int nThreads,
                      OfxRectI& band);

/** @brief The number of CPU threads a window of w x h pixels is split over:
 *  max(1, min(nCPUs, (min(w, 4096) x h) / 4096)), so a thread never gets
 *  fewer than 4096 pixels with the width counted as at most 4096. */
unsigned int renderThreadCount(int w, int h, unsigned int nCPUs);
}  // namespace Private

class ImageProcessor : public OFX::MultiThread::Processor {
 protected:
  OFX::ImageEffect& _effect;
  OFX::Image* _dstImg;
  OfxRectI _renderWindow;
  bool _isEnabledOpenCLRender;
  bool _isEnabledCudaRender;
  bool _isEnabledMetalRender;
  void* _pOpenCLCmdQ;
  void* _pCudaStream;
  void* _pMetalCmdQ;

 public:
  explicit ImageProcessor(OFX::ImageEffect& effect);
  ~ImageProcessor() override;

  /** @brief The image that receives the result (not owned). */
  void setDstImg(OFX::Image* v) { _dstImg = v; }

  /** @brief Copies the three GPU flags and, for each flag set, its queue or stream. */
  void setGPURenderArgs(const OFX::RenderArguments& args);

  void setRenderWindow(OfxRectI rect) { _renderWindow = rect; }

  /** @brief Turns the thread index into its row band and renders it. */
  void multiThreadFunction(unsigned int threadId, unsigned int nThreads) override;

  virtual void preProcess() {}
  /** @brief Default: throws kOfxStatErrUnsupported. */
  virtual void processImagesOpenCL();
  /** @brief Default: throws kOfxStatErrUnsupported. */
  virtual void processImagesCUDA();
  /** @brief Default: throws kOfxStatErrUnsupported. */
  virtual void processImagesMetal();
  /** @brief Renders one band of the window on the CPU. Default: throws kOfxStatErrUnsupported. */
  virtual void multiThreadProcessImages(OfxRectI window);
  virtual void postProcess() {}

  /** @brief Does the work: nothing when a destination image is set and the
   *  window does not lie inside its bounds, or when the window is empty;
   *  else preProcess, then OpenCL, CUDA or Metal (the first enabled, on the
   *  calling thread) or the CPU bands, then postProcess. */
  virtual void process();
};

}  // namespace OFX

#endif  // OFXS_PROCESSING_H
