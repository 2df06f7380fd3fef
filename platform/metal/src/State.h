// Process-wide tallies and injected faults of the stand-in.
#pragma once

#include <MetalStandIn/StandIn.hpp>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace MTL {
namespace StandIn {
namespace detail {

enum class Event { MetallibLoad, SourceCompile, PipelineBuild, BufferCreated, Commit, Dispatch };
void count(Event event);

void liveAdd(ObjectKind kind, int delta);

// One object of a kind alive for as long as this member is.
template <ObjectKind Kind>
class Live {
public:
    Live() { liveAdd(Kind, 1); }
    ~Live() { liveAdd(Kind, -1); }
    Live(const Live&) = delete;
    Live& operator=(const Live&) = delete;
};

bool compileFails();
std::chrono::milliseconds compileDelay();
bool pipelineFails(const std::string& kernelName);
// Counts one allocation attempt; true when it is the one that must fail.
bool nextBufferFails();

// Hooks into the queues for resetFaults.
void setAddressReuse(bool reuse);
bool addressReuse();
void resumeAllQueues();

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
