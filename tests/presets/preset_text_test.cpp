// The text of user preset files: numbers, the key table's lines, the
// reader's rules and the file name.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>

#include "PresetNumbers.h"
#include "ScopedLocale.h"
#include "UserPresetFile.h"

namespace ostrel {
namespace {

// Checks how preset text is made and read back, without touching the disk. Numbers are formatted
// and parsed on their own first, also under a comma-decimal locale, and then whole texts pass
// through formatUserPreset and parseUserPreset. Values and parsed dictionaries are addressed by a
// key's index in kUserPresetKeys, which is also the order of the lines, so tests turn key names
// into indices with the helper below. The last tests cover the conversion to integers and booleans
// and the building of a file path.
int indexOf(const std::string& key)
{
    for (int i = 0; i < kUserPresetKeyCount; ++i)
        if (key == kUserPresetKeys[i].key)
            return i;
    // The failure is recorded but does not stop the test, and index 0 keeps the caller's array
    // access in range.
    ADD_FAILURE() << "no key " << key;
    return 0;
}

TEST(PresetNumbers, DoublesAreWrittenAsPercentGAtSixDigits)
{
    // With %g, six significant digits are kept and the exponent form starts below 1e-4 and from
    // 1e6 on: 0.0001 stays as it is, 0.00001 becomes 1e-05. The choice is made after rounding, so
    // 9999995 becomes 1e+07.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.123456789, "0.123457"}, {0.85, "0.85"},     {180.0, "180"},
        {0.00001, "1e-05"},        {-0.42, "-0.42"},   {0.0, "0"},
        {1500000.0, "1.5e+06"},    {999999.0, "999999"}, {9999995.0, "1e+07"},
        {0.0001, "0.0001"},        {-0.0, "-0"},       {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPresetDouble(c.value), c.text) << c.value;
}

TEST(PresetNumbers, AreReadAsAtofReadsThemInTheCLocale)
{
    // Reading skips leading blanks and stops at the first character that cannot belong to the
    // number: "3=4" gives 3 and "0,85" gives 0. Text with no number at its start gives 0, and a
    // number too large for a double gives infinity.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0.85", 0.85},   {" \t0.85", 0.85}, {"0.85\r", 0.85}, {"3=4", 3.0},
        {"", 0.0},        {"true", 0.0},     {"+2.5", 2.5},    {"-0.7", -0.7},
        {"1e-05", 1e-05}, {"0x10", 16.0},    {"12abc", 12.0},  {"0,85", 0.0},
        {"1e999", std::numeric_limits<double>::infinity()},
        {"-inf", -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePresetNumber(c.text), c.value) << '"' << c.text << '"';
    // NaN is not equal to itself, so it cannot be a row in the table.
    EXPECT_TRUE(std::isnan(parsePresetNumber("nan")));
}

TEST(PresetNumbers, IgnoreACommaDecimalLocale)
{
    ScopedCommaLocale comma;
    REQUIRE_COMMA_LOCALE(comma);
    char localised[16];
    std::snprintf(localised, sizeof localised, "%g", 0.85);
    // Proves that the comma is really in use; otherwise the checks below would pass under any
    // locale.
    ASSERT_STREQ(localised, "0,85") << "the locale is not in effect";
    EXPECT_EQ(formatPresetDouble(0.85), "0.85");
    EXPECT_EQ(parsePresetNumber("0.85"), 0.85);
    EXPECT_EQ(parsePresetNumber("0,85"), 0.0);
}

TEST(PresetKeys, AreTheEightyTwoKeysInFileOrder)
{
    std::set<std::string> keys;
    // insert() reports false for a key already in the set, so a duplicate is named here and also
    // lowers the count below.
    for (const UserPresetKey& k : kUserPresetKeys)
        EXPECT_TRUE(keys.insert(k.key).second) << "twice: " << k.key;
    EXPECT_EQ(keys.size(), 82u);
    // Spot checks against the file's line numbers (line = index + 2).
    EXPECT_STREQ(kUserPresetKeys[0].key, "maskType");
    EXPECT_STREQ(kUserPresetKeys[23].key, "seed");
    EXPECT_STREQ(kUserPresetKeys[24].key, "tintR");
    EXPECT_STREQ(kUserPresetKeys[53].key, "bgR");
    EXPECT_STREQ(kUserPresetKeys[81].key, "mix");
}

TEST(PresetFormat, WritesEachKindAsItsOwnText)
{
    // Zeroed first, so keys not set below have a known text, such as "bulgeEnable=0" and the
    // closing "mix=0".
    UserPresetValues values{};
    values[indexOf("maskType")] = 2;
    values[indexOf("pitch")] = 0.123456789;
    values[indexOf("seed")] = -12;
    values[indexOf("motionBlur")] = 1;
    values[indexOf("tintG")] = 0.00001;
    const std::string text = formatUserPreset(values);
    EXPECT_EQ(text.rfind("OstrelCRTPreset 1\nmaskType=2\npitch=0.123457\n", 0), 0u);
    for (const char* line : {"\nseed=-12\n", "\nmotionBlur=1\n", "\ntintG=1e-05\n", "\nbulgeEnable=0\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(text.substr(text.size() - 7), "\nmix=0\n");
}

TEST(PresetFormat, ReadsBackWhatItWrites)
{
    UserPresetValues values{};
    // Each key gets a value that its text can hold exactly. Fractions are multiples of 0.25 from
    // -3 up to at most 17.25, well within six significant digits, so the comparison can be exact:
    // index 5 gives -1.75 for a double.
    for (int i = 0; i < kUserPresetKeyCount; ++i)
        values[static_cast<size_t>(i)] = kUserPresetKeys[i].kind == PresetValueKind::Boolean
                                             ? i % 2
                                             : kUserPresetKeys[i].kind == PresetValueKind::Double ||
                                                       kUserPresetKeys[i].kind == PresetValueKind::Colour
                                                   ? 0.25 * i - 3.0
                                                   : i;
    const UserPresetDictionary read = parseUserPreset(formatUserPreset(values));
    for (int i = 0; i < kUserPresetKeyCount; ++i) {
        // Checked apart from the value, because 0 is also a value that a key may hold.
        EXPECT_TRUE(read.has(i)) << kUserPresetKeys[i].key;
        EXPECT_EQ(read.at(i), values[static_cast<size_t>(i)]) << kUserPresetKeys[i].key;
    }
}

// The reader's rules on small texts; each case names the keys it expects
// and their values, and every other key must be absent.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, double>> expected;
};

// GoogleTest finds this overload by the argument's type and prints the case's name rather than the
// raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PresetReader : public testing::TestWithParam<ReadCase> {};

TEST_P(PresetReader, CollectsTheKeysItShould)
{
    const ReadCase& c = GetParam();
    const UserPresetDictionary read = parseUserPreset(c.text);
    std::set<int> expectedKeys;
    for (const auto& [key, value] : c.expected) {
        const int i = indexOf(key);
        expectedKeys.insert(i);
        // Stops the case here, so that at() is not asked for a key that was not read.
        ASSERT_TRUE(read.has(i)) << key;
        EXPECT_EQ(read.at(i), value) << key;
    }
    for (int i = 0; i < kUserPresetKeyCount; ++i) {
        if (!expectedKeys.count(i)) {
            EXPECT_FALSE(read.has(i)) << "unexpected " << kUserPresetKeys[i].key;
        }
    }
}

const std::string kHead = "OstrelCRTPreset 1\n";

// A line counts only if the text before its first "=" is exactly a known key, so "pitch " and
// "Pitch" are dropped. The first line is skipped whatever it says. The texts holding a NUL byte
// need an explicit length, since a plain literal would end at that byte, and "\0" is kept apart
// from the "5" because "\05" would be a single octal escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, PresetReader,
    testing::Values(
        ReadCase{"CRLF", "OstrelCRTPreset 1\r\npitch=12.5\r\nseed=7\r\n", {{"pitch", 12.5}, {"seed", 7}}},
        ReadCase{"SpaceBeforeEqualsIsPartOfTheKey", kHead + "pitch =12\n", {}},
        ReadCase{"SpaceAfterEqualsIsSkipped", kHead + "pitch= 12\n", {{"pitch", 12}}},
        ReadCase{"EmptyValueIsZero", kHead + "pitch=\n", {{"pitch", 0}}},
        ReadCase{"AWordIsZero", kHead + "motionBlur=true\n", {{"motionBlur", 0}}},
        ReadCase{"SecondEqualsEndsTheNumber", kHead + "pitch=3=4\n", {{"pitch", 3}}},
        ReadCase{"LaterDuplicateWins", kHead + "seed=3\npitch=1\nseed=7\n", {{"seed", 7}, {"pitch", 1}}},
        ReadCase{"HeaderOnly", kHead, {}},
        ReadCase{"HeaderWithoutLineFeed", "OstrelCRTPreset 1", {}},
        ReadCase{"Empty", "", {}},
        ReadCase{"FirstLineIsDroppedEvenAsAKey", "pitch=12\nseed=5\n", {{"seed", 5}}},
        ReadCase{"AnyHeaderWillDo", "OstrelCRTPreset 99\nseed=5\n", {{"seed", 5}}},
        ReadCase{"LastLineWithoutLineFeed", kHead + "seed=4\nmix=0.5", {{"seed", 4}, {"mix", 0.5}}},
        ReadCase{"LinesWithoutEqualsAndUnknownKeys",
                 kHead + "\n# comment\nPitch=3\npreset=4\nbulgeCenter=1\nviewerHandleScale=2\nmix=0.25\n",
                 {{"mix", 0.25}}},
        ReadCase{"ColourKeysAreSeparate", kHead + "tintR=0.5\ntintG=0.25\n", {{"tintR", 0.5}, {"tintG", 0.25}}},
        ReadCase{"ANulByteEndsTheValue", kHead + std::string("pitch=2\0" "5\n", 9), {{"pitch", 2}}},
        ReadCase{"AKeyHoldingANulByteIsNoKey", kHead + std::string("pitch\0=2\n", 9), {}}));

TEST(PresetReader, KeepsNonFiniteNumbersForTheEffectToRefuse)
{
    // The reader passes these on as they are, so code that uses the dictionary must expect NaN and
    // infinity.
    const UserPresetDictionary read = parseUserPreset(kHead + "pitch=nan\nbulge=inf\nmix=1e999\n");
    EXPECT_TRUE(std::isnan(read.at(indexOf("pitch"))));
    EXPECT_EQ(read.at(indexOf("bulge")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(read.at(indexOf("mix")), std::numeric_limits<double>::infinity());
}

TEST(PresetValues, ChoicesAndIntegersRoundHalfUpAndClampIntoTheIntRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The rows fit adding 0.5 and then cutting toward zero: -0.7 becomes -0.2 and gives 0, -1.5
    // becomes -1 and stays. That is why -2147483648.0 gives -2147483647, while -2147483648.9 still
    // reaches INT_MIN. NaN gives 0, and values out of range give the nearer limit.
    const struct {
        double value;
        int expected;
    } cases[] = {
        {2.5, 3},           {2.49, 2},           {-0.7, 0},       {-1.5, -1},        {7.0, 7},
        {NAN, 0},           {inf, INT_MAX},      {-inf, INT_MIN}, {5e9, INT_MAX},    {-5e9, INT_MIN},
        {2147483646.6, INT_MAX}, {2147483647.0, INT_MAX}, {-2147483648.0, -2147483647},
        {-2147483648.9, INT_MIN}, {-2147483650.0, INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(presetIntValue(c.value), c.expected) << c.value;
}

TEST(PresetValues, BooleansAreTrueOnlyAboveOneHalf)
{
    EXPECT_FALSE(presetBoolValue(0.5));
    EXPECT_TRUE(presetBoolValue(0.51));
    // Comparisons with NaN are false, so it counts as off.
    EXPECT_FALSE(presetBoolValue(NAN));
    EXPECT_FALSE(presetBoolValue(-1.0));
    EXPECT_TRUE(presetBoolValue(std::numeric_limits<double>::infinity()));
}

TEST(PresetPath, NamesTheFileAfterThePresetName)
{
    // Each "/", "\" and ":" in the name becomes "_", so the name cannot lead out of the folder:
    // "../../etc/x" turns into one file name. Only an empty name gets the default; spaces alone
    // are kept. The folder is used unchanged with "/" added, hence "/p//x.crtpreset" and, for an
    // empty folder, "/x.crtpreset".
    const struct {
        std::string folder, name, path;
    } cases[] = {
        {"/p", "Warm Night", "/p/Warm Night.crtpreset"},
        {"/p", "a/b\\c:d", "/p/a_b_c_d.crtpreset"},
        {"/p", "../../etc/x", "/p/.._.._etc_x.crtpreset"},
        {"/p", "", "/p/My Preset.crtpreset"},
        {"/p", "   ", "/p/   .crtpreset"},
        {"/p", "..", "/p/...crtpreset"},
        {"/p", "Grün ✦", "/p/Grün ✦.crtpreset"},
        {"/p/", "x", "/p//x.crtpreset"},
        {"relative/dir", "x", "relative/dir/x.crtpreset"},
        {"", "x", "/x.crtpreset"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(userPresetPath(c.folder, c.name), c.path) << c.name;
}

}  // namespace
}  // namespace ostrel
