#include <MetalStandIn/StandIn.hpp>

#include "Fail.h"

namespace MTL {
namespace StandIn {

Bindings::Bindings(const char* kernelName, std::uint32_t indicesRead, const Slot* slots)
    : kernelName_(kernelName), indicesRead_(indicesRead), slots_(slots) {}

const Bindings::Slot& Bindings::slot(NS::UInteger index, NS::UInteger bytes, const char* access) const {
    const auto ul = [](NS::UInteger v) { return static_cast<unsigned long>(v); };
    if (index >= kBufferIndexCount || !(indicesRead_ >> index & 1u))
        detail::fail("kernel %s %s buffer index %lu, which it does not declare", kernelName_, access,
                     ul(index));
    const Slot& s = slots_[index];
    if (!s.bound) detail::fail("kernel %s %s buffer index %lu, which is not bound", kernelName_, access, ul(index));
    if (bytes > s.length)
        detail::fail("kernel %s %s %lu bytes at buffer index %lu, which holds %lu", kernelName_, access,
                     ul(bytes), ul(index), ul(s.length));
    return s;
}

const void* Bindings::at(NS::UInteger index, NS::UInteger bytes) const {
    return slot(index, bytes, "reads").data;
}

void* Bindings::mutableAt(NS::UInteger index, NS::UInteger bytes) const {
    const Slot& s = slot(index, bytes, "writes");
    if (!s.writable)
        detail::fail("kernel %s writes buffer index %lu, which holds setBytes data", kernelName_,
                     static_cast<unsigned long>(index));
    return s.data;
}

NS::UInteger Bindings::length(NS::UInteger index) const { return slot(index, 0, "measures").length; }

}  // namespace StandIn
}  // namespace MTL
