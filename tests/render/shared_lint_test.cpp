// The shared screen maths must also compile as the Metal Shading Language,
// which no compiler here checks. These tests reject, in the shared headers,
// what only a Metal compiler would notice: a pointer or reference parameter
// without its address space, a float literal without its f suffix (a double
// in C++, and no doubles exist on the GPU), the standard library, and
// conditional compilation outside the compat layer.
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
    for (const fs::path& file : sharedMathsHeaders()) {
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
    for (const fs::path& file : sharedMathsHeaders()) {
        const std::string code = codeOf(file);
        for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
            EXPECT_EQ((*it)[2].str(), "f") << file.filename() << ": double literal " << (*it)[1];
    }
}

TEST(SharedMaths, UsesNeitherTheStandardLibraryNorConditionalCompilation) {
    const std::regex forbidden(R"(\bstd::|#\s*if|#\s*include\s*<)");
    for (const fs::path& file : sharedMathsHeaders()) {
        const std::string code = codeOf(file);
        std::smatch m;
        EXPECT_FALSE(std::regex_search(code, m, forbidden))
            << file.filename() << ": " << (m.empty() ? "" : m.str());
    }
}
