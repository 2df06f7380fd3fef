/*
 * Turns an array of values into key=value lines and back, with the position in kUserPresetKeys
 * linking a value to its key in both directions. Writing walks the table in order; reading looks
 * up the key of each line and fills that slot, so keys may be missing or come in another order.
 * The present flags tell a missing key from a stored 0. The name and path functions only build
 * text and do not touch the disk.
 */
#include "UserPresetFile.h"

#include <climits>
#include <cmath>

#include "PresetNumbers.h"
#include "WholeFile.h"

namespace ostrel {
namespace {

// The literal bounds in intTowardZero are the ends of a 32-bit int.
static_assert(INT_MAX == 2147483647 && INT_MIN == -INT_MAX - 1, "32-bit int");

// Cut toward zero, into the int range (NaN: 0): never an undefined cast.
int intTowardZero(double value)
{
    // NaN must go first: it fails both range comparisons below and would reach the cast.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

int keyIndex(std::string_view key)
{
    for (int i = 0; i < kUserPresetKeyCount; ++i)
        if (key == kUserPresetKeys[i].key)
            return i;
    return -1;
}

void appendValue(std::string& text, const UserPresetKey& key, double value)
{
    switch (key.kind) {
    case PresetValueKind::Double:
    case PresetValueKind::Colour:
        text += formatPresetDouble(value);
        return;
    case PresetValueKind::Choice:
    case PresetValueKind::Int:
        // Exact: these values are the doubles of ints.
        text += std::to_string(intTowardZero(value));
        return;
    case PresetValueKind::Boolean:
        // Anything but zero is written as 1.
        text += value != 0.0 ? '1' : '0';
        return;
    }
}

}  // namespace

std::string formatUserPreset(const UserPresetValues& values)
{
    std::string text = kUserPresetHeader;
    text += '\n';
    for (int i = 0; i < kUserPresetKeyCount; ++i) {
        const UserPresetKey& key = kUserPresetKeys[i];
        text += key.key;
        text += '=';
        appendValue(text, key, values[static_cast<std::size_t>(i)]);
        text += '\n';
    }
    return text;
}

UserPresetDictionary parseUserPreset(std::string_view text)
{
    UserPresetDictionary dictionary;
    std::string_view::size_type start = text.find('\n');
    if (start == std::string_view::npos)
        return dictionary;  // the header alone, or nothing
    ++start;
    while (start < text.size()) {
        std::string_view::size_type end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        // After a last line without a line feed this is one past the size, which ends the loop
        // before substr could be given a bad position.
        start = end + 1;

        const std::string_view::size_type equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const int key = keyIndex(line.substr(0, equals));
        if (key < 0)
            continue;
        // The number ends at the first byte that cannot continue it, so a
        // carriage return, a second "=" or trailing words are left over.
        const std::size_t k = static_cast<std::size_t>(key);
        // The copy gives the number parser a terminated string, which a view into the text is not.
        // An empty value still counts as present: "tintR=" stores 0.
        dictionary.value[k] = parsePresetNumber(std::string(line.substr(equals + 1)));
        dictionary.present[k] = true;
    }
    return dictionary;
}

UserPresetDictionary readUserPresetFile(const std::string& path)
{
    FilePrefix file = readRegularFilePrefix(path, kUserPresetReadLimit);
    if (!file.opened)
        return {};
    if (!file.whole) {
        // A number cut short would load as another number.
        const std::string::size_type lastEnd = file.bytes.rfind('\n');
        // Keeps everything up to the last line feed: a text cut to "tintR=0.5", line feed,
        // "tintG=0.1" loses the tintG line. Without a line feed nothing is kept.
        file.bytes.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
    }
    return parseUserPreset(file.bytes);
}

int presetIntValue(double value)
{
    return intTowardZero(value + 0.5);
}

std::string userPresetFileName(const std::string& name)
{
    std::string file = name.empty() ? std::string(kUserPresetDefaultName) : name;
    // Replacing the separators keeps the name a single path component. Different names can
    // therefore share a file: "a/b" and "a:b" both become "a_b.crtpreset".
    for (char& byte : file)
        if (byte == '/' || byte == '\\' || byte == ':')
            byte = '_';
    return file + kUserPresetExtension;
}

std::string userPresetPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + userPresetFileName(name);
}

}  // namespace ostrel
