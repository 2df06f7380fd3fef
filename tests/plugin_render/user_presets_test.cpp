// The "My Presets" buttons through a real host: Save Preset writes the
// instance's settings to a .crtpreset file, Load Preset reads one back into
// any instance.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <limits>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "EffectHost.h"
#include "ParamNames.h"
#include "PresetTestFiles.h"
#include "ScopedLocale.h"
#include "UserPresetKeys.h"

namespace ostrel::test {
namespace {

// Starts with a slash because it is appended directly to HOME, or to /tmp when HOME is not set.
const std::string kDefaultSuffix = "/Library/Application Support/OstrelCRT/Presets";

// Follows symbolic links, and returns false for any failure of stat, not just for a missing file.
bool exists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// The parameters the files store, each once, in file order.
std::vector<std::string> storedParams()
{
    std::vector<std::string> names;
    // A colour has one key per component, all naming the same parameter. Only neighbours are
    // compared, so each name comes out once only while the keys of a colour stay next to each
    // other in the table.
    for (const UserPresetKey& key : kUserPresetKeys)
        if (names.empty() || names.back() != key.param)
            names.push_back(key.param);
    return names;
}

// Goes through the host's user-edit call instead of a plain setValue, because the button's work is
// done in the plug-in's reaction to that edit. The button itself carries no value.
void press(host::Instance& instance, const char* button)
{
    instance.userSetValue(button, host::ParamValue{});
}

// The buttons take their target from the folder and name parameters, so save and load both aim the
// effect before pressing. The base class supplies the temporary folder `root`, which keeps the
// tests' files apart from the user's own presets.
class UserPresets : public TempFolderTest {
protected:
    // Points the effect at `name` in `folder`.
    static void aim(EffectHost& effect, const std::string& folder, const std::string& name)
    {
        effect.set(kParamPresetFolder, text(folder));
        effect.set(kParamPresetName, text(name));
    }
    void save(EffectHost& effect, const std::string& name)
    {
        aim(effect, root, name);
        press(effect.instance(), kParamSavePreset);
    }
    void load(EffectHost& effect, const std::string& name)
    {
        aim(effect, root, name);
        press(effect.instance(), kParamLoadPreset);
    }
    // Holds only for names without characters that the save replaces, such as a slash or colon.
    std::string file(const std::string& name) const { return root + "/" + name + ".crtpreset"; }
};

TEST_F(UserPresets, ASaveWritesTheGoldenFile)
{
    EffectHost effect;
    // The values probe the number format: more digits than the file keeps, a very small one, a
    // negative one and one with seven digits before the point. The integer, switch and choice
    // parameters and the colour cover the other kinds of value.
    effect.set(kParamTonemap, number(0.123456789));
    effect.set(kParamEdgeSoft, number(0.00001));
    effect.set(kParamCamTiltX, number(-0.42));
    effect.set(kParamBlurAmount, number(1234567));
    effect.set(kParamSeed, number(42));
    effect.set(kParamMotionBlur, number(1));
    effect.set(kParamQuality, number(3));
    effect.set(kParamTransIn, number(2));
    effect.set(kParamBgColor, numbers({0.25, 0.5, 0.75}));
    // Values are read at the time of the button's action.
    effect.setKey(kParamMix, 0.0, number(0.2));
    // At time 10 the animated mix is 0.6. The time has to be set before the save, or the file
    // would hold the value of another moment.
    effect.setKey(kParamMix, 10.0, number(0.6));
    effect.instance().setTime(10.0);
    save(effect, "Golden");

    const std::string written = readFile(file("Golden"));
    // Compared byte by byte, so any change to key order, number format or line ends shows up here,
    // as does a changed default of a stored parameter.
    EXPECT_EQ(written, readFile(OSTREL_PLUGIN_RENDER_TEST_DATA "/golden.crtpreset"));
    std::vector<std::string> lines;
    std::istringstream in(written);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // One header line and 82 keys. The fixed positions checked below pin the order of the keys,
    // with mix as the last.
    ASSERT_EQ(lines.size(), 83u);
    // Checked on the raw text because getline gives the same lines whether or not the last one is
    // terminated.
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(lines[0], "OstrelCRTPreset 1");
    EXPECT_EQ(lines[25].rfind("tintR=", 0), 0u);
    EXPECT_EQ(lines[82].rfind("mix=", 0), 0u);
    EXPECT_EQ(written.find('\r'), std::string::npos);
}

// Every stored parameter gets a value of its own in one instance, goes
// through a file, and arrives in a second instance unchanged.
TEST_F(UserPresets, ARoundTripCarriesEveryStoredParameterToAnotherInstance)
{
    EffectHost effect;
    host::InstanceSettings settings;
    settings.project = EffectHostOptions::smallProject();
    auto second = effect.plugin().createInstance(kOfxImageEffectContextFilter, settings);
    host::Instance& first = effect.instance();

    int n = 0;
    for (const std::string& name : storedParams()) {
        host::Param& p = first.requireParam(name);
        // Stepping by 0.618 modulo 1 spreads the fractions over 0.1 to 0.9 of each range, so
        // neighbouring parameters get different values and a swap is noticed. For the first step
        // and a range of 0 to 1 this is 0.1 + 0.8 * 0.618 = 0.5944, rounded to 0.594 below.
        const double f = 0.1 + 0.8 * std::fmod(0.618 * ++n, 1.0);
        host::ParamValue v;
        switch (p.kind()) {
        case host::ParamKind::Double: {
            const double lo = p.props().getDouble(kOfxParamPropMin);
            const double hi = p.props().getDouble(kOfxParamPropMax);
            // Four significant digits survive the file's six exactly.
            v.numbers = {std::stod(std::to_string(std::round((lo + (hi - lo) * f) * 1000.0) / 1000.0))};
            break;
        }
        case host::ParamKind::Choice:
            // The last option, which also proves that the top index survives the load's clamping.
            v.numbers = {double(p.props().getStrings(kOfxParamPropChoiceOption).size() - 1)};
            break;
        case host::ParamKind::Integer:
            v.numbers = {4321};
            break;
        case host::ParamKind::Boolean:
            // The opposite of the default, since a switch has only one other value.
            v.numbers = {p.defaultValue().numbers[0] != 0.0 ? 0.0 : 1.0};
            break;
        case host::ParamKind::RGB:
            // Binary fractions, so they compare equal after the trip. One lies above 1 and one
            // below 0, so a clamp on colours would be noticed.
            v.numbers = {0.125, 2.5, -0.75};
            break;
        default:
            // A stored parameter of a new kind has to be given a value above before this test can
            // pass.
            FAIL() << name << " has a kind the files do not store";
        }
        // The second instance starts with defaults, so a value equal to the default would arrive
        // even if the file never carried it.
        ASSERT_NE(v, p.defaultValue()) << name;
        p.setValue(v, 0.0);
    }
    // Both instances are pointed at the same file. The parameters are set directly because `aim`
    // takes an EffectHost and the second instance has none.
    first.requireParam(kParamPresetFolder).setValue(text(root), 0.0);
    first.requireParam(kParamPresetName).setValue(text("Trip"), 0.0);
    press(first, kParamSavePreset);

    second->requireParam(kParamPresetFolder).setValue(text(root), 0.0);
    second->requireParam(kParamPresetName).setValue(text("Trip"), 0.0);
    press(*second, kParamLoadPreset);
    for (const std::string& name : storedParams())
        EXPECT_EQ(second->requireParam(name).value(), first.requireParam(name).value()) << name;
    // What the files do not store stays as it was.
    for (const char* name : {kParamBulgeCenter, kParamBlurCenter, kParamFocus3dCenter, kParamPreset,
                             kParamBlurPreset, kParamViewerHandleScale, kParamAutoFocusBulge})
        EXPECT_EQ(second->requireParam(name).value(), second->requireParam(name).defaultValue()) << name;
}

// What one file's text does to a fresh instance. `expected` lists the
// parameters it changes; every other stored parameter keeps its default.
struct LoadCase {
    const char* name;
    // The whole file, header included, so that a case can also leave the header out.
    std::string text;
    std::vector<std::pair<const char*, std::vector<double>>> expected;
};

// GoogleTest finds this overload by argument type and prints the case name with a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadingAFile : public UserPresets, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadingAFile, SetsWhatItShould)
{
    const LoadCase& c = GetParam();
    // The file has to exist before the load, and a new effect per case guarantees that unlisted
    // parameters start from their defaults.
    writeFile(file("Case"), c.text);
    EffectHost effect;
    load(effect, "Case");
    std::set<std::string> changed;
    for (const auto& [name, values] : c.expected) {
        changed.insert(name);
        EXPECT_EQ(effect.value(name).numbers, values) << name;
    }
    host::Instance& instance = effect.instance();
    for (const std::string& name : storedParams()) {
        // Catches side effects: a line that should be ignored must not change any other stored
        // parameter either.
        if (!changed.count(name)) {
            host::Param& p = instance.requireParam(name);
            EXPECT_EQ(p.value(), p.defaultValue()) << name;
        }
    }
}

const std::string kHead = "OstrelCRTPreset 1\n";
// Kept as a double because parameter values are doubles; the largest int fits exactly.
const double kIntMax = std::numeric_limits<int>::max();

// The first line is skipped whatever it holds, so FirstLineAKey loses pitch and keeps seed. A key
// must match exactly up to the equals sign, while the value is read as far as it forms a number:
// "3=4" is 3 and "abc" is 0. The last duplicate wins. A colour needs all its components, in any
// order. Choices round, 2.5 to 3, and -0.7 ends at option 0. 1e999 overflows to infinity, which a
// double parameter skips and an int clamps. Finite values beyond the displayed range are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, LoadingAFile,
    testing::Values(
        LoadCase{"CRLF", "OstrelCRTPreset 1\r\npitch=12.5\r\nseed=7\r\nmotionBlur=1\r\n",
                 {{kParamPitch, {12.5}}, {kParamSeed, {7}}, {kParamMotionBlur, {1}}}},
        LoadCase{"SpaceBeforeEquals", kHead + "pitch =12\n", {}},
        LoadCase{"SpaceAfterEquals", kHead + "pitch= 12\n", {{kParamPitch, {12}}}},
        LoadCase{"EmptyValue", kHead + "pitch=\n", {{kParamPitch, {0}}}},
        LoadCase{"AWord", kHead + "pitch=abc\nbulgeEnable=true\n", {{kParamPitch, {0}}, {kParamBulgeEnable, {0}}}},
        LoadCase{"SecondEquals", kHead + "pitch=3=4\n", {{kParamPitch, {3}}}},
        LoadCase{"DuplicateSeed", kHead + "seed=3\nseed=7\n", {{kParamSeed, {7}}}},
        LoadCase{"ColourMissingAKey", kHead + "tintR=0.5\ntintG=0.25\nbgG=1\nbgB=1\n", {}},
        LoadCase{"ColourWithAllKeys", kHead + "tintB=0.75\ntintR=0.5\ntintG=0.25\n",
                 {{kParamScreenTint, {0.5, 0.25, 0.75}}}},
        LoadCase{"HeaderOnly", kHead, {}},
        LoadCase{"Empty", "", {}},
        LoadCase{"FirstLineAKey", "pitch=12\nseed=5\n", {{kParamSeed, {5}}}},
        LoadCase{"ChoiceRounding", kHead + "quality=2.5\nmaskType=2.49\nedgeMode=-0.7\n",
                 {{kParamQuality, {3}}, {kParamMaskType, {2}}}},
        LoadCase{"BooleanThreshold", kHead + "motionBlur=0.51\nbulgeEnable=0.5\n",
                 {{kParamMotionBlur, {1}}, {kParamBulgeEnable, {0}}}},
        LoadCase{"NonFiniteDoublesAreSkipped",
                 kHead + "pitch=nan\nbulge=inf\nmix=1e999\nvignette=-inf\ntintR=nan\ntintG=1\ntintB=1\n", {}},
        LoadCase{"NonFiniteChoicesAndSeedAreClamped",
                 kHead + "quality=nan\nseed=1e999\nmotionBlur=nan\n",
                 {{kParamQuality, {0}}, {kParamSeed, {kIntMax}}}},
        LoadCase{"SeedBeyondTheIntRange", kHead + "seed=5e9\n", {{kParamSeed, {kIntMax}}}},
        LoadCase{"FiniteValuesOutsideTheRangePass", kHead + "pitch=1000\nmix=-2\nseed=20000\n",
                 {{kParamPitch, {1000}}, {kParamMix, {-2}}, {kParamSeed, {20000}}}},
        LoadCase{"UnstoredAndUnknownKeysAreIgnored",
                 kHead + "preset=3\nbulgeCenter=1\nviewerHandleScale=2\nPitch=9\nscreenTint=0\nzoom=2\n", {}}));

// An option index the host refuses (this host checks choices against their
// options) ends the load at that parameter, as any refused write does; the
// clamping keeps even an infinite index a defined int.
TEST_F(UserPresets, AChoiceTheHostRefusesEndsTheLoadThere)
{
    // The value overflows to minus infinity and is clamped to an int, but that index is still no
    // option of edgeMode.
    writeFile(file("Refused"), kHead + "pitch=9\nedgeMode=-1e999\nmix=0.5\n");
    EffectHost effect;
    try {
        load(effect, "Refused");
        // Records the failure without leaving the test, so the three values below are checked as
        // well.
        ADD_FAILURE() << "the refused write did not reach the host's action";
    } catch (const host::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("kOfxStatErrValue"), std::string::npos) << e.what();
    }
    // pitch is written before the refusal and stays; there is no rollback. edgeMode keeps its old
    // value, and mix, the last key in the files, still has its default of 1.
    EXPECT_EQ(effect.value(kParamPitch).numbers, std::vector<double>{9});
    EXPECT_EQ(effect.value(kParamEdgeMode).numbers, std::vector<double>{0});
    EXPECT_EQ(effect.value(kParamMix).numbers, std::vector<double>{1});
}

