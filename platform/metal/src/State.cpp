/*
 * Keeps the process-wide numbers that tests read and the switches that make operations fail or
 * wait. Other code reports through count and liveAdd and asks compileFails, pipelineFails and
 * nextBufferFails whether to fail; the public functions at the end read the numbers and set the
 * switches. Single values are atomics, while the pipeline name and the buffer countdown share a
 * mutex.
 */
#include "State.h"

#include <mutex>

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

struct Tallies {
    // Indexed by the value of Event, so the size must grow with that enum.
    std::atomic<std::uint64_t> events[6] = {};
    std::atomic<std::size_t> live[kObjectKindCount] = {};
};

struct Faults {
    std::atomic<bool> compileFails{false};
    std::atomic<std::int64_t> compileDelayMs{0};
    std::mutex mutex;                 // guards the two below
    std::string failingPipeline;      // empty: none
    std::uint64_t bufferCountdown = 0;  // 0: none; 1: the next allocation fails
};

// Never destroyed: objects may still be released while statics go away.
Tallies& tallies() {
    static Tallies* t = new Tallies;
    return *t;
}

Faults& faults() {
    static Faults* f = new Faults;
    return *f;
}

}  // namespace

void count(Event event) {
    tallies().events[static_cast<int>(event)].fetch_add(1, std::memory_order_relaxed);
}

// Only the sign of delta counts: the tally moves by one whatever its size. Live passes 1 and -1.
void liveAdd(ObjectKind kind, int delta) {
    std::atomic<std::size_t>& n = tallies().live[static_cast<std::size_t>(kind)];
    if (delta > 0)
        n.fetch_add(1, std::memory_order_relaxed);
    else
        n.fetch_sub(1, std::memory_order_relaxed);
}

bool compileFails() { return faults().compileFails.load(); }

std::chrono::milliseconds compileDelay() {
    return std::chrono::milliseconds(faults().compileDelayMs.load());
}

bool pipelineFails(const std::string& kernelName) {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    // An empty name means no fault is set, so it must not match a kernel whose name is empty.
    return !f.failingPipeline.empty() && f.failingPipeline == kernelName;
}

bool nextBufferFails() {
    Faults& f = faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (f.bufferCountdown == 0) return false;
    // Asking uses up one attempt. With a countdown of 3, two calls return false, the third reaches
    // 0 and returns true, and later calls stop at the test above, so the fault strikes once.
    return --f.bufferCountdown == 0;
}

}  // namespace detail

std::size_t liveObjects(ObjectKind kind) {
    return detail::tallies().live[static_cast<std::size_t>(kind)].load();
}

// The fields are loaded one after another, not as one snapshot; for figures that agree, read them
// while no work is running.
Counters counters() {
    const auto& e = detail::tallies().events;
    Counters c;
    c.metallibLoads = e[static_cast<int>(detail::Event::MetallibLoad)].load();
    c.sourceCompiles = e[static_cast<int>(detail::Event::SourceCompile)].load();
    c.pipelineBuilds = e[static_cast<int>(detail::Event::PipelineBuild)].load();
    c.buffersCreated = e[static_cast<int>(detail::Event::BufferCreated)].load();
    c.commandBuffersCommitted = e[static_cast<int>(detail::Event::Commit)].load();
    c.dispatches = e[static_cast<int>(detail::Event::Dispatch)].load();
    return c;
}

// Leaves the live object tallies alone, since those must keep matching the objects that still
// exist.
void resetCounters() {
    for (auto& e : detail::tallies().events) e.store(0);
}

void setCompileFailure(bool fail) { detail::faults().compileFails.store(fail); }

void setPipelineFailure(const char* kernelName) {
    detail::Faults& f = detail::faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Null clears the fault, as does an empty string.
    f.failingPipeline = kernelName ? kernelName : "";
}

void setBufferFailureAt(std::uint64_t k) {
    detail::Faults& f = detail::faults();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Counts from this call on: 1 fails the next allocation, 0 turns the fault off.
    f.bufferCountdown = k;
}

void setCompileDelay(std::chrono::milliseconds delay) {
    // A negative delay is stored as 0.
    detail::faults().compileDelayMs.store(delay.count() > 0 ? delay.count() : 0);
}

void setQueueAddressReuse(bool reuse) { detail::setAddressReuse(reuse); }

// Goes through the setters so that each one's locking applies. The switches are cleared one by
// one, so another thread may see some cleared and others not yet. Counters keep their values.
void resetFaults() {
    setCompileFailure(false);
    setPipelineFailure(nullptr);
    setBufferFailureAt(0);
    setCompileDelay(std::chrono::milliseconds(0));
    detail::setAddressReuse(false);
    detail::resumeAllQueues();
}

}  // namespace StandIn
}  // namespace MTL
