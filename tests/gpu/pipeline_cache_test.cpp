// The pipeline cache and library loading on the Metal-shaped stand-in: the
// library file or the kernel source, the three standard-error lines, what is
// built and kept, nothing cached after a failure, and the entry of a queue
// whose address a queue of another device took.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ErrorText.h"
#include "KernelSource.h"
#include "ParityTable.h"
#include "PipelineCache.h"
#include "StandInRender.h"
#include "passTestSupport.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;
using MTL::StandIn::ObjectKind;

// Where the code's binary seems to lie, for bundleResourcePath.
std::string s_ModulePath;
bool fakeModulePath(std::string* path) {
    *path = s_ModulePath;
    return true;
}
bool noModulePath(std::string*) { return false; }

std::vector<std::string> allKernels() { return {kKernelNames, kKernelNames + kKernelCount}; }

// A bundle folder of its own for each test, with or without a library file.
class PipelineCache : public StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        char tmpl[] = "/tmp/ostrel-gpu-cache-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        resources_ = root_ / "OstrelCRT.ofx.bundle" / "Contents" / "Resources";
        fs::create_directories(resources_);
        s_ModulePath = (root_ / "OstrelCRT.ofx.bundle" / "Contents" / "Linux-x86-64" / "OstrelCRT.ofx").string();
        gputest::setModulePathLookup(&fakeModulePath);
    }
    void TearDown() override {
        gputest::setModulePathLookup(nullptr);
        fs::remove_all(root_);
        StandInTest::TearDown();
    }

public:  // for the cases' lambdas
    void writeLibrary(const std::vector<std::string>& names) {
        std::string error;
        ASSERT_TRUE(MTL::StandIn::writeLibraryFile(libraryPath(), names, &error)) << error;
    }
    void writeRaw(const std::string& text) { std::ofstream(libraryPath(), std::ios::binary) << text; }
    std::string libraryPath() const { return (resources_ / "OstrelCRT.metallib").string(); }

    // One render of a small frame on `q`: what it printed, and whether it
    // drew the CPU's image.
    struct Outcome {
        std::string stderrText;
        bool rendered;
    };
    Outcome render(MTL::CommandQueue* q) {
        const CRTParams p = passtest::graphRecord(5, 3, true, true);
        const std::vector<float> source = paritySource(5, 3);
        testing::internal::CaptureStderr();
        SharedBuffer src(q->device(), source);
        SharedBuffer dst(q->device(), std::vector<float>(frameFloats(p), kUnwritten));
        RunMetalKernel(q, p, src.data(), dst.data());
        MTL::StandIn::waitUntilIdle(q);
        const std::string err = testing::internal::GetCapturedStderr();
        return {err, firstDifference(renderCpu(p, source), dst.floats(), p.width).empty()};
    }

    // The description the stand-in gives a failed compile of the kernel text.
    std::string compileErrorText() {
        NS::AutoreleasePool* pool = NS::AutoreleasePool::alloc()->init();
        NS::Error* error = nullptr;
        MTL::CompileOptions* options = MTL::CompileOptions::alloc()->init();
        MTL::Library* lib = device->newLibrary(NS::String::string(kKernelSource, NS::UTF8StringEncoding),
                                               options, &error);
        options->release();
        std::string text = error ? error->localizedDescription()->utf8String() : "";
        if (lib) lib->release();
        pool->release();
        return text;
    }

private:
    fs::path root_;
    fs::path resources_;
};

TEST_F(PipelineCache, TheBundleResourceIsFoundBesideTheBinarysFolder) {
    s_ModulePath = "/b/X.ofx.bundle/Contents/Linux-x86-64/X.ofx";
    EXPECT_EQ(bundleResourcePath("f.metallib"), "/b/X.ofx.bundle/Contents/Resources/f.metallib");
    s_ModulePath = "/X.ofx//";
    EXPECT_EQ(bundleResourcePath("f"), "/Resources/f");
    s_ModulePath = "X.ofx";
    EXPECT_EQ(bundleResourcePath("f"), "Resources/f");
    gputest::setModulePathLookup(&noModulePath);
    EXPECT_EQ(bundleResourcePath("f"), std::nullopt);
    // The real lookup names this test program (as it was started), which
    // lies in tests/gpu/: Contents is then tests/.
    gputest::setModulePathLookup(nullptr);
    const std::optional<std::string> real = bundleResourcePath("f");
    ASSERT_TRUE(real);
    const std::string suffix = "tests/Resources/f";
    ASSERT_GE(real->size(), suffix.size());
    EXPECT_EQ(real->substr(real->size() - suffix.size()), suffix) << *real;
}