TEST_F(UserPresets, LoadingChangesNeitherLookChoice)
{
    writeFile(file("Look"), kHead + "pitch=9\n");
    EffectHost effect;
    // Both choices get values of their own first, so a load that reset them would be noticed.
    effect.set(kParamPreset, number(4));
    effect.set(kParamBlurPreset, number(2));
    load(effect, "Look");
    // Proves that the load took place; without it the two checks below would also pass when
    // nothing was read.
    EXPECT_EQ(effect.value(kParamPitch).numbers, std::vector<double>{9});
    EXPECT_EQ(effect.value(kParamPreset).numbers, std::vector<double>{4});
    EXPECT_EQ(effect.value(kParamBlurPreset).numbers, std::vector<double>{2});
}

TEST_F(UserPresets, AnEmptyFolderAndNameSaveMyPresetInTheDefaultFolder)
{
    // Redirects the default folder into the temporary one, so the save does not touch the real
    // home folder.
    ScopedEnv home("HOME", root);
    EffectHost effect;
    aim(effect, "", "");
    press(effect.instance(), kParamSavePreset);
    const std::string folder = root + kDefaultSuffix;
    // The save writes the folder it chose back into the parameter, where the user can see it.
    EXPECT_EQ(effect.value(kParamPresetFolder).text, folder);
    // rfind with position 0 tests for a prefix: the header followed directly by the first key.
    EXPECT_EQ(readFile(folder + "/My Preset.crtpreset").rfind("OstrelCRTPreset 1\nmaskType=0\n", 0), 0u);
    // The temporary folder starts without any of these levels, so the save has to create every
    // one, parents first.
    for (const std::string& level : {root + "/Library", root + "/Library/Application Support",
                                     root + "/Library/Application Support/OstrelCRT", folder}) {
        struct stat info {};
        ASSERT_EQ(stat(level.c_str(), &info), 0) << level;
        EXPECT_TRUE(S_ISDIR(info.st_mode)) << level;
    }
}

