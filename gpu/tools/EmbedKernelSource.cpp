// Build tool: turns gpu/kernels.metal into the self-contained kernel text
// the plug-in compiles at run time. Every project #include "..." is inlined
// once, in place (the Metal compat layer standing in for compat.h, which
// picks it only under a Metal compiler), #pragma once lines are dropped, and
// <metal_stdlib> is the one system header left. Writes the text as a .metal
// file and as a C++ source defining kKernelSource.
//
//   EmbedKernelSource KERNELS OUT_CPP OUT_METAL INCLUDE_DIR...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char kSystemHeader[] = "metal_stdlib";

struct Include {
    bool isInclude = false;
    bool quoted = false;
    std::string name;
};

Include parseInclude(const std::string& line) {
    Include inc;
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return inc;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return inc;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos) throw std::runtime_error("malformed #include: " + line);
    const char close = line[i] == '"' ? '"' : (line[i] == '<' ? '>' : '\0');
    const std::size_t end = close ? line.find(close, i + 1) : std::string::npos;
    if (end == std::string::npos) throw std::runtime_error("malformed #include: " + line);
    inc.isInclude = true;
    inc.quoted = close == '"';
    inc.name = line.substr(i + 1, end - i - 1);
    return inc;
}

bool isPragmaOnce(const std::string& line) {
    std::istringstream words(line);
    std::string a, b, rest;
    words >> a;
    if (a == "#pragma") words >> b;
    else if (a == "#") words >> a >> b;
    return (a == "#pragma" || a == "pragma") && b == "once" && !(words >> rest);
}

class Flattener {
public:
    explicit Flattener(std::vector<fs::path> includeDirs) : dirs_(std::move(includeDirs)) {}

    void add(const fs::path& file) {
        const fs::path canonical = fs::weakly_canonical(file);
        if (!seen_.insert(canonical.string()).second) return;
        std::ifstream in(canonical, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + canonical.string());
        std::string line;
        while (std::getline(in, line)) {
            if (isPragmaOnce(line)) continue;
            const Include inc = parseInclude(line);
            if (!inc.isInclude) {
                out_ += line;
                out_ += '\n';
            } else if (inc.quoted) {
                add(resolve(inc.name, canonical.parent_path()));
            } else if (inc.name == kSystemHeader) {
                if (!systemIncluded_) out_ += line + '\n';
                systemIncluded_ = true;
            } else {
                throw std::runtime_error(canonical.string() + ": the kernel text may include only <" +
                                         kSystemHeader + ">, not <" + inc.name + ">");
            }
        }
    }

    const std::string& text() const { return out_; }

private:
    // The compat selector chooses by __METAL_VERSION__; the kernel text
    // takes the Metal side directly.
    static fs::path forMetal(const fs::path& p) {
        return p.filename() == "compat.h" ? p.parent_path() / "compat_metal.h" : p;
    }

    fs::path resolve(const std::string& name, const fs::path& from) const {
        std::vector<fs::path> candidates{from / name};
        for (const fs::path& d : dirs_) candidates.push_back(d / name);
        for (const fs::path& c : candidates)
            if (fs::exists(c)) return forMetal(c);
        throw std::runtime_error("cannot find \"" + name + "\" included from " + from.string());
    }

    std::vector<fs::path> dirs_;
    std::set<std::string> seen_;
    bool systemIncluded_ = false;
    std::string out_;
};

// Whole or not at all: a temporary file beside it, then a rename.
void writeFile(const fs::path& path, const std::string& content) {
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

// Bytes, not a string literal: the text is longer than the string length
// every C++ compiler must accept.
std::string cppSource(const std::string& text) {
    std::string s =
        "// Generated from gpu/kernels.metal by EmbedKernelSource; do not edit.\n"
        "#include \"KernelSource.h\"\n\n"
        "namespace ostrel {\n\n"
        "extern const char kKernelSource[] = {\n";
    char buf[8];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%d,", static_cast<int>(static_cast<unsigned char>(text[i])));
        s += buf;
        if (i % 24 == 23) s += '\n';
    }
    s += "0};\n\nextern const std::size_t kKernelSourceLength = " + std::to_string(text.size()) +
         ";\n\n}  // namespace ostrel\n";
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: EmbedKernelSource KERNELS OUT_CPP OUT_METAL [INCLUDE_DIR...]\n";
        return 2;
    }
    try {
        std::vector<fs::path> dirs(argv + 4, argv + argc);
        Flattener flat(dirs);
        flat.add(argv[1]);
        writeFile(argv[3], flat.text());
        writeFile(argv[2], cppSource(flat.text()));
    } catch (const std::exception& e) {
        std::cerr << "EmbedKernelSource: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
