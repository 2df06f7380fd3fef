// Reference counting, live-object counters and autorelease pools.
#include <thread>

#include "TestProgram.h"

namespace standin_test {
namespace {

using MTL::StandIn::liveObjects;
using MTL::StandIn::ObjectKind;

// Checks how objects made through the metal-cpp interface are counted, owned and destroyed. Tests
// that count read liveObjects() first and compare later readings with that baseline, so objects
// already alive don't upset them. A test releases what it got from alloc/init or a "new" call,
// while factory results such as NS::String::string belong to the current autorelease pool. The
// pool tests follow that second path through nested pools, a thread with no pool and a release in
// the wrong order.
TEST(StandInObjects, RetainAndReleaseCountAndTheLastReleaseDestroys) {
    const std::size_t before = liveObjects(ObjectKind::String);
    NS::String* s = NS::String::alloc()->init("frame", NS::UTF8StringEncoding);
    EXPECT_EQ(s->retainCount(), 1u);
    EXPECT_EQ(s->retain(), s);
    EXPECT_EQ(s->retainCount(), 2u);
    s->release();
    EXPECT_EQ(liveObjects(ObjectKind::String), before + 1);
    s->release();
    EXPECT_EQ(liveObjects(ObjectKind::String), before);
}

TEST(StandInObjects, EveryKindIsCountedWhileAlive) {
    MTL::Device* device = MTL::StandIn::newDevice("counted");
    struct Case {
        ObjectKind kind;
        std::size_t before;
    };
    Case cases[] = {{ObjectKind::Device, 0}, {ObjectKind::CommandQueue, 0}, {ObjectKind::Buffer, 0},
                    {ObjectKind::CompileOptions, 0}, {ObjectKind::Error, 0}, {ObjectKind::URL, 0},
                    {ObjectKind::AutoreleasePool, 0}};
    // Baselines are read after device exists but before the pool does, so the pool itself is one
    // of the new objects and only the second device raises the Device count.
    for (Case& c : cases) c.before = liveObjects(c.kind);
    {
        ScopedPool pool;
        MTL::Device* second = MTL::StandIn::newDevice("second");
        MTL::CommandQueue* queue = device->newCommandQueue();
        MTL::Buffer* buffer = device->newBuffer(16, MTL::ResourceStorageModeShared);
        MTL::CompileOptions* options = MTL::CompileOptions::alloc()->init();
        NS::Error* error = nullptr;
        // The failed load is what creates the Error. It and the URL are left to the pool, so the
        // release loop below omits them and they go when the block ends.
        EXPECT_EQ(device->newLibrary(NS::URL::fileURLWithPath(str("/nonexistent/x.metallib")), &error),
                  nullptr);
        for (const Case& c : cases) EXPECT_EQ(liveObjects(c.kind), c.before + 1) << int(c.kind);
        for (NS::Object* o : {static_cast<NS::Object*>(second), static_cast<NS::Object*>(queue),
                              static_cast<NS::Object*>(buffer), static_cast<NS::Object*>(options)})
            o->release();
    }
    for (const Case& c : cases) EXPECT_EQ(liveObjects(c.kind), c.before) << int(c.kind);
    device->release();
}

TEST(StandInObjects, ObjectsKeepTheirDeviceAlive) {
    const std::size_t before = liveObjects(ObjectKind::Device);
    MTL::Device* device = MTL::StandIn::newDevice("held");
    MTL::Buffer* buffer = device->newBuffer(4, MTL::ResourceStorageModePrivate);
    // The buffer's own reference now holds the device, so the count stays at before + 1 until the
    // buffer goes.
    device->release();
    EXPECT_EQ(liveObjects(ObjectKind::Device), before + 1);
    EXPECT_STREQ(buffer->device()->name()->utf8String(), "held");
    buffer->release();
    EXPECT_EQ(liveObjects(ObjectKind::Device), before);
}

TEST(StandInObjects, TheSystemDeviceIsOneDevice) {
    MTL::Device* a = MTL::CreateSystemDefaultDevice();
    MTL::Device* b = MTL::CreateSystemDefaultDevice();
    EXPECT_EQ(a, b);
    a->release();
    b->release();
}

TEST(StandInPools, ReleasingAPoolReleasesWhatWasAutoreleasedIntoIt) {
    const std::size_t before = liveObjects(ObjectKind::String);
    NS::AutoreleasePool* outer = NS::AutoreleasePool::alloc()->init();
    NS::String* kept = NS::String::string("kept", NS::UTF8StringEncoding)->retain();
    NS::AutoreleasePool* inner = NS::AutoreleasePool::alloc()->init();
    NS::String::string("inner", NS::UTF8StringEncoding);
    EXPECT_EQ(liveObjects(ObjectKind::String), before + 2);
    inner->release();
    EXPECT_EQ(liveObjects(ObjectKind::String), before + 1);
    NS::String::string("drained", NS::UTF8StringEncoding);
    // Two strings are alive here, kept and "drained". Draining frees the second and drops the
    // pool's reference to kept, which survives on its explicit retain().
    outer->drain();
    EXPECT_EQ(liveObjects(ObjectKind::String), before + 1);
    EXPECT_STREQ(kept->utf8String(), "kept");
    outer->release();
    kept->release();
    EXPECT_EQ(liveObjects(ObjectKind::String), before);
}

TEST(StandInPools, AThreadWithoutAPoolLetsGoWhenItEnds) {
    const std::size_t before = liveObjects(ObjectKind::String);
    // join() returns only once the thread has finished, so the count is not read while "orphan" is
    // still being released.
    std::thread([] { NS::String::string("orphan", NS::UTF8StringEncoding); }).join();
    EXPECT_EQ(liveObjects(ObjectKind::String), before);
}

TEST(StandInPoolsDeathTest, PoolsAreReleasedInnermostFirst) {
    // GoogleTest runs this statement in a child process, so its death and the pools it leaves
    // behind don't affect the other tests. The text must match part of the child's stderr.
    EXPECT_DEATH(
        {
            NS::AutoreleasePool* outer = NS::AutoreleasePool::alloc()->init();
            NS::AutoreleasePool::alloc()->init();
            outer->release();
        },
        "Metal stand-in: an autorelease pool was released while a pool pushed after it");
}

TEST(StandInStrings, TextAndEquality) {
    ScopedPool pool;
    NS::String* a = str("OstrelCRT");
    EXPECT_STREQ(a->utf8String(), "OstrelCRT");
    EXPECT_TRUE(a->isEqualToString(str("OstrelCRT")));
    EXPECT_FALSE(a->isEqualToString(str("OstrelCR")));
    EXPECT_EQ(NS::String::string(nullptr, NS::UTF8StringEncoding), nullptr);
    EXPECT_STREQ(NS::URL::fileURLWithPath(str("/a/b.metallib"))->fileSystemRepresentation(),
                 "/a/b.metallib");
}

}  // namespace
}  // namespace standin_test
