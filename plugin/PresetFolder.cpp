#include "PresetFolder.h"

#include <cstdlib>

namespace ostrel {

std::string defaultPresetFolder()
{
    // HOME is used as it is: a trailing "/" gives a doubled slash, which
    // the file system accepts and which stored folder texts may hold.
    const char* home = std::getenv("HOME");
    std::string folder = home ? home : "/tmp";
    folder += "/Library/Application Support/OstrelCRT/Presets";
    return folder;
}

}  // namespace ostrel
