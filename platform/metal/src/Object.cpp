// Reference counting and autorelease pools.
#include <Foundation/Foundation.hpp>
#include <thread>
#include <vector>

#include "Fail.h"
#include "Objects.h"

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

class PoolImpl;

// The calling thread's pools, innermost last, and the implicit pool that
// catches what is autoreleased with none in place; it drains when the
// thread ends.
struct ThreadPools {
    std::vector<PoolImpl*> stack;
    // Holds the reference each autorelease handed over; the destructor below gives them up at
    // thread end.
    std::vector<NS::Object*> implicit;
    ~ThreadPools();
};

ThreadPools& threadPools() {
    thread_local ThreadPools pools;
    return pools;
}

// Released in the order they were added; a release may add more.
void releaseAll(std::vector<NS::Object*>& objects) {
    // Releasing an object can autorelease others into this same vector, which would upset a loop
    // running over it. Each round therefore empties it into batch first: if releasing A adds B, B
    // is found in objects on the next round.
    while (!objects.empty()) {
        std::vector<NS::Object*> batch;
        batch.swap(objects);
        for (NS::Object* o : batch) o->release();
    }
}

ThreadPools::~ThreadPools() { releaseAll(implicit); }

class PoolImpl final : public NS::AutoreleasePool {
public:
    ~PoolImpl() override {
        // A pool that was allocated but not initialised is on no stack, so there is nothing to
        // check or pop.
        if (!pushed_) return;
        if (std::this_thread::get_id() != owner_)
            fail("an autorelease pool was released on another thread than the one that made it");
        ThreadPools& pools = threadPools();
        if (pools.stack.empty() || pools.stack.back() != this)
            fail("an autorelease pool was released while a pool pushed after it was still in place");
        // Drained while still on the stack, so that what the releases autorelease lands in this
        // pool and is released by the same loop. Popping first would send it to an outer pool.
        drainObjects();
        pools.stack.pop_back();
    }

    void push() {
        if (pushed_) fail("an autorelease pool was initialised twice");
        pushed_ = true;
        owner_ = std::this_thread::get_id();
        // The stack holds a plain pointer without a reference; the destructor takes it off again.
        threadPools().stack.push_back(this);
    }

    void add(NS::Object* o) { objects_.push_back(o); }

    void drainObjects() {
        if (pushed_ && std::this_thread::get_id() != owner_)
            fail("an autorelease pool was drained on another thread than the one that made it");
        releaseAll(objects_);
    }

private:
    std::vector<NS::Object*> objects_;
    std::thread::id owner_;
    bool pushed_ = false;
    Live<ObjectKind::AutoreleasePool> live_;
};

void autoreleaseOnThisThread(NS::Object* o) {
    ThreadPools& pools = threadPools();
    // The innermost pool of the calling thread takes the object, whichever thread made the object.
    if (pools.stack.empty())
        pools.implicit.push_back(o);
    else
        pools.stack.back()->add(o);
}

}  // namespace

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL

namespace NS {

// The creator holds the first reference and owes one release.
Object::Object() : retainCount_(1) {}
Object::~Object() = default;

Object* Object::retain() {
    // fetch_add gives the count before the call. Zero means the last release has already happened
    // and the object cannot be brought back.
    if (retainCount_.fetch_add(1, std::memory_order_relaxed) == 0)
        MTL::StandIn::detail::fail("retain of an object that is being destroyed");
    return this;
}

void Object::release() {
    // The ordering makes what other threads wrote before their releases visible to the thread that
    // runs the destructor.
    const UInteger before = retainCount_.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 0) MTL::StandIn::detail::fail("release of an object with no references left");
    if (before == 1) delete this;
}

// Takes no reference of its own: the caller's is handed to the pool, which releases it later.
Object* Object::autorelease() {
    MTL::StandIn::detail::autoreleaseOnThisThread(this);
    return this;
}

// A snapshot that other threads may outdate at once; no decision about lifetime can rest on it.
UInteger Object::retainCount() const { return retainCount_.load(std::memory_order_relaxed); }

AutoreleasePool* AutoreleasePool::alloc() { return new MTL::StandIn::detail::PoolImpl; }

AutoreleasePool* AutoreleasePool::init() {
    // The cast relies on the pool coming from alloc, which makes a PoolImpl.
    static_cast<MTL::StandIn::detail::PoolImpl*>(this)->push();
    return this;
}

// Releases the contents but leaves the pool in place, ready to collect again.
void AutoreleasePool::drain() { static_cast<MTL::StandIn::detail::PoolImpl*>(this)->drainObjects(); }

}  // namespace NS
