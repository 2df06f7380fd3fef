/*
 * Defines the kernel lookup strings; reordering them would mismatch the members of Pipelines.
 */
#include "KernelNames.h"

namespace ostrel {

const char* const kKernelNames[kKernelCount] = {
    "OstrelCRTMain", "GlowExtract", "GlowBlurH",  "GlowBlurV",
    "GlowDown",      "GlowComposite", "CameraPass", "AvgLuma"};

}  // namespace ostrel