TEST_F(UserPresets, TheDefaultFolderUsesHomeAsItIs)
{
    // A HOME ending in "/" gives a doubled slash, which the save accepts.
    {
        ScopedEnv home("HOME", root + "/");
        EffectHost effect;
        aim(effect, "", "Slash");
        press(effect.instance(), kParamSavePreset);
        // The parameter shows the path exactly as it was joined, with the doubled slash.
        EXPECT_EQ(effect.value(kParamPresetFolder).text, root + "/" + kDefaultSuffix);
        // The file is looked up with a single slash; POSIX treats repeated slashes inside a path
        // as one.
        EXPECT_TRUE(exists(root + kDefaultSuffix + "/Slash.crtpreset"));
    }
    // Loading a name without a file changes nothing but the empty folder.
    // (Nothing is created, so these cases leave the machine alone.)
    const struct {
        // nullopt stands for a HOME that is not set at all, the case that falls back to /tmp.
        std::optional<std::string> home;
        std::string folder;
    } cases[] = {{std::nullopt, "/tmp" + kDefaultSuffix}, {std::string(), kDefaultSuffix}};
    for (const auto& c : cases) {
        ScopedEnv home("HOME", c.home);
        EffectHost effect;
        // An unlikely name, because these cases look in real folders, where a matching file would
        // be loaded and change the parameters.
        aim(effect, "", "no such preset 7f3a9c");
        press(effect.instance(), kParamLoadPreset);
        // A load fills in the folder parameter too, even when it then finds no file.
        EXPECT_EQ(effect.value(kParamPresetFolder).text, c.folder);
        EXPECT_EQ(effect.value(kParamPitch), effect.instance().requireParam(kParamPitch).defaultValue());
    }
}

