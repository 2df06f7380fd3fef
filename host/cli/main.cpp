// ostrel-render: loads an OpenFX bundle and describes or renders its effect.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "AtomicWrite.h"
#include "RenderCommand.h"

int main(int argc, char** argv) {
  ostrel::cli::removeTemporaryFileOnInterrupt();
  ostrel::cli::RenderEnvironment env;
  env.defaultBundle = OSTREL_DEFAULT_BUNDLE;
  env.stderrIsTerminal = ::isatty(2) != 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return ostrel::cli::runRenderCommand(args, env, std::cout, std::cerr);
}
