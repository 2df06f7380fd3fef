// --preset and --save-preset: user preset files, read and written by the
// effect itself through its "My Presets" buttons, the way a user of a host
// application would press them.
#pragma once

#include <string>

#include "ostrel/host/Instance.h"

namespace ostrel {
namespace cli {

// True for a path the effect can name exactly: it ends in ".crtpreset" and
// the name before that is not empty and holds no "\" or ":" (the effect
// would write those as "_").
bool isPresetFilePath(const std::string& path);

// Points the effect's preset folder and name at `path`, then presses "Load
// Preset" or "Save Preset". The save reads the values at the instance's
// time. Throws HostError when the effect lacks the buttons, when there is no
// preset file to load, or when the effect wrote no file.
void loadPresetFile(host::Instance& instance, const std::string& path);
void savePresetFile(host::Instance& instance, const std::string& path);

}  // namespace cli
}  // namespace ostrel
