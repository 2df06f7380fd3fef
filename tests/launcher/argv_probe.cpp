// A harmless program for the launcher tests: writes how many arguments it got
// and each one, NUL-terminated, to the file named by OSTREL_ARGV_PROBE_OUT,
// then exits with status 3 (the launcher must not care).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const char* outPath = std::getenv("OSTREL_ARGV_PROBE_OUT");
    if (!outPath) return 2;
    std::FILE* out = std::fopen(outPath, "wb");
    if (!out) return 2;
    std::fprintf(out, "%d\n", argc - 1);
    for (int i = 1; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
    std::fclose(out);
    return 3;
}
