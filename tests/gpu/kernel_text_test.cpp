// The kernel text the plug-in compiles: generated from kernels.metal and the
// shared screen-maths headers, self-contained (only the Metal standard
// library is included) and holding each kernel and each header once.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "KernelNames.h"
#include "KernelSource.h"

namespace ostrel {
namespace {

// Treats the embedded kernel source as a plain string and searches it for exact spellings, so a
// change of spacing in a searched definition fails a test as surely as its loss. The string is
// built from the stated length, not up to the first NUL, which lets the first test compare all its
// bytes with the generated file and check that length separately.
const std::string kText(kKernelSource, kKernelSourceLength);

// Advances by one character after a match, so overlapping matches count: "aa" occurs twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(KernelText, IsTheGeneratedMetalFileEndingInOneNul) {
    std::ifstream in(OSTREL_KERNEL_TEXT, std::ios::binary);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_EQ(kText, file.str());
    // strlen stops at the first NUL, so equality means none lies inside the text and one directly
    // follows it.
    EXPECT_EQ(std::strlen(kKernelSource), kKernelSourceLength);
}

TEST(KernelText, IncludesOnlyTheMetalStandardLibrary) {
    std::istringstream lines(kText);
    int includes = 0;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t hash = line.find_first_not_of(" \t");
        // Skips blank lines and lines that are not directives, so the word "include" in a comment
        // or in code is not counted.
        if (hash == std::string::npos || line[hash] != '#') continue;
        EXPECT_EQ(line.find("pragma once"), std::string::npos) << line;
        if (line.find("include") != std::string::npos) {
            EXPECT_EQ(line, "#include <metal_stdlib>");
            ++includes;
        }
    }
    EXPECT_EQ(includes, 1);
}

TEST(KernelText, TakesTheMetalSideOfTheCompatLayer) {
    EXPECT_EQ(count(kText, "#define CRT_DEVICE device"), 1u);
    EXPECT_EQ(count(kText, "#define CRT_BUFFER(index) [[buffer(index)]]"), 1u);
    // Nothing of the C++ side: its vector types and standard library.
    EXPECT_EQ(count(kText, "struct float2"), 0u);
    EXPECT_EQ(count(kText, "std::"), 0u);
    EXPECT_EQ(count(kText, "__METAL_VERSION__"), 0u);
}

TEST(KernelText, HoldsEveryKernelAndEverySharedDefinitionOnce) {
    for (const char* name : kKernelNames)
        EXPECT_EQ(count(kText, std::string("CRT_KERNEL void ") + name + "("), 1u) << name;
    // With each listed name found once above, an equal total rules out a further kernel missing
    // from the list.
    EXPECT_EQ(count(kText, "CRT_KERNEL void "), std::size_t(kKernelCount));
    // The patterns carry the opening brace, parenthesis or equals sign so that they match
    // definitions; a plain use such as "CRTParams& p" does not count.
    for (const char* definition :
         {"struct CRTParams {", "struct BlurParams {", "struct MipSizes {", "kBlurW[5] =",
          "inline V3 finalizeColor(", "inline typename Lanes<I>::F4 cameraPass(",
          "inline typename Lanes<I>::F4 glowComposite(",
          "inline float3 computeScreen(", "enum MainPassBinding {"})
        EXPECT_EQ(count(kText, definition), 1u) << definition;
}

}  // namespace
}  // namespace ostrel
