// The batch read of a bilinear footprint (readPxQuad on the CPU's lanes)
// against the pixel-by-pixel clamped read, over a table of lane positions:
// plain runs, runs that clamp at an edge, positions spread over one to
// three batch widths and up to eight rows, on images narrower and wider
// than one or two batches. Each function is built for its instruction set
// and may only be called on a CPU that has it. Returns false, with the first
// difference in msg, when a lane read a wrong pixel.
#pragma once

namespace ostrel {
namespace isa_sse4 {
bool quadProbeSse4(char* msg, int size);
}
namespace isa_avx2 {
bool quadProbeAvx2(char* msg, int size);
}
namespace isa_avx512 {
bool quadProbeAvx512(char* msg, int size);
}
}  // namespace ostrel
