// The test bundle's hooks (see TestHookApi.h); never part of the release
// bundle.

#ifndef OSTREL_TEST_HOOKS
#error "TestHooks.cpp belongs to the test bundle only"
#endif

#include "TestHooks.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "TestHookApi.h"
#include "launcher/Launcher.h"

namespace ostrel {
namespace {

// Guards the observer and its context as a pair, so a render never calls one with the other's
// predecessor.
std::mutex s_ObserverMutex;
OstrelCRTTestRecordObserver s_Observer = nullptr;
void* s_ObserverContext = nullptr;

// No size exceeds SIZE_MAX, so nothing is refused by default.
std::atomic<std::size_t> s_FrameBufferLimit{SIZE_MAX};

class ForwardingLauncher final : public Launcher {
public:
    std::mutex mutex;
    OstrelCRTTestLaunchRecorder recorder = nullptr;
    void* context = nullptr;

protected:
    bool launch(const std::string& target) noexcept override
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (recorder)
            recorder(target.data(), target.size(), context);
        // Reports success even without a recorder, though nothing is started.
        return true;
    }
};

// Static, because setLauncher is given its address.
ForwardingLauncher s_Forwarder;

}  // namespace

namespace testhooks {

void recordRendered(const CRTParams& record)
{
    // Held during the call, so observers run one at a time. An observer must not set the observer
    // itself: the mutex is not recursive.
    std::lock_guard<std::mutex> lock(s_ObserverMutex);
    if (s_Observer)
        s_Observer(&record, s_ObserverContext);
}

bool frameBufferRefused(std::size_t floats)
{
    return floats > s_FrameBufferLimit.load();
}

}  // namespace testhooks
}  // namespace ostrel

extern "C" {

__attribute__((visibility("default"))) void OstrelCRTTest_setRecordObserver(
    OstrelCRTTestRecordObserver observer, void* context)
{
    std::lock_guard<std::mutex> lock(ostrel::s_ObserverMutex);
    ostrel::s_Observer = observer;
    ostrel::s_ObserverContext = context;
}

__attribute__((visibility("default"))) void OstrelCRTTest_setFrameBufferLimit(size_t floats)
{
    ostrel::s_FrameBufferLimit.store(floats);
}

__attribute__((visibility("default"))) void OstrelCRTTest_setLaunchRecorder(
    OstrelCRTTestLaunchRecorder recorder, void* context)
{
    {
        // The recorder is stored before the forwarder is installed, so the first launch through it
        // already finds the recorder. The inner block releases the mutex before setLauncher runs.
        std::lock_guard<std::mutex> lock(ostrel::s_Forwarder.mutex);
        ostrel::s_Forwarder.recorder = recorder;
        ostrel::s_Forwarder.context = context;
    }
    ostrel::setLauncher(recorder ? &ostrel::s_Forwarder : nullptr);
}

}  // extern "C"
