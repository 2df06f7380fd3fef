// Running a recorded dispatch: its bindings resolved once, then every
// threadgroup on a thread of the pool, each thread of a group in turn.
#include <MetalStandIn/StandIn.hpp>

#include "Commands.h"
#include "Fail.h"
#include "ThreadPool.h"

namespace MTL {
namespace StandIn {
namespace detail {

void runDispatch(const Dispatch& d) {
    const KernelInfo& kernel = *d.kernel;
    if (kernel.withdrawn.load())
        fail("kernel %s ran after its program was uninstalled", kernel.name.c_str());
    Bindings::Slot slots[kBufferIndexCount];
    for (NS::UInteger i = 0; i < kBufferIndexCount; ++i) {
        if (!(kernel.indicesRead >> i & 1u)) continue;
        const Binding& b = d.bindings[i];
        Bindings::Slot& s = slots[i];
        s.bound = true;
        if (b.bytes) {
            s.data = const_cast<unsigned char*>(b.bytes->data());
            s.length = b.bytes->size();
        } else {
            // Command buffers do not keep bound buffers alive: their owner does.
            if (!bufferAlive(b.buffer, b.serial))
                fail("the buffer at index %lu of kernel %s was released before its command buffer ran",
                     static_cast<unsigned long>(i), kernel.name.c_str());
            s.data = b.buffer->storage() + b.offset;
            s.length = b.buffer->length() - b.offset;
            s.writable = true;
        }
    }
    const Bindings bindings(kernel.name.c_str(), kernel.indicesRead, slots);
    const NS::UInteger columns = d.threadgroups.width;
    const NS::UInteger tw = d.threadsPerGroup.width;
    const NS::UInteger th = d.threadsPerGroup.height;
    const KernelThread thread = kernel.thread;
    currentPool()->run(columns * d.threadgroups.height, [&](std::size_t group) {
        const auto x0 = static_cast<std::uint32_t>((group % columns) * tw);
        const auto y0 = static_cast<std::uint32_t>((group / columns) * th);
        for (std::uint32_t ty = 0; ty < th; ++ty)
            for (std::uint32_t tx = 0; tx < tw; ++tx) thread(bindings, x0 + tx, y0 + ty);
    });
}

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
