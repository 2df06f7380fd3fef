// The shared screen maths must also compile as the Metal Shading Language,
// which no compiler here checks. These tests reject, in the shared headers
// and in the kernel program that includes them (gpu/), what only a Metal
// compiler would notice: a pointer or reference parameter without its
// address space, a float literal without its f suffix (a double in C++, and
// no doubles exist on the GPU), the standard library, conditional
// compilation outside the compat layer, and a kernel argument bound to
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSharedDir = fs::path(OSTREL_SOURCE_DIR) / "render" / "shared";
const fs::path kGpuDir = fs::path(OSTREL_SOURCE_DIR) / "gpu";
const fs::path kKernels = kGpuDir / "kernels.metal";

bool isCompatLayer(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.rfind("compat", 0) == 0 || name == "vector_cpp.h";
}

// The header's text with comments and string literals blanked out, so that
// prose never trips a rule.
std::string codeOf(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str(), out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            out += '\n';
        } else if (s.compare(i, 2, "/*") == 0) {
            size_t end = s.find("*/", i + 2);
            end = end == std::string::npos ? s.size() : end + 2;
            for (; i < end; ++i) out += s[i] == '\n' ? '\n' : ' ';
            --i;
        } else if (s[i] == '"') {
            out += ' ';
            for (++i; i < s.size() && s[i] != '"'; ++i) out += ' ';
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<fs::path> sharedMathsHeaders() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kSharedDir))
        if (e.path().extension() == ".h" && !isCompatLayer(e.path())) files.push_back(e.path());
    return files;
}

// Everything the kernel text is made of, but the compat layer.
std::vector<fs::path> kernelProgramFiles() {
    std::vector<fs::path> files = sharedMathsHeaders();
    files.push_back(kGpuDir / "kernelBindings.h");
    files.push_back(kKernels);
    return files;
}

std::vector<std::string> split(const std::string& params) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    for (char c : params) {
        if (c == '<' || c == '(') ++depth;
        if (c == '>' || c == ')') --depth;
        if (c == ',' && depth == 0) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

TEST(SharedMaths, HeadersAreFound) { EXPECT_GE(sharedMathsHeaders().size(), 5u); }

TEST(SharedMaths, EveryPointerAndReferenceParameterNamesItsAddressSpace) {
    const std::regex function(R"(\b(?:inline|constexpr)\s+[\w:<>\s&*]+?\b\w+\s*\(([^()]*)\)\s*\{)");
    for (const fs::path& file : kernelProgramFiles()) {
        const std::string code = codeOf(file);
        for (std::sregex_iterator it(code.begin(), code.end(), function), end; it != end; ++it) {
            for (const std::string& param : split((*it)[1].str())) {
                if (param.find_first_of("&*") == std::string::npos) continue;
                EXPECT_NE(param.find("CRT_"), std::string::npos)
                    << file.filename() << ": parameter without an address space:" << param;
            }
        }
    }
}

TEST(SharedMaths, EveryFloatLiteralIsSingle) {
    // A decimal point or an exponent makes a floating literal; it must end in f.
    const std::regex literal(R"((?:^|[^\w.])((?:\d+\.\d*|\.\d+|\d+(?=[eE]))(?:[eE][+-]?\d+)?)([fF]?))");
    for (const fs::path& file : kernelProgramFiles()) {
        const std::string code = codeOf(file);
        for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
            EXPECT_EQ((*it)[2].str(), "f") << file.filename() << ": double literal " << (*it)[1];
    }
}

TEST(SharedMaths, UsesNeitherTheStandardLibraryNorConditionalCompilation) {
    const std::regex forbidden(R"(\bstd::|#\s*if|#\s*include\s*<)");
    for (const fs::path& file : kernelProgramFiles()) {
        const std::string code = codeOf(file);
        std::smatch m;
        EXPECT_FALSE(std::regex_search(code, m, forbidden))
            << file.filename() << ": " << (m.empty() ? "" : m.str());
    }
}

// Every kernel argument names its address space and what feeds it: a buffer
// index or the thread's grid position (a value argument then).
TEST(SharedMaths, EveryKernelArgumentIsBound) {
    const std::string code = codeOf(kKernels);
    const std::regex kernel(R"(CRT_KERNEL\s+void\s+\w+\s*\()");
    int kernels = 0;
    for (std::sregex_iterator it(code.begin(), code.end(), kernel), end; it != end; ++it) {
        ++kernels;
        const std::size_t open = std::size_t(it->position(0) + it->length(0));
        const std::size_t close = code.find('{', open);
        std::string args = code.substr(open, close - open);
        args = args.substr(0, args.rfind(')'));
        for (const std::string& arg : split(args)) {
            const bool buffer = arg.find("CRT_BUFFER(") != std::string::npos;
            const bool position = arg.find("CRT_THREAD_POSITION") != std::string::npos;
            EXPECT_TRUE(buffer != position) << it->str() << " argument bound to nothing:" << arg;
            if (buffer) {
                EXPECT_TRUE(arg.find("CRT_DEVICE") != std::string::npos ||
                            arg.find("CRT_CONSTANT") != std::string::npos)
                    << it->str() << " buffer without an address space:" << arg;
            }
        }
    }
    EXPECT_EQ(kernels, 8);
}
