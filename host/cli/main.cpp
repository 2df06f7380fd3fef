// ostrel-render: loads an OpenFX bundle and describes or renders its effect.
#include <cstdio>
#include <cstring>
#include <string>

#include "ostrel/host/DescriptionDump.h"
#include "ostrel/host/Host.h"
#include "ostrel/host/Plugin.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out,
               "usage: ostrel-render --describe [--bundle PATH]\n"
               "  --describe       print the effect's identity, flags, clips and parameters\n"
               "  --bundle PATH    the OpenFX bundle to load (default: %s)\n",
               OSTREL_DEFAULT_BUNDLE);
}

}  // namespace

int main(int argc, char** argv) {
  std::string bundle = OSTREL_DEFAULT_BUNDLE;
  bool describe = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--describe") {
      describe = true;
    } else if (arg == "--bundle") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "ostrel-render: --bundle needs a path\n");
        return 2;
      }
      bundle = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "ostrel-render: unknown argument '%s'\n", arg.c_str());
      usage(stderr);
      return 2;
    }
  }
  if (!describe) {
    usage(stderr);
    return 2;
  }
  try {
    ostrel::host::Host host;
    auto plugin = ostrel::host::Plugin::load(host, bundle);
    std::fputs(ostrel::host::dumpDescription(*plugin).c_str(), stdout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ostrel-render: %s\n", e.what());
    return 1;
  }
  return 0;
}
