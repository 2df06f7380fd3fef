// The image processor: thread count, row bands, the choice of path, and
// failures on the host's worker threads.

#include "test_plugin.h"

#include "ofxsProcessing.h"

#include <mutex>
#include <new>

namespace {

using OFX::Private::renderThreadCount;
using OFX::Private::renderWindowBand;
using testplugin::SupportTest;

// The count is min(w, 4096) * h / 4096, rounded down, then held between 1 and the CPU count. For
// 8000 x 3 the capped width gives 4096 * 3 / 4096 = 3 threads, where the full width would give
// 24000 / 4096 = 5.
TEST(RenderThreadCount, AtLeast4096PixelsPerThreadWithTheWidthCappedAt4096) {
  struct Case {
    int w, h;
    unsigned int cpus, threads;
  };
  const Case cases[] = {
      {1920, 1080, 8, 8},   // 506 by pixels
      {64, 64, 8, 1},       // exactly 4096 pixels
      {100, 40, 8, 1},      // 4000 pixels: still one thread
      {8000, 3, 16, 3},     // width counts as 4096
      {4096, 5, 4, 4},      // limited by the CPUs
      {1, 1, 1, 1},
      {1920, 1080, 0, 1},   // a host without CPUs still gets one thread
      {4096, 1 << 30, 64, 64},  // 4096 x 2^30 would overflow an int
  };
  for (const Case& c : cases)
    EXPECT_EQ(renderThreadCount(c.w, c.h, c.cpus), c.threads) << c.w << "x" << c.h;
}

TEST(RenderWindowBand, FullWidthBandsOfCeilHOverN) {
  struct Case {
    OfxRectI window;
    unsigned int n;
    std::vector<std::pair<int, int>> bands;  // y1, y2 per thread; {0, 0} for none
  };
  // Each band is ceil(rows / n) high and the last one used takes what is left. Five rows over four
  // threads give a height of 2, so the bands are 0-2, 2-4 and 4-5 and the fourth thread gets none.
  // With a window from -7 to -2 and two threads the height is 3, counted from y1 and not from
  // zero.
  const Case cases[] = {
      {{0, 0, 10, 5}, 4, {{0, 2}, {2, 4}, {4, 5}, {0, 0}}},
      {{3, -7, 9, -2}, 2, {{-7, -4}, {-4, -2}}},
      {{0, 10, 1, 13}, 3, {{10, 11}, {11, 12}, {12, 13}}},
      {{0, 0, 4, 2}, 4, {{0, 1}, {1, 2}, {0, 0}, {0, 0}}},
      {{0, 0, 4, 0}, 2, {{0, 0}, {0, 0}}},  // empty window: no bands
  };
  for (const Case& c : cases) {
    for (unsigned int i = 0; i < c.n; ++i) {
      OfxRectI band{0, 0, 0, 0};
      const bool has = renderWindowBand(c.window, i, c.n, band);
      const auto expected = c.bands[i];
      EXPECT_EQ(has, expected.second != expected.first) << "thread " << i;
      // A thread without a band leaves nothing to compare, so only the false result matters for
      // it.
      if (!has) continue;
      EXPECT_EQ(band.x1, c.window.x1);
      EXPECT_EQ(band.x2, c.window.x2);
      EXPECT_EQ(band.y1, expected.first) << "thread " << i;
      EXPECT_EQ(band.y2, expected.second) << "thread " << i;
    }
  }
  OfxRectI band{};
  // The last of eight bands: 1080 / 8 = 135 rows each, so thread 7 starts at 7 * 135 = 945.
  ASSERT_TRUE(renderWindowBand(OfxRectI{0, 0, 1920, 1080}, 7, 8, band));
  EXPECT_EQ(band.y1, 945);
  EXPECT_EQ(band.y2, 1080);
}

// Stands in for a real processor and records which of its hooks ran. The tests read the records
// without the lock, after process() has returned.
class Recorder : public OFX::ImageProcessor {
 public:
  explicit Recorder(OFX::ImageEffect& e) : OFX::ImageProcessor(e) {}

  // Guards bands and spawnedBands, which the host's worker threads write at the same time.
  std::mutex lock;
  std::vector<OfxRectI> bands;
  int pre = 0, post = 0, metal = 0, spawnedBands = 0;
  // The default -1 matches no band start in these tests, so the empty failure function is not
  // called. A test that sets a row here must set failure too.
  int failOnBandFrom = -1;  // the band starting at this row throws
  std::function<void()> failure;

