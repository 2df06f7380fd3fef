#pragma once

#include <string>

namespace ostrel {

// The folder of the user preset files when `presetFolder` names none:
// $HOME/Library/Application Support/OstrelCRT/Presets, with "/tmp" standing
// in for an unset HOME; HOME is not altered (empty stays empty, a trailing
// "/" stays). Only builds the path; never touches the disk.
std::string defaultPresetFolder();

}  // namespace ostrel