TEST_F(UserPresets, NumbersStayInTheCLocaleUnderACommaLocale)
{
    // Has to be in force during both the save and the load. A C library call that follows the
    // locale would write 12,5 and would stop reading 7.75 at the point, giving 7.
    ScopedCommaLocale comma;
    REQUIRE_COMMA_LOCALE(comma);
    EffectHost effect;
    effect.set(kParamPitch, number(12.5));
    save(effect, "Komma");
    const std::string written = readFile(file("Komma"));
    // fillRatio is not set here, so this is its default. The newlines on both sides make sure the
    // whole line matches.
    EXPECT_NE(written.find("\nfillRatio=0.85\n"), std::string::npos);
    EXPECT_NE(written.find("\npitch=12.5\n"), std::string::npos);
    // Also rules out separators between groups of digits.
    EXPECT_EQ(written.find(','), std::string::npos);

    writeFile(file("Read"), kHead + "fillRatio=0.25\npitch=7.75\n");
    load(effect, "Read");
    EXPECT_EQ(effect.value(kParamFillRatio).numbers, std::vector<double>{0.25});
    EXPECT_EQ(effect.value(kParamPitch).numbers, std::vector<double>{7.75});
}

// A full disk, simulated by the file-size limit, fails the save part way.
TEST_F(UserPresets, AFailedSaveLeavesTheEarlierFileAndNoTemporary)
{
    EffectHost effect;
    save(effect, "Kept");
    const std::string earlier = readFile(file("Kept"));
    // Changes what a save would write, so that the old and the new content can be told apart.
    effect.set(kParamPitch, number(33));

    {
        // The limit is smaller than a complete preset file, so writing starts and then fails. It
        // is confined to this block because the later save needs it lifted.
        ScopedFileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        // The failing save must not throw out of the button press either; an exception here would
        // end the test.
        save(effect, "Kept");
    }

    EXPECT_EQ(readFile(file("Kept")), earlier);
    // A partly written temporary file would appear in this listing.
    EXPECT_EQ(entries(), std::vector<std::string>{"Kept.crtpreset"});
    // The next save, with room again, goes through.
    save(effect, "Kept");
    EXPECT_NE(readFile(file("Kept")).find("\npitch=33\n"), std::string::npos);
}

