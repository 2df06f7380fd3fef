#include "TestProgram.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace standin_test {

using MTL::StandIn::Bindings;
using MTL::StandIn::KernelEntry;

// Holds declarations only, as the bodies are the functions below. Names and buffer indexes must
// agree with kKernels.
const char kTestSource[] =
    "#include <metal_stdlib>\n"
    "kernel void Scale(device const float* in [[buffer(0)]], device float* out [[buffer(1)]],\n"
    "                  constant ScaleParams& p [[buffer(2)]], uint2 id [[thread_position_in_grid]]);\n"
    "kernel void Step(device uint* v [[buffer(0)]], constant uint& tag [[buffer(1)]]);\n"
    "kernel void Mark(device uint* counts [[buffer(0)]], constant uint& width [[buffer(1)]],\n"
    "                 device uint* threads [[buffer(2)]]);\n"
    "kernel void Gather(constant uint& expected [[buffer(0)]], device uint* met [[buffer(1)]]);\n"
    "kernel void Probe(device uchar* b [[buffer(0)]], constant ProbeParams& p [[buffer(1)]]);\n"
    "kernel void NeedsFour(device uchar* a [[buffer(0)]], device uchar* b [[buffer(4)]]);\n";

namespace {

// Slot i is bit i of a mask: bit(0) | bit(4) is 1 + 16 = 17.
constexpr std::uint32_t bit(unsigned index) { return std::uint32_t(1) << index; }

// Asks for all sizeof(T) bytes of the slot and returns a reference to the bound memory, not a
// copy.
template <class T>
const T& value(const Bindings& b, NS::UInteger index) {
    return *static_cast<const T*>(b.at(index, sizeof(T)));
}

void scaleThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const ScaleParams& p = value<ScaleParams>(b, 2);
    // The grid may be larger than the picture. Without this test, x equal to width would write to
    // the first element of the next row.
    if (x >= p.width || y >= p.height) return;
    // The cast comes first so that the whole product is computed in NS::UInteger.
    const NS::UInteger bytes = NS::UInteger(p.width) * p.height * sizeof(float);
    const auto* in = static_cast<const float*>(b.at(0, bytes));
    auto* out = static_cast<float*>(b.mutableAt(1, bytes));
    out[y * p.width + x] = in[y * p.width + x] * p.factor;
}

void stepThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    // Only one position acts, so a dispatch of any size appends one digit: from 0, the tags 1, 2
    // and 3 give 123, which shows the order the dispatches ran in.
    if (x != 0 || y != 0) return;
    auto* v = static_cast<std::uint32_t*>(b.mutableAt(0, sizeof(std::uint32_t)));
    *v = *v * 10 + value<std::uint32_t>(b, 1);
}

void markThread(const Bindings& b, std::uint32_t x, std::uint32_t y) {
    const std::uint32_t width = value<std::uint32_t>(b, 1);
    const NS::UInteger p = NS::UInteger(y) * width + x;
    // Covers the buffer just up to element p: p 2 needs 12 bytes.
    const NS::UInteger bytes = (p + 1) * sizeof(std::uint32_t);
    // A position that runs twice shows up as 2. The plain increment relies on x staying below
    // width, since otherwise two positions would share an element.
    static_cast<std::uint32_t*>(b.mutableAt(0, bytes))[p] += 1;
    static_cast<std::uint32_t*>(b.mutableAt(2, bytes))[p] = threadOrdinal();
}

// Gather calls entered since the last reset; it never goes down when a call leaves.
std::atomic<std::uint32_t> s_Inside{0};

// Spins until the expected number of calls have entered, or ten seconds pass so that a test cannot
// hang. With expected 2 on a single thread, the first call times out and writes 0, and the second
// finds the count at 2 and writes 1.
void gatherThread(const Bindings& b, std::uint32_t x, std::uint32_t) {
    const std::uint32_t expected = value<std::uint32_t>(b, 0);
    s_Inside.fetch_add(1);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s_Inside.load() < expected && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    const bool met = s_Inside.load() >= expected;
    static_cast<std::uint32_t*>(b.mutableAt(1, (x + 1) * sizeof(std::uint32_t)))[x] = met ? 1 : 0;
}

