// ostrel-render --gpu: the built bundle rendered through its Metal path on
// the stand-in writes the file the CPU path writes.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "ImageFiles.h"
#include "RenderCommand.h"

namespace ostrel::test {
namespace {

namespace fs = std::filesystem;

// Renders the same look, scale and time three times, changing only the GPU and CPU count options,
// and takes the plain CPU file as the reference.
TEST(CommandLineGpu, RendersTheFileOfTheCpuPath) {
    // mkdtemp replaces the X characters in place, so the name has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/ostrel-cli-gpu-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir(name);
    auto render = [&](const std::string& out, std::vector<std::string> extra) {
        std::vector<std::string> args = {"-o", (dir / out).string(), "--look", "Classic CRT",
                                         "--scale", "0.05", "--time", "3"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream stdoutText, stderrText;
        const int status = cli::runRenderCommand(args, cli::RenderEnvironment{OSTREL_BUNDLE_DIR, false},
                                                 stdoutText, stderrText);
        EXPECT_EQ(status, 0) << stderrText.str();
        // A run that succeeds but prints a message to stderr also fails.
        EXPECT_EQ(stderrText.str(), "");
    };
    render("cpu.exr", {});
    render("gpu.exr", {"--gpu"});
    render("gpu3.exr", {"--gpu", "--cpus", "3"});
    const auto cpu = cli::readImage((dir / "cpu.exr").string());
    for (const char* file : {"gpu.exr", "gpu3.exr"}) {
        const auto gpu = cli::readImage((dir / file).string());
        ASSERT_EQ(gpu->width(), cpu->width()) << file;
        ASSERT_EQ(gpu->height(), cpu->height()) << file;
        // The byte count comes from the CPU image, so the size checks above must stop the test
        // first if the GPU image is smaller.
        EXPECT_EQ(std::memcmp(gpu->data(), cpu->data(), cpu->rowBytes() * size_t(cpu->height())), 0)
            << file;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ostrel::test
