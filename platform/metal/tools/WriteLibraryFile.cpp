// Writes the stand-in's kernel library file: the output path, then the
// kernel names it holds.
#include <MetalStandIn/StandIn.hpp>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <library file> [kernel name...]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> names(argv + 2, argv + argc);
    std::string error;
    if (!MTL::StandIn::writeLibraryFile(argv[1], names, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
