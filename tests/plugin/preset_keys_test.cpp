// The keys of the user preset files against the parameter set the built
// bundle describes: each key names a parameter of its kind, and the stored
// parameters are all the value parameters but the few the files leave out.

#include "DescribedPlugin.h"
#include "UserPresetKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace ostrel::test {
namespace {

// Translates the preset files' own kinds into the host's, so the two can be compared directly.
host::ParamKind describedKind(PresetValueKind kind)
{
    switch (kind) {
    case PresetValueKind::Double: return host::ParamKind::Double;
    case PresetValueKind::Choice: return host::ParamKind::Choice;
    case PresetValueKind::Int: return host::ParamKind::Integer;
    case PresetValueKind::Boolean: return host::ParamKind::Boolean;
    case PresetValueKind::Colour: return host::ParamKind::RGB;
    }
    // Reached only by a value outside the enumerators above; no kind they map to is Custom, so it
    // cannot pass as one of them.
    return host::ParamKind::Custom;
}

TEST(PresetKeys, NameParametersOfTheirKind)
{
    const DescribedPlugin described = describeIn();
    const host::Effect& effect = described.context(kOfxImageEffectContextFilter);
    for (const UserPresetKey& key : kUserPresetKeys) {
        const host::Param* param = effect.params().find(key.param);
        // Fatal, because the parameter is dereferenced on the next line.
        ASSERT_NE(param, nullptr) << key.key;
        EXPECT_EQ(param->kind(), describedKind(key.kind)) << key.key;
        // Colour keys may differ from their parameter's name; all other keys must equal it.
        if (key.kind != PresetValueKind::Colour) {
            EXPECT_STREQ(key.key, key.param);
        }
    }
}

TEST(PresetKeys, StoreEveryValueParameterButTheLooksTextsHandlesAndCentres)
{
    const DescribedPlugin described = describeIn();
    const host::Effect& effect = described.context(kOfxImageEffectContextFilter);
    // A new value parameter must either get a key or be named here, or the comparison at the end
    // fails.
    const std::set<std::string> notStored = {
        kParamPreset,       kParamBlurPreset,         kParamPresetName,
        kParamPresetFolder, kParamViewerHandleScale,  kParamAutoFocusBulge,
        kParamBulgeCenter,  kParamBlurCenter,         kParamFocus3dCenter,
    };
    std::set<std::string> expected;
    for (const auto& param : effect.params().params()) {
        // Groups, pages and push buttons hold no value that a file could store.
        const host::ParamKind kind = param->kind();
        if (kind == host::ParamKind::Group || kind == host::ParamKind::Page ||
            kind == host::ParamKind::PushButton || notStored.count(param->name()))
            continue;
        expected.insert(param->name());
    }
    // As a set, it counts a parameter once even if several keys name it.
    std::set<std::string> stored;
    for (const UserPresetKey& key : kUserPresetKeys)
        stored.insert(key.param);
    // Guards against a parameter vanishing from both the bundle and the keys, which the comparison
    // of the two sets alone would not notice.
    EXPECT_EQ(stored.size(), 78u);
    EXPECT_EQ(stored, expected);
}

}  // namespace
}  // namespace ostrel::test