TEST_F(UserPresets, TwoInstancesSavingToOnePathAtOnceLeaveOneCompleteSave)
{
    EffectHost effect;
    host::InstanceSettings settings;
    settings.project = EffectHostOptions::smallProject();
    auto other = effect.plugin().createInstance(kOfxImageEffectContextFilter, settings);
    // The two instances differ only in pitch, which is enough to tell whose save a file holds.
    effect.set(kParamPitch, number(11));
    other->requireParam(kParamPitch).setValue(number(22), 0.0);
    for (host::Instance* instance : {&effect.instance(), other.get()}) {
        instance->requireParam(kParamPresetFolder).setValue(text(root), 0.0);
        instance->requireParam(kParamPresetName).setValue(text("Shared"), 0.0);
    }
    // Each instance saves once on its own first, to record what its complete file looks like.
    // These two texts are the only contents accepted later.
    save(effect, "Shared");
    const std::string fromFirst = readFile(file("Shared"));
    press(*other, kParamSavePreset);
    const std::string fromOther = readFile(file("Shared"));
    // With equal texts the test could not tell one save from the other, so it stops here.
    ASSERT_NE(fromFirst, fromOther);

    auto saveOften = [](host::Instance& instance) {
        for (int i = 0; i < 50; ++i)
            press(instance, kParamSavePreset);
    };
    // Each thread presses only its own instance's button; what they share is the path on disk.
    std::thread a(saveOften, std::ref(effect.instance()));
    std::thread b(saveOften, std::ref(*other));
    int torn = 0;
    // Reads while both threads are saving. A file that is missing, cut short or mixed from both
    // counts as torn. The result is only counted, because leaving the test with the threads still
    // joinable would terminate the program.
    for (int look = 0; look < 200; ++look) {
        const std::string now = readFile(file("Shared"));
        torn += now == fromFirst || now == fromOther ? 0 : 1;
    }
    a.join();
    b.join();
    EXPECT_EQ(torn, 0);
    // Read after both joins, so this is the final state: one of the two complete saves, whichever
    // came last.
    const std::string last = readFile(file("Shared"));
    EXPECT_TRUE(last == fromFirst || last == fromOther);
    // Neither thread may leave a temporary file behind, even when both were writing at the same
    // moment.
    EXPECT_EQ(entries(), std::vector<std::string>{"Shared.crtpreset"});
}

