// ostrel-render as a function, so tests can run it in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ostrel {
namespace cli {

struct RenderEnvironment {
  std::string defaultBundle;
  bool stderrIsTerminal = false;  // progress redraws one line in place
};

// Runs the command with `args` (without the program name). Returns the exit
// status: 0 done, 1 a failure (named on `err`), 2 a usage mistake.
int runRenderCommand(const std::vector<std::string>& args, const RenderEnvironment& env, std::ostream& out,
                     std::ostream& err);

}  // namespace cli
}  // namespace ostrel