// Makes the one Bindings call that p.access selects, with an index and size chosen by the test; a
// value above 2 makes none. Slot 1 itself must hold valid parameters.
void probeThread(const Bindings& b, std::uint32_t, std::uint32_t) {
    const ProbeParams& p = value<ProbeParams>(b, 1);
    if (p.access == 0) (void)b.at(p.index, p.bytes);
    if (p.access == 1) (void)b.mutableAt(p.index, p.bytes);
    if (p.access == 2) (void)b.length(p.index);
}

void nothingThread(const Bindings&, std::uint32_t, std::uint32_t) {}

// Each mask lists the slots in the kernel's declaration: Mark uses 0, 1 and 2, so 1 + 2 + 4 = 7.
const KernelEntry kKernels[] = {
    {"Scale", &scaleThread, bit(0) | bit(1) | bit(2)},
    {"Step", &stepThread, bit(0) | bit(1)},
    {"Mark", &markThread, bit(0) | bit(1) | bit(2)},
    {"Gather", &gatherThread, bit(0) | bit(1)},
    {"Probe", &probeThread, bit(0) | bit(1)},
    {"NeedsFour", &nothingThread, bit(0) | bit(4)},
};

const MTL::StandIn::KernelProgram kProgram = {kTestSource, kKernels,
                                              sizeof kKernels / sizeof kKernels[0]};
const MTL::StandIn::KernelProgramRegistration s_Registration(kProgram);

// The stand-in's threads are live when a death test forks, so each death
// test runs in a fresh process.
class ThreadsafeDeathTests : public testing::Environment {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
// googletest takes ownership of the environment, so nothing here deletes it.
testing::Environment* const s_DeathTestStyle =
    testing::AddGlobalTestEnvironment(new ThreadsafeDeathTests);

// Starts at 1, so a 0 left in a zeroed threads buffer marks a position that Mark did not reach.
std::atomic<std::uint32_t> s_NextOrdinal{1};

}  // namespace

std::uint32_t threadOrdinal() {
    // Initialised once per thread, on its first call, so a thread keeps its number and numbers
    // follow the order of first calls.
    thread_local const std::uint32_t ordinal = s_NextOrdinal.fetch_add(1);
    return ordinal;
}

// Call this only while no Gather is running. Without it the old count still stands and the next
// Gather can meet at once.
void resetGather() { s_Inside.store(0); }

NS::String* str(const char* text) { return NS::String::string(text, NS::UTF8StringEncoding); }

StandInTest::StandInTest() {
    (void)s_DeathTestStyle;
    MTL::StandIn::resetFaults();
    MTL::StandIn::resetCounters();
    device = MTL::CreateSystemDefaultDevice();
    queue = device->newCommandQueue();
}

// The queue must be idle before it is released, and it goes before the device that made it.
StandInTest::~StandInTest() {
    MTL::StandIn::resetFaults();
    MTL::StandIn::waitUntilIdle(queue);
    queue->release();
    device->release();
}

// A null onDevice selects the fixture's own device. The caller releases the library, as
// newPipeline does.
MTL::Library* StandInTest::newTestLibrary(MTL::Device* onDevice) {
    NS::Error* error = nullptr;
    MTL::Library* library = (onDevice ? onDevice : device)->newLibrary(str(kTestSource), nullptr, &error);
    EXPECT_NE(library, nullptr) << (error ? error->localizedDescription()->utf8String() : "");
    return library;
}

MTL::ComputePipelineState* StandInTest::newPipeline(const char* kernel, MTL::Device* onDevice) {
    MTL::Device* d = onDevice ? onDevice : device;
    MTL::Library* library = newTestLibrary(d);
    MTL::Function* function = library->newFunction(str(kernel));
    EXPECT_NE(function, nullptr) << kernel;
    NS::Error* error = nullptr;
    // The state is returned without a check, so the caller has to look for null.
    MTL::ComputePipelineState* state = d->newComputePipelineState(function, &error);
    function->release();
    library->release();
    return state;
}

MTL::Buffer* StandInTest::newShared(NS::UInteger length) {
    return device->newBuffer(length, MTL::ResourceStorageModeShared);
}

}  // namespace standin_test
