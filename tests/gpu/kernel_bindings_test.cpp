// The buffer bindings of the eight kernels against their published table:
// the named indices, and the kernel text binding each argument by its name.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KernelNames.h"
#include "kernelBindings.h"

namespace ostrel {
namespace {

// Checks the kernel source as text, without compiling it. The parser collects each kernel's
// arguments with the constant named in their CRT_BUFFER, turns that name into its value through
// the compiled header, and the test compares the resulting map with a table written out by hand. A
// changed constant, a renamed argument, or a binding added or dropped on one side therefore makes
// the maps differ.
struct Binding {
    const char* kernel;
    int index;
    const char* argument;  // the name the kernel text gives the bound object
};

// The table every host binding follows.
const Binding kTable[] = {
    {"OstrelCRTMain", 11, "p"}, {"OstrelCRTMain", 0, "p_Input"},
    {"OstrelCRTMain", 8, "p_Output"}, {"OstrelCRTMain", 12, "p_AvgLuma"},
    {"GlowExtract", 11, "p"}, {"GlowExtract", 0, "p_Base"}, {"GlowExtract", 1, "p_Out"},
    {"GlowExtract", 2, "bp"},
    {"GlowBlurH", 0, "p_In"}, {"GlowBlurH", 1, "p_Out"}, {"GlowBlurH", 2, "bp"},
    {"GlowBlurV", 0, "p_In"}, {"GlowBlurV", 1, "p_Out"}, {"GlowBlurV", 2, "bp"},
    {"GlowDown", 0, "p_In"}, {"GlowDown", 1, "p_Out"}, {"GlowDown", 2, "bp"},
    {"GlowDown", 3, "bpIn"},
    {"GlowComposite", 11, "p"}, {"GlowComposite", 0, "p_Input"}, {"GlowComposite", 1, "p_Base"},
    {"GlowComposite", 2, "p_L1"}, {"GlowComposite", 3, "p_L2"}, {"GlowComposite", 4, "p_L3"},
    {"GlowComposite", 5, "b1"}, {"GlowComposite", 6, "b2"}, {"GlowComposite", 7, "b3"},
    {"GlowComposite", 8, "p_Output"},
    {"CameraPass", 11, "p"}, {"CameraPass", 0, "p_Input"}, {"CameraPass", 1, "L0"},
    {"CameraPass", 2, "L1"}, {"CameraPass", 3, "L2"}, {"CameraPass", 4, "L3"},
    {"CameraPass", 5, "L4"}, {"CameraPass", 6, "L5"}, {"CameraPass", 7, "ms"},
    {"CameraPass", 8, "p_Output"},
    {"AvgLuma", 0, "p_In"}, {"AvgLuma", 1, "p_Out"}, {"AvgLuma", 2, "bp"},
};

// Pairs a constant's spelling with its compiled value: NAMED(kBlurIn) becomes {"kBlurIn",
// kBlurIn}. The value follows the header, so it is not typed a second time here.
#define NAMED(n) {#n, n}
// A constant newly used in the kernel text must be added here too, otherwise it resolves to -1 and
// the comparison fails.
const std::map<std::string, int> kNamedIndices = {
    NAMED(kMainSource), NAMED(kMainOutput), NAMED(kMainParams), NAMED(kMainAvgLuma),
    NAMED(kExtractBase), NAMED(kExtractOut), NAMED(kExtractLevel), NAMED(kExtractParams),
    NAMED(kBlurIn), NAMED(kBlurOut), NAMED(kBlurLevel),
    NAMED(kDownIn), NAMED(kDownOut), NAMED(kDownLevel), NAMED(kDownInLevel),
    NAMED(kCompositeSource), NAMED(kCompositeBase), NAMED(kCompositeL1), NAMED(kCompositeL2),
    NAMED(kCompositeL3), NAMED(kCompositeB1), NAMED(kCompositeB2), NAMED(kCompositeB3),
    NAMED(kCompositeOutput), NAMED(kCompositeParams),
    NAMED(kCameraSource), NAMED(kCameraL0), NAMED(kCameraL1), NAMED(kCameraL2), NAMED(kCameraL3),
    NAMED(kCameraL4), NAMED(kCameraL5), NAMED(kCameraMips), NAMED(kCameraOutput),
    NAMED(kCameraParams),
    NAMED(kLumaIn), NAMED(kLumaOut), NAMED(kLumaLevel),
};
#undef NAMED

// Per kernel of kernels.metal: argument name -> the index its binding names.
std::map<std::string, std::map<std::string, int>> kernelArguments() {
    // If the file cannot be opened the text stays empty, no kernel is found, and the comparison
    // with the table fails.
    std::ifstream in(OSTREL_KERNELS_METAL);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    std::map<std::string, std::map<std::string, int>> kernels;
    const std::regex kernel(R"(CRT_KERNEL\s+void\s+(\w+)\s*\()");
    // Captures the identifier right before CRT_BUFFER and the word in its parentheses, so "p
    // CRT_BUFFER(kMainParams)" yields p and kMainParams. A bare number matches as well, but is no
    // known name and becomes -1.
    const std::regex argument(R"((\w+)\s+CRT_BUFFER\((\w+)\))");
    for (std::sregex_iterator k(text.begin(), text.end(), kernel), end; k != end; ++k) {
        const std::size_t open = std::size_t(k->position(0) + k->length(0));
        // Runs to the body's opening brace, not to the first closing parenthesis, because each
        // CRT_BUFFER(...) has parentheses of its own. The string needs a name: the iterators below
        // point into it.
        const std::string args = text.substr(open, text.find('{', open) - open);
        // Creates the entry even when no argument matches, so a kernel without bindings still
        // appears in the result.
        std::map<std::string, int>& bound = kernels[(*k)[1].str()];
        for (std::sregex_iterator a(args.begin(), args.end(), argument); a != end; ++a) {
            const auto named = kNamedIndices.find((*a)[2].str());
            bound[(*a)[1].str()] = named == kNamedIndices.end() ? -1 : named->second;
        }
    }
    return kernels;
}

TEST(KernelBindings, EveryKernelBindsExactlyTheTablesIndicesUnderTheTablesNames) {
    const auto kernels = kernelArguments();
    std::map<std::string, std::map<std::string, int>> expected;
    for (const Binding& b : kTable) expected[b.kernel][b.argument] = b.index;
    EXPECT_EQ(kernels, expected);
    // Guards the table itself: a kernel absent from both the table and the text would pass the
    // comparison above.
    for (const char* name : kKernelNames) EXPECT_EQ(kernels.count(name), 1u) << name;
}

}  // namespace
}  // namespace ostrel
