// Preset files on disk: written whole or not at all, and read only from
// regular files, only as far as the limit.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PresetTestFiles.h"
#include "UserPresetFile.h"
#include "WholeFile.h"

namespace ostrel {
namespace {

// Puts the whole-file writer and the limited reader to work on real files in a temporary folder.
// After a write, successful or not, tests look at both the contents and the folder listing, so a
// leftover temporary file shows as an extra name. The reading tests cover special files, sizes
// around a limit and a very large file. Some tests change state of the whole process, such as the
// umask, the working folder or the file-size limit, and put it back before checking results.
class PresetDisk : public test::TempFolderTest {
protected:
    static std::string contents(const std::string& path) { return test::readFile(path); }
    static void put(const std::string& path, const std::string& text) { test::writeFile(path, text); }
};

TEST_F(PresetDisk, AWriteLeavesTheWholeFileWithAPlainModeAndNothingElse)
{
    // A fixed umask makes the expected mode independent of the caller's: 0666 without 022 is 0644.
    const mode_t previous = umask(022);
    const std::string path = root + "/Warm.crtpreset";
    EXPECT_TRUE(writeFileWhole(path, "first\n"));
    // The second write has to replace an existing file, not only create a new one.
    EXPECT_TRUE(writeFileWhole(path, "second\n"));
    umask(previous);
    EXPECT_EQ(contents(path), "second\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"Warm.crtpreset"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits but keeps the special ones, so a stray set-user-ID bit or
    // a file left at 0600 would fail.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
}

TEST_F(PresetDisk, ARelativePathIsWrittenInTheWorkingFolder)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(root.c_str()), 0);
    // The result is kept and checked after the return to the old folder, so a failed write does
    // not leave later tests in a deleted one.
    const bool written = writeFileWhole("here.crtpreset", "x\n");
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(entries(), std::vector<std::string>{"here.crtpreset"});
}

// A full disk, simulated by the file-size limit: the write fails part way.
TEST_F(PresetDisk, AFullDiskLeavesTheEarlierFileAndNoTemporary)
{
    const std::string path = root + "/Warm.crtpreset";
    const std::string earlier = std::string(4000, 'e') + "\n";
    put(path, earlier);

    // Starts as true, so the false expected below can only come from the call.
    bool written = true;
    {
        // 3000 bytes cannot fit into 100, so the write fails after it has begun. The limit holds
        // for any file the process writes, so the scope ends before the results are checked.
        test::ScopedFileSizeLimit full(100);
        ASSERT_TRUE(full.active());
        written = writeFileWhole(path, std::string(3000, 'n'));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(contents(path), earlier);
    EXPECT_EQ(entries(), std::vector<std::string>{"Warm.crtpreset"});
}

TEST_F(PresetDisk, ANameHeldByAFolderKeepsTheFolderAndLeavesNoTemporary)
{
    const std::string path = root + "/Warm.crtpreset";
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    // A file inside keeps the folder from being empty, and its text shows later that the folder
    // was not replaced.
    put(path + "/inside", "kept");
    EXPECT_FALSE(writeFileWhole(path, "new\n"));
    EXPECT_EQ(contents(path + "/inside"), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"Warm.crtpreset"});
}

TEST_F(PresetDisk, AMissingOrUnwritableFolderWritesNothing)
{
    EXPECT_FALSE(writeFileWhole(root + "/missing/Warm.crtpreset", "x\n"));
    EXPECT_FALSE(writeFileWhole("", "x\n"));
    EXPECT_EQ(entries(), std::vector<std::string>{});
    // Permission bits do not hold root back, so the read-only part would prove nothing. The checks
    // above have already run.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string locked = root + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    put(locked + "/Warm.crtpreset", "earlier\n");
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    EXPECT_FALSE(writeFileWhole(locked + "/Warm.crtpreset", "new\n"));
    // Write permission has to return before TearDown, or the file inside could not be deleted.
    chmod(locked.c_str(), 0755);
    EXPECT_EQ(contents(locked + "/Warm.crtpreset"), "earlier\n");
}

// Two saves to one path at once, over and over, while a reader looks: every
// look finds one complete save, never a mix or a part.
TEST_F(PresetDisk, ConcurrentSavesLeaveOneCompleteSave)
{
    const std::string path = root + "/Shared.crtpreset";
    // The two texts differ in letter and in length (200001 and 150001 bytes), so a mixed or
    // shortened file equals neither.
    const std::string a = std::string(200000, 'a') + "\n";
    const std::string b = std::string(150000, 'b') + "\n";
    // The file must exist before the reader starts: a missing file reads as empty text, which
    // would count as bad.
    ASSERT_TRUE(writeFileWhole(path, a));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::atomic<int> bad{0};
    // The threads only count their failures; the checks are made in the test's own thread after
    // the joins.
    auto saver = [&](const std::string& text) {
        for (int i = 0; i < 100; ++i)
            if (!writeFileWhole(path, text))
                ++failures;
    };
    std::thread reader([&] {
        while (!done) {
            const std::string seen = contents(path);
            if (seen != a && seen != b)
                ++bad;
        }
    });
    std::thread first(saver, a);
    std::thread second(saver, b);
    first.join();
    second.join();
    // Set only after both savers have finished, so the reader keeps looking throughout their work.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(bad, 0);
    const std::string last = contents(path);
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(entries(), std::vector<std::string>{"Shared.crtpreset"});
}

TEST_F(PresetDisk, OnlyRegularFilesAreReadAndNothingBlocks)
{
    // Opening a FIFO for reading normally waits for a writer, and there is none here.
    const std::string fifo = root + "/fifo.crtpreset";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = root + "/folder.crtpreset";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string zero = root + "/zero.crtpreset";
    // A link to an endless device: its name looks ordinary, but reading to the end would never
    // finish.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string socketPath = root + "/socket.crtpreset";
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy() adds no end mark. Leaving the last byte of the zeroed field alone keeps the path
    // terminated.
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : {fifo, folder, zero, socketPath, root + "/missing.crtpreset",
                                    std::string("/dev/null")}) {
        const FilePrefix read = readRegularFilePrefix(path, kUserPresetReadLimit);
        EXPECT_FALSE(read.opened) << path;
        EXPECT_TRUE(read.bytes.empty()) << path;
    }
    close(sock);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(PresetDisk, ReadingStopsAtTheLimit)
{
    const std::string path = root + "/sized.crtpreset";
    put(path, std::string(10, 'x'));
    // A file of exactly the limit's size still counts as whole. With limit 9 the reader returns
    // nine bytes and reports that more remained.
    for (const auto& [limit, whole] : {std::pair<size_t, bool>{10, true}, {11, true}, {9, false}}) {
        const FilePrefix read = readRegularFilePrefix(path, limit);
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.whole, whole) << limit;
        EXPECT_EQ(read.bytes, std::string(std::min<size_t>(limit, 10), 'x')) << limit;
    }
}

