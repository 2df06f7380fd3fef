// An autorelease pool for one scope: the autoreleased objects of a call are
// freed when it returns, whatever pool the calling thread has (a host's
// render thread may have none).
#pragma once

#include <Foundation/Foundation.hpp>

namespace ostrel {

class ScopedAutoreleasePool {
public:
    ScopedAutoreleasePool() : pool_(NS::AutoreleasePool::alloc()->init()) {}
    ~ScopedAutoreleasePool() { pool_->release(); }
    ScopedAutoreleasePool(const ScopedAutoreleasePool&) = delete;
    ScopedAutoreleasePool& operator=(const ScopedAutoreleasePool&) = delete;

private:
    NS::AutoreleasePool* pool_;
};

}  // namespace ostrel
