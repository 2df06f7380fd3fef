// libFuzzer target: any bytes as the text of a user preset file. The reader
// and the conversions the effect applies must stay defined (the sanitizers
// watch), and whatever values come out must survive the writer and the
// reader unchanged.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "UserPresetFile.h"

namespace {

// The value a load would set, as the effect turns it: non-finite doubles
// are skipped (0 stands in here), choices and integers rounded and clamped,
// booleans compared.
double loadedValue(const ostrel::UserPresetKey& key, double value)
{
    using ostrel::PresetValueKind;
    switch (key.kind) {
    case PresetValueKind::Double:
    case PresetValueKind::Colour:
        return std::isfinite(value) ? value : 0.0;
    case PresetValueKind::Choice:
    case PresetValueKind::Int:
        return ostrel::presetIntValue(value);
    case PresetValueKind::Boolean:
        return ostrel::presetBoolValue(value) ? 1.0 : 0.0;
    }
    return 0.0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ostrel::UserPresetDictionary read = ostrel::parseUserPreset(text);

    ostrel::UserPresetValues values{};
    for (int i = 0; i < ostrel::kUserPresetKeyCount; ++i)
        if (read.has(i))
            values[static_cast<std::size_t>(i)] = loadedValue(ostrel::kUserPresetKeys[i], read.at(i));

    // Six significant digits read back to the same six digits.
    const std::string written = ostrel::formatUserPreset(values);
    const ostrel::UserPresetDictionary again = ostrel::parseUserPreset(written);
    ostrel::UserPresetValues reread{};
    for (int i = 0; i < ostrel::kUserPresetKeyCount; ++i) {
        if (!again.has(i))
            __builtin_trap();
        reread[static_cast<std::size_t>(i)] = again.at(i);
    }
    if (ostrel::formatUserPreset(reread) != written)
        __builtin_trap();
    return 0;
}