// A 100 MB file (sparse, so quick to make) loads its first MiB only; the
// line that the limit cuts is dropped rather than read short.
TEST_F(PresetDisk, AHugeFileLoadsAsFarAsTheLimit)
{
    const std::string path = root + "/huge.crtpreset";
    const size_t limit = kUserPresetReadLimit;
    std::string head = "OstrelCRTPreset 1\npitch=2\n";
    const std::string mixLine = "mix=0.5\n";
    // This line begins at the first byte past the limit.
    const std::string cut = "seed=12345\n";
    // Filler lines (no "=") so that mixLine ends exactly at the limit.
    const size_t fill = limit - head.size() - mixLine.size();
    // The minus one leaves room for the line feed after the filler, so the sizes add up to the
    // limit exactly.
    head += std::string(fill - 1, '#') + "\n" + mixLine;
    ASSERT_EQ(head.size(), limit);
    put(path, head + cut);
    // Opened without truncation, so the text written above stays. Writing far out and then
    // extending the file leaves holes that read as zeros.
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The leading line feed makes this a line of its own, so a reader that went past the limit
    // would find the key.
    const std::string far = "\nbulge=3\n";
    ASSERT_EQ(pwrite(fd, far.data(), far.size(), 50'000'000), static_cast<ssize_t>(far.size()));
    ASSERT_EQ(ftruncate(fd, 100'000'000), 0);
    close(fd);

    const auto start = std::chrono::steady_clock::now();
    const UserPresetDictionary read = readUserPresetFile(path);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    auto has = [&](const char* key) {
        for (int i = 0; i < kUserPresetKeyCount; ++i)
            if (std::string(kUserPresetKeys[i].key) == key)
                return read.has(i);
        return false;
    };
    EXPECT_TRUE(has("pitch"));
    EXPECT_TRUE(has("mix"));
    EXPECT_FALSE(has("seed"));   // cut by the limit
    EXPECT_FALSE(has("bulge"));  // beyond it
}

}  // namespace
}  // namespace ostrel
