// Libraries from source and from library files, functions, pipeline states.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "LibraryFile.h"
#include "TestProgram.h"

namespace standin_test {
namespace {

using Libraries = StandInTest;
using MTL::StandIn::counters;

// Follows kernels from source text or a library file to functions and pipeline states. describe
// turns an error, or the lack of one, into text, so the failure tests can search the message
// without checking for null first. Bad text and bad files are expected to give a null library,
// while misuse such as building a function on a foreign device aborts. The LibraryFiles tests each
// work in a temporary folder of their own. The expected counter values include failed attempts.
std::string describe(const NS::Error* e) {
    return e && e->localizedDescription() ? e->localizedDescription()->utf8String() : "(no error)";
}

TEST_F(Libraries, TheExactTextCompilesAndHoldsItsKernels) {
    MTL::Library* library = newTestLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(counters().sourceCompiles, 1u);
    for (const char* name : {"Scale", "Step", "Mark", "Gather", "Probe", "NeedsFour"}) {
        MTL::Function* f = library->newFunction(str(name));
        ASSERT_NE(f, nullptr) << name;
        EXPECT_STREQ(f->name()->utf8String(), name);
        EXPECT_EQ(f->device(), device);
        f->release();
    }
    // Lookup is by exact name, so a different case finds nothing.
    EXPECT_EQ(library->newFunction(str("scale")), nullptr);
    EXPECT_EQ(library->newFunction(str("OstrelCRTMain")), nullptr);
    library->release();
}

// Anything but the installed text is a compile error naming where it parts.
TEST_F(Libraries, OtherTextFailsWithTheFirstDifferingOffset) {
    const std::string text = kTestSource;
    const std::size_t secondLine = text.find('\n') + 1;
    struct Case {
        const char* what;
        std::string source;
        std::string message;
    };
    std::string changed = text;
    // Index 7 of the second line is column 8 when counting from 1, which gives the 2:8 in the
    // message, while the byte offset counts from 0 over the whole text.
    changed[secondLine + 7] = 'V';
    // Text that is cut short or too long parts from the program where the shorter of the two ends:
    // at size - 1 with the last byte missing, at size with one added.
    const Case cases[] = {
        {"a changed byte", changed,
         "program_source:2:8: error: the text differs from the kernel program at byte offset " +
             std::to_string(secondLine + 7)},
        {"a missing last byte", text.substr(0, text.size() - 1),
         "byte offset " + std::to_string(text.size() - 1)},
        {"an extra byte", text + " ", "byte offset " + std::to_string(text.size())},
        {"empty text", "", "program_source:1:1: error: the text differs from the kernel program at byte offset 0"},
    };
    for (const Case& c : cases) {
        NS::Error* error = nullptr;
        EXPECT_EQ(device->newLibrary(str(c.source.c_str()), nullptr, &error), nullptr) << c.what;
        EXPECT_NE(describe(error).find(c.message), std::string::npos) << c.what << ": " << describe(error);
    }
    // One for each case, so a compile that fails is counted too.
    EXPECT_EQ(counters().sourceCompiles, 4u);
}

TEST_F(Libraries, ProgramsCompileWhileInstalled) {
    const MTL::StandIn::KernelEntry none[1] = {{"Nothing", [](const MTL::StandIn::Bindings&, std::uint32_t, std::uint32_t) {}, 0}};
    const MTL::StandIn::KernelProgram other = {"another program", none, 1};
    NS::Error* error = nullptr;
    // The same text is refused before the install and again after the uninstall: what counts is
    // the programs installed at the time of the call.
    EXPECT_EQ(device->newLibrary(str("another program"), nullptr, &error), nullptr);
    MTL::StandIn::installKernelProgram(other);
    MTL::Library* library = device->newLibrary(str("another program"), nullptr, &error);
    ASSERT_NE(library, nullptr);
    MTL::Function* f = library->newFunction(str("Nothing"));
    EXPECT_NE(f, nullptr);
    // Takes the program away while f and library are still held; they are released afterwards as
    // usual.
    MTL::StandIn::uninstallKernelProgram(other);
    EXPECT_EQ(device->newLibrary(str("another program"), nullptr, &error), nullptr);
    f->release();
    library->release();
}

TEST_F(Libraries, InjectedCompileFailureAndSlowCompile) {
    NS::Error* error = nullptr;
    MTL::StandIn::setCompileFailure(true);
    EXPECT_EQ(device->newLibrary(str(kTestSource), nullptr, &error), nullptr);
    EXPECT_NE(describe(error).find("injected"), std::string::npos);
    MTL::StandIn::setCompileFailure(false);

    MTL::StandIn::setCompileDelay(std::chrono::milliseconds(30));
    // A steady clock cannot jump when the system time is set. Only a lower bound is checked, so a
    // slow machine does not fail the test.
    const auto start = std::chrono::steady_clock::now();
    MTL::Library* library = newTestLibrary();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    // The injected failure and the slow compile.
    EXPECT_EQ(counters().sourceCompiles, 2u);
    library->release();
}

class LibraryFiles : public StandInTest {
protected:
    LibraryFiles() {
        char dir[] = "/tmp/standin-libXXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable array; the string
        // keeps a copy after dir is gone.
        dir_ = mkdtemp(dir);
        path_ = dir_ + "/OstrelCRT.metallib";
    }
    ~LibraryFiles() override {
        // The file goes first because rmdir removes only empty folders. In tests that never wrote
        // it, the failed remove is ignored.
        std::remove(path_.c_str());
        ::rmdir(dir_.c_str());
    }
    // Binary mode keeps CR and LF bytes as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a load.
    void writeRaw(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    MTL::Library* load(NS::Error** error) {
        return device->newLibrary(NS::URL::fileURLWithPath(str(path_.c_str())), error);
    }

    std::string dir_;
    std::string path_;
};

TEST_F(LibraryFiles, AWrittenFileLoadsItsKernelsAndLacksTheRest) {
    std::string why;
    ASSERT_TRUE(MTL::StandIn::writeLibraryFile(path_, {"Scale", "Step"}, &why)) << why;
    NS::Error* error = nullptr;
    MTL::Library* library = load(&error);
    ASSERT_NE(library, nullptr) << describe(error);
    EXPECT_EQ(counters().metallibLoads, 1u);
    EXPECT_EQ(counters().sourceCompiles, 0u);
    MTL::Function* scale = library->newFunction(str("Scale"));
    EXPECT_NE(scale, nullptr);
    // "Mark" is in the installed program but not in this file: the file's list decides what the
    // library offers.
    EXPECT_EQ(library->newFunction(str("Mark")), nullptr);
    scale->release();
    library->release();
}

TEST_F(LibraryFiles, DamagedFilesDoNotLoad) {
    const std::string good = MTL::StandIn::libraryFileText({"Scale", "Step"});
    // Apart from the empty text, the cut-off one and the foreign magic, each case pairs a magic
    // line with one thing wrong. The NUL case passes its length, 28 bytes of magic line plus 7 of
    // name line, because a string built from the bare literal would stop at the NUL.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"no last line feed", good.substr(0, good.size() - 1)},
        {"another magic line", "OstrelMetalStandInLibrary 2\nScale\n"},
        {"a magic line with CR", "OstrelMetalStandInLibrary 1\r\nScale\n"},
        {"a name with CR", "OstrelMetalStandInLibrary 1\nScale\r\n"},
        {"an empty line", "OstrelMetalStandInLibrary 1\nScale\n\nStep\n"},
        {"a name that is no identifier", "OstrelMetalStandInLibrary 1\n2Scale\n"},
        {"a name with a space", "OstrelMetalStandInLibrary 1\nScale Step\n"},
        {"a NUL", std::string("OstrelMetalStandInLibrary 1\nSca\0le\n", 35)},
        {"a name twice", "OstrelMetalStandInLibrary 1\nScale\nScale\n"},
        {"a kernel no program holds", "OstrelMetalStandInLibrary 1\nScale\nGlowDown\n"},
        {"a real metallib's magic", "MTLB\x01\x00\x02\x00"},
        {"too large", "OstrelMetalStandInLibrary 1\n" + std::string(70000, 'A') + "\n"},
    };
    // Each write replaces the file of the case before, so all of them load from the same path.
    for (const auto& c : cases) {
        writeRaw(c.text);
        NS::Error* error = nullptr;
        EXPECT_EQ(load(&error), nullptr) << c.what;
        EXPECT_NE(describe(error).find("is damaged"), std::string::npos) << c.what << ": " << describe(error);
    }
}

TEST_F(LibraryFiles, AMissingFileOrFolderDoesNotLoad) {
    NS::Error* error = nullptr;
    EXPECT_EQ(load(&error), nullptr);
    EXPECT_NE(describe(error).find("cannot open"), std::string::npos) << describe(error);
    EXPECT_EQ(device->newLibrary(NS::URL::fileURLWithPath(str(dir_.c_str())), &error), nullptr);
    // The cast gives the null a type, so that the URL overload is chosen.
    EXPECT_EQ(device->newLibrary(static_cast<const NS::URL*>(nullptr), &error), nullptr);
    // The missing file, the folder and the null URL each count as a load, though none succeeded.
    EXPECT_EQ(counters().metallibLoads, 3u);
}

TEST_F(LibraryFiles, AFileWithNoKernelsLoadsEmpty) {
    // The magic line with its line feed is a valid file by itself; asking the library for a kernel
    // then gives null.
    writeRaw("OstrelMetalStandInLibrary 1\n");
    NS::Error* error = nullptr;
    MTL::Library* library = load(&error);
    ASSERT_NE(library, nullptr) << describe(error);
    EXPECT_EQ(library->newFunction(str("Scale")), nullptr);
    library->release();
}

TEST_F(LibraryFiles, WritingRefusesBadNamesAndLeavesNothing) {
    std::string why;
    // A valid name comes first, so the access check below would also catch a file left half
    // written.
    EXPECT_FALSE(MTL::StandIn::writeLibraryFile(path_, {"Scale", "bad name"}, &why));
    EXPECT_NE(why.find("not a kernel name"), std::string::npos) << why;
    EXPECT_FALSE(MTL::StandIn::writeLibraryFile(path_, {"Scale", "Scale"}, &why));
    EXPECT_NE(::access(path_.c_str(), F_OK), 0);
    // The missing folder is not created; the write fails instead.
    EXPECT_FALSE(MTL::StandIn::writeLibraryFile(dir_ + "/missing/x.metallib", {"Scale"}, &why));
}

TEST_F(LibraryFiles, WritingReplacesAnOldFileWhole) {
    writeRaw("old contents");
    std::string why;
    ASSERT_TRUE(MTL::StandIn::writeLibraryFile(path_, {"Mark"}, &why)) << why;
    std::ifstream in(path_, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "OstrelMetalStandInLibrary 1\nMark\n");
}

TEST(LibraryFileFormat, ParsesNamesInOrder) {
    std::vector<std::string> names;
    std::string why;
    ASSERT_TRUE(MTL::StandIn::detail::parseLibraryFile("OstrelMetalStandInLibrary 1\nB\na_1\n_c\n",
                                                       &names, &why));
    // In the order of the text, not sorted: by byte value "_c" would come before "a_1". Digits
    // after the first character and a leading underscore are allowed.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a_1", "_c"}));
}

using Pipelines = StandInTest;

TEST_F(Pipelines, ThreadExecutionWidthIsTheDevicesAtBuildTime) {
    MTL::Device* other = MTL::StandIn::newDevice("seven wide");
    MTL::StandIn::setThreadExecutionWidth(other, 7);
    MTL::ComputePipelineState* here = newPipeline("Scale");
    MTL::ComputePipelineState* there = newPipeline("Scale", other);
    EXPECT_EQ(here->threadExecutionWidth(), 32u);
    EXPECT_EQ(there->threadExecutionWidth(), 7u);
    EXPECT_EQ(there->device(), other);
    MTL::StandIn::setThreadExecutionWidth(other, 16);
    // The pipeline state keeps the width it was built with, so the change to 16 would reach only
    // states built later.
    EXPECT_EQ(there->threadExecutionWidth(), 7u);
    EXPECT_EQ(here->maxTotalThreadsPerThreadgroup(), 1024u);
    EXPECT_EQ(counters().pipelineBuilds, 2u);
    here->release();
    there->release();
    other->release();
}

TEST_F(Pipelines, AnInjectedFailureHitsOnlyTheNamedKernel) {
    MTL::StandIn::setPipelineFailure("Step");
    MTL::Library* library = newTestLibrary();
    for (const char* name : {"Scale", "Step", "Mark"}) {
        // The function is still found for "Step"; the injected failure strikes only when the
        // pipeline state is built.
        MTL::Function* f = library->newFunction(str(name));
        NS::Error* error = nullptr;
        MTL::ComputePipelineState* state = device->newComputePipelineState(f, &error);
        const bool fails = std::string(name) == "Step";
        EXPECT_EQ(state == nullptr, fails) << name;
        if (fails) {
            EXPECT_NE(describe(error).find("Step"), std::string::npos) << describe(error);
        }
        if (state) state->release();
        f->release();
    }
    // Two successes and the injected failure.
    EXPECT_EQ(counters().pipelineBuilds, 3u);
    library->release();
}

TEST_F(Pipelines, WidthsOutsideAThreadgroupAreRefused) {
    // Tries the values just outside the range 1 to 1024, whose top is also the most threads a
    // threadgroup may hold.
    EXPECT_DEATH(MTL::StandIn::setThreadExecutionWidth(device, 0), "thread execution width of 0");
    EXPECT_DEATH(MTL::StandIn::setThreadExecutionWidth(device, 1025), "thread execution width of 1025");
}

TEST_F(Pipelines, AFunctionBuildsOnlyOnItsOwnDevice) {
    MTL::Device* other = MTL::StandIn::newDevice("other");
    MTL::Library* library = newTestLibrary();
    MTL::Function* f = library->newFunction(str("Scale"));
    NS::Error* error = nullptr;
    // The library was compiled on device, so f belongs there and other must refuse it. The abort
    // stays in the child process, and the parent still owns all three objects released below.
    EXPECT_DEATH(other->newComputePipelineState(f, &error), "a device other than its function's");
    f->release();
    library->release();
    other->release();
}

}  // namespace
}  // namespace standin_test
