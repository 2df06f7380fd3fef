/*
 * Turns a kernel access that Bindings refuses into an abort whose message names the kernel, the
 * kind of access and the buffer index.
 */
#include <MetalStandIn/StandIn.hpp>

#include "Fail.h"

namespace MTL {
namespace StandIn {

void Bindings::refuse(NS::UInteger index, NS::UInteger bytes, Access access) const {
    const char* verb = access == Access::Read ? "reads" : access == Access::Write ? "writes" : "measures";
    const auto ul = [](NS::UInteger v) { return static_cast<unsigned long>(v); };
    // Tested first because slots_ may be read only for indices 0 to 30; the short circuit also
    // keeps the shift below the mask's 32 bits.
    if (index >= kBufferIndexCount || !(indicesRead_ >> index & 1u))
        detail::fail("kernel %s %s buffer index %lu, which it does not declare", kernelName_, verb, ul(index));
    const Slot& s = slots_[index];
    if (!s.bound) detail::fail("kernel %s %s buffer index %lu, which is not bound", kernelName_, verb, ul(index));
    if (bytes > s.length)
        detail::fail("kernel %s %s %lu bytes at buffer index %lu, which holds %lu", kernelName_, verb,
                     ul(bytes), ul(index), ul(s.length));
    // Only mutableAt() gets here, once checked() has passed the same index and length.
    detail::fail("kernel %s writes buffer index %lu, which holds setBytes data", kernelName_, ul(index));
}

}  // namespace StandIn
}  // namespace MTL
