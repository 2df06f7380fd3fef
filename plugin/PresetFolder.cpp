#include "PresetFolder.h"

#include <cstdlib>

namespace ostrel {

std::string defaultPresetFolder()
{
    const char* home = std::getenv("HOME");
    std::string folder = home ? home : "/tmp";
    // Trailing slashes would double the separator; HOME "/" becomes the root.
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder += "/Library/Application Support/OstrelCRT/Presets";
    return folder;
}

}  // namespace ostrel
