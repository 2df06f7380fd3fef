// Saving the instance's settings to a user preset file and loading one back.
// Parameters are reached through the preset key table by name (the support
// library hands back the handles the instance already fetched), so the
// order and the kinds live in one place. Loads write with the plain
// set-value, and none of the names written is one that changedParam acts on.

#include <cmath>

#include "EnsureDir.h"
#include "OstrelCRTPlugin.h"
#include "PresetFolder.h"
#include "UserPresetFile.h"
#include "WholeFile.h"

namespace ostrel {
namespace {

// A NaN or infinite parameter would spoil every later render, so such a
// value keeps the parameter as it is; finite values pass unclamped.
void applyDoubleKey(const UserPresetDictionary& file, int key, OFX::DoubleParam& param)
{
    if (file.has(key) && std::isfinite(file.at(key)))
        param.setValue(file.at(key));
}

// Choices and the integer seed.
template <class IntValuedParam>
void applyChoiceKey(const UserPresetDictionary& file, int key, IntValuedParam& param)
{
    if (file.has(key))
        param.setValue(presetIntValue(file.at(key)));
}

void applyBoolKey(const UserPresetDictionary& file, int key, OFX::BooleanParam& param)
{
    if (file.has(key))
        param.setValue(presetBoolValue(file.at(key)));
}

// From the three keys starting at `red`, only when all three are there and
// finite.
void applyColourKeys(const UserPresetDictionary& file, int red, OFX::RGBParam& param)
{
    for (int c = red; c < red + 3; ++c)
        if (!file.has(c) || !std::isfinite(file.at(c)))
            return;
    param.setValue(file.at(red), file.at(red + 1), file.at(red + 2));
}

// The folder text; an empty one becomes the default folder, in the
// parameter too, so that it shows where the files went.
std::string folderOrDefault(OFX::StringParam& presetFolder)
{
    std::string folder;
    presetFolder.getValue(folder);
    if (folder.empty()) {
        folder = defaultPresetFolder();
        presetFolder.setValue(folder);
    }
    return folder;
}

}  // namespace

std::string OstrelCRTPlugin::presetFilePath()
{
    const std::string folder = folderOrDefault(*presetFolder);
    std::string name;
    presetName->getValue(name);
    return userPresetPath(folder, name);
}

void OstrelCRTPlugin::saveUserPreset(double time)
{
    ensureDir(folderOrDefault(*presetFolder));
    const std::string path = presetFilePath();

    // Every value is read before the file is touched, so a read the host
    // refuses leaves the earlier file as it was.
    UserPresetValues values{};
    for (int i = 0; i < kUserPresetKeyCount; ++i) {
        const UserPresetKey& key = kUserPresetKeys[i];
        double& value = values[static_cast<std::size_t>(i)];
        switch (key.kind) {
        case PresetValueKind::Double:
            value = fetchDoubleParam(key.param)->getValueAtTime(time);
            break;
        case PresetValueKind::Choice: {
            int option = 0;
            fetchChoiceParam(key.param)->getValueAtTime(time, option);
            value = option;
            break;
        }
        case PresetValueKind::Int:
            value = fetchIntParam(key.param)->getValueAtTime(time);
            break;
        case PresetValueKind::Boolean:
            value = fetchBooleanParam(key.param)->getValueAtTime(time) ? 1.0 : 0.0;
            break;
        case PresetValueKind::Colour: {
            // Read once for its three keys, which follow each other.
            double rgb[3] = {0.0, 0.0, 0.0};
            fetchRGBParam(key.param)->getValueAtTime(time, rgb[0], rgb[1], rgb[2]);
            for (int c = 0; c < 3; ++c)
                values[static_cast<std::size_t>(i + c)] = rgb[c];
            i += 2;
            break;
        }
        }
    }
    // Nothing is reported: the effect has no channel for it.
    writeFileWhole(path, formatUserPreset(values));
}

void OstrelCRTPlugin::loadUserPreset()
{
    const UserPresetDictionary file = readUserPresetFile(presetFilePath());
    for (int i = 0; i < kUserPresetKeyCount; ++i) {
        const UserPresetKey& key = kUserPresetKeys[i];
        switch (key.kind) {
        case PresetValueKind::Double:
            applyDoubleKey(file, i, *fetchDoubleParam(key.param));
            break;
        case PresetValueKind::Choice:
            applyChoiceKey(file, i, *fetchChoiceParam(key.param));
            break;
        case PresetValueKind::Int:
            applyChoiceKey(file, i, *fetchIntParam(key.param));
            break;
        case PresetValueKind::Boolean:
            applyBoolKey(file, i, *fetchBooleanParam(key.param));
            break;
        case PresetValueKind::Colour:
            applyColourKeys(file, i, *fetchRGBParam(key.param));
            i += 2;
            break;
        }
    }
}

}  // namespace ostrel
