// The options of ostrel-render.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace ostrel {
namespace cli {

// A mistake in the arguments themselves (exit status 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ParamSetting {
  std::string name;
  bool keyed = false;  // NAME@TIME=VALUE
  double time = 0.0;
  std::string value;
};

struct CommandLine {
  bool help = false;
  bool describe = false;
  std::string bundle;  // empty: the default bundle
  std::string input;   // empty: the built-in test card
  std::string output;
  bool hasFrames = false;
  int firstFrame = 0;
  int lastFrame = 0;
  double time = 0.0;
  std::string look;
  std::string blurLook;
  std::vector<ParamSetting> sets;
  std::string loadPreset;  // --preset: loaded after the looks, before --set
  std::string savePreset;  // --save-preset: written after --set
  double scale = 1.0;
  unsigned cpus = 0;  // 0: every core
  bool overlay = false;  // draw the effect's viewer overlay over each frame
  bool hasDrag = false;  // drag an overlay handle before rendering
  double dragFrom[2] = {0.0, 0.0};  // canonical coordinates
  double dragTo[2] = {0.0, 0.0};
  bool gpu = false;   // Metal rendering on the Metal-shaped stand-in
};

// Throws UsageError naming the argument at fault.
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText(const std::string& defaultBundle);

// "out.####.png" with frame 7 gives "out.0007.png": each run of '#' becomes
// the frame number padded with zeros to the run's length (a minus sign
// first for negative frames). "\#" stands for a '#' of the name itself
// ("take\#2.####.png" gives "take#2.0007.png"); any other backslash is
// kept. A name without a run is returned with its "\#" turned into '#'.
std::string frameFileName(const std::string& pattern, int frame);
bool hasFramePattern(const std::string& name);

// Whether names `a` and `b` (patterns or plain names, as frameFileName
// reads them) can give the same text for some frame numbers. Errs towards
// yes: each run counts as any number of at least its length of digits.
bool namesCanMeet(const std::string& a, const std::string& b);

}  // namespace cli
}  // namespace ostrel