// Only a regular file is read; the load must neither block on a FIFO nor
// read a huge file whole.
TEST_F(UserPresets, ALoadReadsOnlyRegularFilesAndOnlyTheirFirstMebibyte)
{
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(mkfifo(file("Pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(file("Folder").c_str(), 0755), 0);
    // A link to a device that delivers zeros without end, so reading until the end of the file
    // would not finish.
    ASSERT_EQ(symlink("/dev/zero", file("Zero").c_str()), 0);
    {
        const int fd = open(file("Huge").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        const std::string head = kHead + "pitch=9\n";
        // The leading newline ends the run of zero bytes before it. If the whole file were read,
        // seed=8 would therefore be a valid line and change the parameter.
        const std::string far = "\nseed=8\n";
        ASSERT_EQ(write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        // Writing at 60,000,000 leaves a gap that reads as zeros, and file systems with sparse
        // files store hardly any of it.
        ASSERT_EQ(pwrite(fd, far.data(), far.size(), 60'000'000), static_cast<ssize_t>(far.size()));
        ASSERT_EQ(ftruncate(fd, 100'000'000), 0);
        close(fd);
    }
    EffectHost effect;
    for (const char* name : {"Pipe", "Folder", "Zero", "Huge"}) {
        // Runs on another thread so that the test can give up waiting when a load hangs.
        auto loading = std::async(std::launch::async, [&] { load(effect, name); });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Unblock a reader stuck on the FIFO before failing.
            const int fd = open(file("Pipe").c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            // The load uses variables of this test by reference, so it has to finish before the
            // test is left.
            loading.wait();
            FAIL() << name << " blocked the load";
        }
        // Passes on an exception thrown during the load, which would otherwise go unnoticed.
        loading.get();
    }
    EXPECT_EQ(effect.value(kParamPitch).numbers, std::vector<double>{9});  // from Huge
    EXPECT_EQ(effect.value(kParamSeed).numbers, std::vector<double>{0});   // beyond its first MiB
}

TEST_F(UserPresets, ANameIsMadeSafeForTheFileName)
{
    EffectHost effect;
    // The slash, the backslash (written twice in the source) and the colon each become an
    // underscore, so the name cannot lead into another folder.
    save(effect, "a/b\\c:d");
    // Spaces and a dot are kept as they are, even when the name consists of nothing else.
    save(effect, " . ");
    EXPECT_EQ(entries(), (std::vector<std::string>{" . .crtpreset", "a_b_c_d.crtpreset"}));
}

}  // namespace
}  // namespace ostrel::test
