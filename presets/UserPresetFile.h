#pragma once

// The text of a user preset file and the rules of its name. Knows nothing of
// OpenFX: the effect reads and writes the parameters (UserPresets.cpp).

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "UserPresetKeys.h"

namespace ostrel {

// One value per key of kUserPresetKeys, in its order: choices, integers and
// booleans (1 or 0) held exactly as doubles.
using UserPresetValues = std::array<double, kUserPresetKeyCount>;

// The whole file: the header, then one key=value line per key; every line
// ends with a line feed. Doubles and colour components are written as %g at
// 6 significant digits, the others as decimal integers.
std::string formatUserPreset(const UserPresetValues& values);

// The values a file's text holds for each key, by the position of the key in
// kUserPresetKeys. Lines that name no key are dropped at once: they could
// only be ignored later, and would otherwise grow the table with the file.
struct UserPresetDictionary {
    std::array<bool, kUserPresetKeyCount> present{};
    std::array<double, kUserPresetKeyCount> value{};

    bool has(int key) const { return present[static_cast<std::size_t>(key)]; }
    double at(int key) const { return value[static_cast<std::size_t>(key)]; }
};

// Reads a file's text: the first line is dropped whatever it holds; each
// further line (up to a line feed, or the end of the text) that holds "="
// sets the value of the key before its first "=" (compared byte for byte,
// not trimmed) to the number after it, read as parsePresetNumber reads it.
// A later line with the same key wins.
UserPresetDictionary parseUserPreset(std::string_view text);

// A preset file holds a few kilobytes; reading stops here, so that a huge
// file named like a preset cannot hold the host up.
inline constexpr std::size_t kUserPresetReadLimit = std::size_t(1) << 20;

// The dictionary of the regular file at `path`, read as far as the limit
// (a line the limit cuts is dropped, not read short). Nothing is present
// when there is no such regular file or it cannot be opened.
UserPresetDictionary readUserPresetFile(const std::string& path);

// The option index or integer that a stored value sets: value + 0.5 cut
// toward zero, so 2.5 gives 3, 2.49 gives 2 and -0.7 gives 0. Beyond the int
// range it gives the nearest end of the range, and NaN gives 0.
int presetIntValue(double value);
// True only above 0.5, so NaN gives false.
inline bool presetBoolValue(double value) { return value > 0.5; }

// The file name for `name`: kUserPresetDefaultName when empty, every "/",
// "\" and ":" byte replaced by "_" (every other byte kept), then the
// extension.
std::string userPresetFileName(const std::string& name);
// `folder` + "/" + the file name; the folder text is not altered, so one
// that ends in "/" gives a doubled slash.
std::string userPresetPath(const std::string& folder, const std::string& name);

}  // namespace ostrel