// Each way of loading the library: what is loaded, compiled and built, what
// is printed, and whether the render happens. A failure caches nothing, so
// the second render tries again and prints again.
TEST_F(PipelineCache, LoadsTheLibraryFileOrCompilesTheSourceAndReportsEveryFailure) {
    struct Case {
        const char* what;
        std::function<void(PipelineCache&)> arrange;
        std::uint64_t fileLoads, compiles, builds;
        std::function<std::string(PipelineCache&)> stderrText;
        bool renders;
    };
    const auto none = [](PipelineCache&) { return std::string(); };
    const Case cases[] = {
        {"library file present", [](PipelineCache& t) { t.writeLibrary(allKernels()); }, 1, 0, 8, none,
         true},
        {"no library file", [](PipelineCache&) {}, 0, 1, 8, none, true},
        {"damaged library file", [](PipelineCache& t) { t.writeRaw("OstrelMetalStandInLibrary 2\n"); }, 1,
         1, 8, none, true},
        {"library file lacking CameraPass",
         [](PipelineCache& t) {
             std::vector<std::string> names = allKernels();
             names.erase(names.begin() + 6);
             t.writeLibrary(names);
         },
         1, 0, 6, [](PipelineCache&) { return std::string("OstrelCRT: missing kernel CameraPass\n"); },
         false},
        {"no path from the dynamic linker",
         [](PipelineCache& t) {
             t.writeLibrary(allKernels());
             gputest::setModulePathLookup(&noModulePath);
         },
         0, 1, 8, none, true},
        {"source that does not compile", [](PipelineCache&) { MTL::StandIn::setCompileFailure(true); }, 0,
         1, 0,
         [](PipelineCache& t) {
             return "OstrelCRT: failed to load metal library, " + t.compileErrorText() + "\n";
         },
         false},
        {"a pipeline that does not build", [](PipelineCache&) { MTL::StandIn::setPipelineFailure("GlowDown"); },
         0, 1, 5,
         [](PipelineCache&) { return std::string("OstrelCRT: pipeline GlowDown failed, "); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {  // a fresh device, queue and bundle folder
            TearDown();
            SetUp();
        }
        c.arrange(*this);
        const std::string expected = c.stderrText(*this);
        const std::size_t states = MTL::StandIn::liveObjects(ObjectKind::ComputePipelineState);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            MTL::StandIn::resetCounters();
            const Outcome out = render(queue);
            const MTL::StandIn::Counters n = MTL::StandIn::counters();
            EXPECT_EQ(n.metallibLoads, attempt == 1 || !c.renders ? c.fileLoads : 0u) << attempt;
            EXPECT_EQ(n.sourceCompiles, attempt == 1 || !c.renders ? c.compiles : 0u) << attempt;
            EXPECT_EQ(n.pipelineBuilds, attempt == 1 || !c.renders ? c.builds : 0u) << attempt;
            EXPECT_EQ(out.rendered, c.renders) << attempt;
            if (c.renders) {
                EXPECT_EQ(out.stderrText, expected) << attempt;
            } else {
                // The pipeline failure's text ends in the stand-in's description.
                EXPECT_EQ(out.stderrText.rfind(expected, 0), 0u) << out.stderrText;
                EXPECT_EQ(out.stderrText.find('\n'), out.stderrText.size() - 1) << out.stderrText;
                EXPECT_EQ(n.commandBuffersCommitted, 0u);
                EXPECT_EQ(MTL::StandIn::liveObjects(ObjectKind::ComputePipelineState), states)
                    << "states of a failed build are kept";
            }
            EXPECT_EQ(MTL::StandIn::liveObjects(ObjectKind::Library), 0u);
            EXPECT_EQ(MTL::StandIn::liveObjects(ObjectKind::Function), 0u);
        }
    }
}

// A failure line never prints a null pointer: without an error object the
// line carries a fixed text.
TEST_F(PipelineCache, AMissingErrorPrintsAFixedText) {
    EXPECT_STREQ(errorText(nullptr), "no error description");
    MTL::StandIn::setCompileFailure(true);
    EXPECT_FALSE(compileErrorText().empty());
}

TEST_F(PipelineCache, ARenderAfterAFailureBuildsOnceTheFaultIsGone) {
    MTL::StandIn::setCompileFailure(true);
    EXPECT_FALSE(render(queue).rendered);
    MTL::StandIn::setCompileFailure(false);
    EXPECT_TRUE(render(queue).rendered);
    MTL::StandIn::resetCounters();
    EXPECT_TRUE(render(queue).rendered);
    EXPECT_EQ(MTL::StandIn::counters().sourceCompiles + MTL::StandIn::counters().pipelineBuilds, 0u);
}

TEST_F(PipelineCache, EachQueueBuildsItsOwnSetOnce) {
    MTL::CommandQueue* second = device->newCommandQueue();
    EXPECT_TRUE(render(queue).rendered);
    EXPECT_EQ(MTL::StandIn::counters().pipelineBuilds, 8u);
    EXPECT_TRUE(render(queue).rendered);
    EXPECT_EQ(MTL::StandIn::counters().pipelineBuilds, 8u);
    EXPECT_TRUE(render(second).rendered);
    EXPECT_EQ(MTL::StandIn::counters().pipelineBuilds, 16u);
    EXPECT_EQ(MTL::StandIn::counters().sourceCompiles, 2u);
    second->release();
}

// A queue released and a new one on another device at its address: the
// cache must not hand the new queue the old device's pipeline states (the
// stand-in aborts on a pipeline of another device), so it rebuilds.
TEST_F(PipelineCache, ANewQueueOfAnotherDeviceAtAnOldQueuesAddressRebuilds) {
    MTL::StandIn::setQueueAddressReuse(true);
    MTL::CommandQueue* first = device->newCommandQueue();
    EXPECT_TRUE(render(first).rendered);
    const void* address = first;
    first->release();
    MTL::Device* other = MTL::StandIn::newDevice("second GPU");
    MTL::CommandQueue* reused = other->newCommandQueue();
    ASSERT_EQ(static_cast<const void*>(reused), address);
    MTL::StandIn::resetCounters();
    EXPECT_TRUE(render(reused).rendered);
    EXPECT_EQ(MTL::StandIn::counters().pipelineBuilds, 8u);
    MTL::StandIn::resetCounters();
    EXPECT_TRUE(render(reused).rendered);
    EXPECT_EQ(MTL::StandIn::counters().pipelineBuilds, 0u);
    reused->release();
    other->release();
}

}  // namespace
}  // namespace ostrel::test
