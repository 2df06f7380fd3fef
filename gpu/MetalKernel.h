// The GPU renderer's single entry: one call encodes one whole frame on the
// host's Metal command queue and commits it without waiting.
#pragma once

#include "CRTParams.h"

// Renders the p.width x p.height frame from the source buffer into the output
// buffer (the images' data pointers, which under Metal rendering are the
// host's MTL::Buffer objects, both holding that frame packed) on
// `commandQueue`, an MTL::CommandQueue. Returns once the work is committed;
// the host waits for the queue before it reads the output. Renders that
// cannot run (no pipelines, an empty or oversized frame, short or missing
// buffers, GPU memory exhausted) leave the output untouched.
void RunMetalKernel(void* commandQueue, const ostrel::CRTParams& p, const float* source,
                    float* output);
