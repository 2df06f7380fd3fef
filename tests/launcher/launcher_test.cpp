/*
 * Checks that a launch target reaches the opener as one unchanged argument, that unsuitable
 * targets are refused and that a bare program name is found on PATH. Some tests swap in a recorder
 * and look at the targets it kept; others start a small probe program through SystemLauncher and
 * read its arguments back from a file. The probe learns the file's name from an environment
 * variable, so a ProbeOutput has to exist before open is called.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "launcher/Launcher.h"
#include "launcher/RecordingLauncher.h"
#include "launcher/SystemLauncher.h"

using namespace ostrel;
namespace fs = std::filesystem;

namespace {

// Shell metacharacters of every kind: a shell would split, expand or run
// them; a direct start hands them over as they are.
std::string hostileFolder(const fs::path& dir) {
    // Each embedded command would create a file inside dir (semicolon, subst, backtick or piped),
    // so a shell that ran one would leave a trace the spawn test can look for.
    return dir.string() + "/My Presets; touch " + dir.string() + "/semicolon \"quoted\" 'single' $(touch " +
           dir.string() + "/subst) `touch " + dir.string() + "/backtick` $HOME * | cat > " +
           dir.string() + "/piped\nsecond line";
}

// Owns a new folder and deletes it with its contents at the end. The path stays empty if the
// folder could not be made; the fixture's SetUp then fails and googletest skips the test body.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "ostrel-launcher-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and pattern holds
        // the real name only after it succeeds.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // With an error_code, remove_all reports a file system error there instead of throwing it
        // out of the destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Points OSTREL_ARGV_PROBE_OUT at a file in `dir` for one test.
class ProbeOutput {
public:
    // A started program inherits the variable from this process, so it must be set before the
    // launch.
    explicit ProbeOutput(const fs::path& dir) : file_(dir / "argv.out") {
        ::setenv("OSTREL_ARGV_PROBE_OUT", file_.c_str(), 1);
    }
    ~ProbeOutput() { ::unsetenv("OSTREL_ARGV_PROBE_OUT"); }

    // The arguments the probe received, or nothing when it did not run.
    std::optional<std::vector<std::string>> arguments() const {
        std::ifstream in(file_, std::ios::binary);
        if (!in) return std::nullopt;
        // An empty file leaves this at -1, which equals no list size, so it is not taken for a run
        // with zero arguments.
        int count = -1;
        in >> count;
        // The number extraction stops in front of the line feed, which would otherwise become the
        // first byte of the first argument.
        in.get();  // the line feed after the count
        std::vector<std::string> args;
        // Arguments are split at NUL, not at line ends, so the newline in hostileFolder's text
        // stays inside its argument.
        std::string arg;
        while (std::getline(in, arg, '\0')) args.push_back(arg);
        if (count != int(args.size())) return std::nullopt;
        return args;
    }

private:
    fs::path file_;
};

class LauncherTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }
    TempDir dir_;
};

}  // namespace

TEST_F(LauncherTest, FolderPathArrivesAsOneUnchangedArgument) {
    RecordingLauncher recorder;
    const std::string folder = hostileFolder(dir_.path());
    {
        // The recorder is the current launcher until the closing brace, so it is declared outside
        // and outlives the scope.
        ScopedLauncher scope(recorder);
        EXPECT_TRUE(currentLauncher().open(folder));
        EXPECT_TRUE(currentLauncher().open("https://example.com/boutique/"));
    }
    EXPECT_EQ(recorder.targets(), (std::vector<std::string>{folder, "https://example.com/boutique/"}));
    EXPECT_NE(&currentLauncher(), &recorder);  // the scope restored the system launcher
}

TEST(Launcher, RefusesTargetsTheOpenerWouldMisread) {
    // The opener could take a leading dash for an option, and a NUL would cut a C argument short.
    // The length 8 keeps the NUL and the b; without it the string would end after "/tmp/a".
    const std::vector<std::string> refused = {"", "-", "-R", "--help", "-/tmp/x", std::string("/tmp/a\0b", 8)};
    // A dash matters only as the very first character: " -x" starts with a space and "./-x" with a
    // dot.
    const std::vector<std::string> accepted = {"a-b", " -x", "/tmp/-x", "./-x", "~"};
    RecordingLauncher recorder;
    for (const std::string& target : refused) {
        EXPECT_FALSE(isLaunchTargetAccepted(target)) << target;
        EXPECT_FALSE(recorder.open(target)) << target;
    }
    EXPECT_TRUE(recorder.targets().empty());
    for (const std::string& target : accepted) EXPECT_TRUE(recorder.open(target)) << target;
    EXPECT_EQ(recorder.targets(), accepted);
}

TEST(Launcher, SystemLauncherIsTheDefault) {
    // The cast gives null for any other launcher type, and the ASSERT stops the test before system
    // is used.
    const auto* system = dynamic_cast<const SystemLauncher*>(&currentLauncher());
    ASSERT_NE(system, nullptr);
#if defined(__APPLE__)
    EXPECT_EQ(system->program(), "/usr/bin/open");
#else
    // A bare name, unlike the full path above, so starting it depends on the PATH lookup.
    EXPECT_EQ(system->program(), "xdg-open");
#endif
}

// A real start of the test's own probe: exactly one argument, byte for byte,
// and nothing of it run by a shell.
TEST_F(LauncherTest, SpawnPassesOneArgumentWithoutAShell) {
    ProbeOutput probe(dir_.path());
    const std::string folder = hostileFolder(dir_.path());
    SystemLauncher launcher(OSTREL_ARGV_PROBE);
    EXPECT_TRUE(launcher.open(folder));  // true although the probe exits with 3
    // Read as soon as open returns, so the test relies on the probe having finished its file by
    // then.
    const auto args = probe.arguments();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, std::vector<std::string>{folder});
    for (const char* marker : {"semicolon", "subst", "backtick", "piped"})
        EXPECT_FALSE(fs::exists(dir_.path() / marker)) << marker;
}

TEST_F(LauncherTest, SpawnRefusalStartsNothing) {
    ProbeOutput probe(dir_.path());
    SystemLauncher launcher(OSTREL_ARGV_PROBE);
    EXPECT_FALSE(launcher.open("-rf"));
    EXPECT_FALSE(launcher.open(""));
    EXPECT_FALSE(probe.arguments().has_value());
}

TEST_F(LauncherTest, MissingProgramIsAFailureNotACrash) {
    // One program is given as a path to nothing, the other as a bare name to search for; both must
    // end in false.
    EXPECT_FALSE(SystemLauncher((dir_.path() / "no-such-program").string()).open("/tmp"));
    EXPECT_FALSE(SystemLauncher("ostrel-no-such-program-anywhere").open("/tmp"));
}

TEST_F(LauncherTest, ProgramNameIsLookedUpOnPath) {
    const fs::path bin = dir_.path() / "bin";
    fs::create_directories(bin);
    fs::copy_file(OSTREL_ARGV_PROBE, bin / "ostrel-probe");

    const char* oldPath = std::getenv("PATH");
    // Copied because the setenv below may invalidate the pointer from getenv. The optional keeps
    // an unset PATH apart from an empty one, so either can be put back.
    const std::optional<std::string> savedPath = oldPath ? std::optional<std::string>(oldPath) : std::nullopt;
    ::setenv("PATH", bin.c_str(), 1);
    ProbeOutput probe(dir_.path());
    const bool started = SystemLauncher("ostrel-probe").open("/some folder");
    if (savedPath)
        ::setenv("PATH", savedPath->c_str(), 1);
    else
        ::unsetenv("PATH");

    // Checked only after PATH is restored, so an ASSERT that leaves the test early cannot pass the
    // changed PATH on to later tests.
    EXPECT_TRUE(started);
    const auto args = probe.arguments();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, std::vector<std::string>{"/some folder"});
}

TEST_F(LauncherTest, PathLookupSkipsRelativeAndUnusableEntries) {
    const fs::path plain = dir_.path() / "plain";   // a file that is not executable
    const fs::path asDir = dir_.path() / "asdir";   // a folder with the program's name
    const fs::path good = dir_.path() / "good";
    const fs::path trailing = dir_.path() / "trailing";
    for (const fs::path& d : {plain, asDir, good, trailing}) fs::create_directories(d);
    std::ofstream(plain / "tool") << "#!/bin/sh\n";
    fs::create_directories(asDir / "tool");
    fs::copy_file(OSTREL_ARGV_PROBE, good / "tool");
    fs::copy_file(OSTREL_ARGV_PROBE, trailing / "tool");

    // The search has to pass five entries (two empty, one relative, one with a plain file, one
    // with a folder named tool) and stop at good, although trailing also holds a match.
    const std::string list = "::relative:" + plain.string() + ":" + asDir.string() + ":" + good.string() +
                             ":" + trailing.string() + "/";
    EXPECT_EQ(findProgramOnPath("tool", list.c_str()), (good / "tool").string());
    // The slash that ends the entry is not doubled in the result.
    EXPECT_EQ(findProgramOnPath("tool", (trailing.string() + "/").c_str()), (trailing / "tool").string());
    EXPECT_EQ(findProgramOnPath("tool", "relative:.:"), "");
    // The file good/tool does exist under this entry, but a name containing a slash is not
    // searched for.
    EXPECT_EQ(findProgramOnPath("good/tool", dir_.path().c_str()), "");
    EXPECT_EQ(findProgramOnPath("", good.c_str()), "");
}
