// The eight compute pipeline states of the kernel program, built once per
// command queue and kept for the life of the process.
#pragma once

#include <optional>
#include <string>

#include "KernelNames.h"

namespace MTL {
class CommandQueue;
class ComputePipelineState;
}  // namespace MTL

namespace ostrel {

// One state per kernel, in kKernelNames order. Plain handles, handed out by
// value; the cache owns what they stand for.
struct Pipelines {
    MTL::ComputePipelineState* crtMainPipeline = nullptr;
    MTL::ComputePipelineState* glowExtractPipeline = nullptr;
    MTL::ComputePipelineState* glowBlurHPipeline = nullptr;
    MTL::ComputePipelineState* glowBlurVPipeline = nullptr;
    MTL::ComputePipelineState* glowDownPipeline = nullptr;
    MTL::ComputePipelineState* glowCompositePipeline = nullptr;
    MTL::ComputePipelineState* cameraPassPipeline = nullptr;
    MTL::ComputePipelineState* avgLumaPipeline = nullptr;
};

// The queue's pipelines, built on the first call for the queue (or for a
// queue at the address of an earlier one on another device); nothing when
// they cannot be built, after a line on standard error. A failed build
// caches nothing, so the next call tries again.
std::optional<Pipelines> pipelinesForQueue(MTL::CommandQueue* queue);

// The path of `fileName` in the Contents/Resources folder of the bundle that
// holds this code; nothing when the dynamic linker cannot say where that is.
// Whether the file exists is not tested.
std::optional<std::string> bundleResourcePath(const std::string& fileName);

namespace gputest {
// Where the code's own binary lies, as dladdr says: false when it cannot
// tell. Tests replace the lookup; null restores dladdr.
using ModulePathLookup = bool (*)(std::string* path);
void setModulePathLookup(ModulePathLookup lookup);
}  // namespace gputest

}  // namespace ostrel