  void preProcess() override { ++pre; }
  void postProcess() override { ++post; }
  void processImagesMetal() override { ++metal; }
  void multiThreadProcessImages(OfxRectI window) override {
    {
      std::lock_guard<std::mutex> g(lock);
      bands.push_back(window);
      if (OFX::MultiThread::isSpawnedThread()) ++spawnedBands;
    }
    // The throw comes after the band is recorded and the lock released, so a failing band still
    // counts in bands and the other threads are not held up.
    if (window.y1 == failOnBandFrom) failure();
  }
  // Adds up heights without looking at positions, so a row given to two bands counts twice.
  int rowsCovered() const {
    int rows = 0;
    for (const OfxRectI& b : bands) rows += b.y2 - b.y1;
    return rows;
  }
};

class Processing : public SupportTest {
 protected:
  OFX::ImageEffect* effect = nullptr;
  void SetUp() override {
    SupportTest::SetUp();
    createInstance();
    // The plug-in's effect object is read back from the instance handle. It is borrowed: teardown
    // sends the destroy action for the instance.
    effect = static_cast<OFX::ImageEffect*>(instance.props.ptr(kOfxPropInstanceData));
  }
  OFX::RenderArguments gpu(bool openCL, bool cuda, bool metal) {
    // Value initialisation leaves the queue and stream pointers null, so a test sets just those it
    // checks.
    OFX::RenderArguments a{};
    a.isEnabledOpenCLRender = openCL;
    a.isEnabledCudaRender = cuda;
    a.isEnabledMetalRender = metal;
    return a;
  }
};

TEST_F(Processing, CPUBandsCoverTheWindowOnceOverTheHostsThreads) {
  host.cpus = 8;
  Recorder p(*effect);
  p.setRenderWindow(OfxRectI{0, 0, 1920, 1080});
  p.process();
  // By pixels the window could use 506 threads, so the eight CPUs are the limit and each band is
  // 1080 / 8 = 135 rows.
  EXPECT_EQ(p.bands.size(), 8u);
  EXPECT_EQ(p.spawnedBands, 8);
  EXPECT_EQ(p.rowsCovered(), 1080);
  for (const OfxRectI& b : p.bands) {
    EXPECT_EQ(b.y2 - b.y1, 135);
    EXPECT_EQ(b.x1, 0);
    EXPECT_EQ(b.x2, 1920);
  }
  EXPECT_EQ(p.pre, 1);
  EXPECT_EQ(p.post, 1);
}

TEST_F(Processing, OneBandRunsOnTheCallingThread) {
  Recorder p(*effect);
  p.setRenderWindow(OfxRectI{0, 0, 64, 64});
  p.process();
  ASSERT_EQ(p.bands.size(), 1u);
  // 64 x 64 is exactly 4096 pixels, which makes one thread. That band must run in the caller,
  // without the host spawning anything.
  EXPECT_EQ(p.spawnedBands, 0);
  EXPECT_EQ(host.spawnedRuns.load(), 0);
}

TEST_F(Processing, AHostThatCannotCountItsCPUsGetsOneThread) {
  // A failed CPU query is not an error for the render: the count falls back to 1 and the whole
  // window becomes one band.
  host.cpuStatus = kOfxStatErrUnsupported;
  Recorder p(*effect);
  p.setRenderWindow(OfxRectI{0, 0, 1920, 1080});
  p.process();
  EXPECT_EQ(p.bands.size(), 1u);
  EXPECT_EQ(OFX::MultiThread::getNumCPUs(), 1u);
}

TEST_F(Processing, NothingRunsForAWindowOutsideTheImageOrEmpty) {
  // Declared before dst so that it is destroyed after it, as dst's destructor still uses the
  // image's properties.
  auto image = fakehost::makeImage(OfxRectI{0, 0, 8, 8});
  OFX::Image dst(&image->props);
  host.outstandingImages.insert(&image->props);  // released by dst's destructor
  // In turn: one column past the right edge, one column before the left edge, no rows, and x2
  // below x1.
  const OfxRectI windows[] = {{0, 0, 9, 8}, {-1, 0, 8, 8}, {0, 2, 8, 2}, {4, 0, 3, 8}};
  for (const OfxRectI& w : windows) {
    // Run with and without Metal, because the window check has to stop the GPU path as well as the
    // CPU bands.
    for (bool metal : {false, true}) {
      Recorder p(*effect);
      p.setDstImg(&dst);
      p.setRenderWindow(w);
      p.setGPURenderArgs(gpu(false, false, metal));
      p.process();
      EXPECT_EQ(p.pre + p.metal + static_cast<int>(p.bands.size()), 0) << w.x1 << " " << w.x2;
    }
  }
}

TEST_F(Processing, GPUPathsAreTriedOpenCLThenCUDAThenMetal) {
  struct Case {
    bool openCL, cuda, metal;
    OfxStatus status;  // kOfxStatOK: Metal ran
  };
  // Recorder overrides only the Metal hook, so picking OpenCL or CUDA ends in the unsupported
  // status. Metal is enabled in all three cases, which shows that a failed earlier path does not
  // fall through to it.
  for (const Case c : {Case{true, false, true, kOfxStatErrUnsupported},
                       Case{false, true, true, kOfxStatErrUnsupported},
                       Case{false, false, true, kOfxStatOK}}) {
    Recorder p(*effect);
    p.setRenderWindow(OfxRectI{0, 0, 1920, 1080});
    p.setGPURenderArgs(gpu(c.openCL, c.cuda, c.metal));
    OfxStatus status = kOfxStatOK;
    try {
      p.process();
    } catch (const OFX::Exception::Suite& e) {
      status = e.status();
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(p.metal, c.status == kOfxStatOK ? 1 : 0);
    // No GPU case may fall back to the CPU bands, whether its path ran or threw.
    EXPECT_TRUE(p.bands.empty());
  }
}

TEST_F(Processing, GPUQueuesAreCopiedOnlyForEnabledPaths) {
  // Derives from Recorder to read the processor's protected queue members.
  struct Peek : Recorder {
    using Recorder::Recorder;
    void* metalQueue() const { return _pMetalCmdQ; }
    void* cudaStream() const { return _pCudaStream; }
  } p(*effect);
  int queue = 0, stream = 0;
  OFX::RenderArguments a = gpu(false, false, true);
  a.pMetalCmdQ = &queue;
  // A stream is supplied although CUDA is off, so the null result below shows that it was skipped
  // and not merely absent.
  a.pCudaStream = &stream;
  p.setGPURenderArgs(a);
  EXPECT_EQ(p.metalQueue(), &queue);
  EXPECT_EQ(p.cudaStream(), nullptr);
}

TEST_F(Processing, AFailureOnAWorkerThreadReachesTheRenderCall) {
  host.cpus = 4;
  struct Case {
    std::function<void()> raise;
    OfxStatus status;
  };
  for (const Case& c : {Case{[] { throw std::bad_alloc(); }, kOfxStatErrMemory},
                        Case{[] { OFX::throwSuiteStatusException(kOfxStatErrValue); },
                             kOfxStatErrValue}}) {
    Recorder p(*effect);
    // By pixels this window allows 40 threads, but four CPUs limit it to bands of 10 rows starting
    // at 0, 10, 20 and 30. The failing row 20 is therefore the start of the third band.
    p.setRenderWindow(OfxRectI{0, 0, 4096, 40});
    p.failOnBandFrom = 20;
    p.failure = c.raise;
    OfxStatus status = kOfxStatOK;
    try {
      p.process();
    } catch (const std::bad_alloc&) {
      status = kOfxStatErrMemory;
    } catch (const OFX::Exception::Suite& e) {
      status = e.status();
    }
    EXPECT_EQ(status, c.status);
    // The exception has to be caught inside the worker function and raised again in process(), so
    // none may pass through the host's thread code.
    EXPECT_EQ(host.escapedExceptions.load(), 0);
    EXPECT_EQ(p.bands.size(), 4u);  // the other bands still ran
    // Post-processing is skipped once a band has failed.
    EXPECT_EQ(p.post, 0);
  }
}

TEST_F(Processing, AFailingHostMultiThreadCallThrowsItsStatus) {
  host.multiThreadStatus = kOfxStatErrExists;
  Recorder p(*effect);
  p.setRenderWindow(OfxRectI{0, 0, 1920, 1080});
  try {
    p.process();
    FAIL() << "no exception";
  } catch (const OFX::Exception::Suite& e) {
    EXPECT_EQ(e.status(), kOfxStatErrExists);
  }
  // The memory status is the one that becomes std::bad_alloc instead of a Suite exception. The
  // same processor is used again after its first failure.
  host.multiThreadStatus = kOfxStatErrMemory;
  EXPECT_THROW(p.process(), std::bad_alloc);
}

}  // namespace
