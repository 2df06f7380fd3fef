/*
 * Checks that a failed image write keeps the old file, and that neither a failure nor an interrupt
 * leaves a temporary file behind. The full-disk test uses two processes below the test: a child
 * confines the shortage to itself and inspects the result, while its own child runs the render
 * command. Their outcome comes back through exit statuses and files in a TempDir, since a forked
 * child shares no memory with the test. The interrupt test signals a child holding a half-written
 * file, and the last test calls writeImage in this process and reads its error messages.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "AtomicWrite.h"
#include "ChildProcess.h"
#include "ImageFiles.h"
#include "TestBundles.h"
#include "TestFiles.h"
#include "ostrel/host/Host.h"

namespace ostrel {
namespace cli {
namespace {

using testing::ChildEnd;
using testing::fileBytes;
using testing::runInChild;
using testing::TempDir;
using testing::writeBytes;

const char kOldBytes[] = "the file as it was";

// Fills the file system of `folder` but for about `spare` bytes.
void fill(const std::string& folder, size_t spare) {
  // Reserves `spare` bytes first; unlinking this file once the disk is full gives them back as the
  // room left.
  const std::string keep = folder + "/spare";
  writeBytes(keep, std::string(spare, 's'));
  std::ofstream filler(folder + "/filler", std::ios::binary);
  const std::string block(1024, 'f');
  // Flushing each block matters: the stream's buffer would otherwise hide the full disk for a
  // while. The first write or flush that fails ends the loop.
  while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
  }
  filler.close();
  ::unlink(keep.c_str());
}

// In the child: a small file system of its own at `disk`, gone with the
// child's mount namespace whatever happens; failing that, a file size limit
// that makes writes past `spare` bytes fail as a full disk would.
bool fullDisk(const std::string& disk, size_t spare, std::string* how) {
  // The mounts are made private before the tmpfs is added, so that it does not spread to the
  // parent's namespace. The chain stops at the first refusal, for example when the process may not
  // unshare, and the size limit below takes over.
  if (::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") == 0) {
    *how = "a 64 KB tmpfs";
    // Has to follow the mount, which hides what `disk` held before, and precede fill, which leaves
    // little room.
    writeBytes(disk + "/out.old", kOldBytes);
    fill(disk, spare);
    return true;
  }
  writeBytes(disk + "/out.old", kOldBytes);
  // A resource limit passes through fork and exec, so it also binds the render command started
  // later.
  struct rlimit limit {
    spare, spare
  };
  ::signal(SIGXFSZ, SIG_IGN);  // the failed write reports EFBIG instead
  *how = "a file size limit";
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// The whole command on a full disk: it fails naming the file and leaves the
// file that was there, and nothing else.
TEST(FullDiskTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  for (const char* ext : {"png", "jpg", "exr", "tif"}) {
    TempDir dir;
    const std::string disk = dir / "disk";
    ::mkdir(disk.c_str(), 0755);
    const std::string out = disk + "/out." + ext;
    const std::string log = dir / "log";
    const std::string report = dir / "report";
    // Status 3 means that no full disk could be set up, 1 that the command misbehaved, 0 that
    // every check held.
    const ChildEnd end = runInChild([&]() {
      std::string how;
      if (!fullDisk(disk, 4096, &how)) return 3;
      ::rename((disk + "/out.old").c_str(), out.c_str());
      // A second fork, because execWithLog never returns: this process must outlive the command to
      // look at `disk`, whose tmpfs only its own mount namespace shows.
      const pid_t pid = ::fork();
      if (pid == 0)
        testing::execWithLog({OSTREL_RENDER_BINARY, "--bundle", host::testing::bundlePath("TestInvert"), "-o",
                              out, "--scale", "0.5"},
                             log);
      const ChildEnd render = testing::waitForChild(pid);
      std::vector<std::string> left;
      for (const auto& e : std::filesystem::directory_iterator(disk)) left.push_back(e.path().filename().string());
      std::sort(left.begin(), left.end());
      std::string r = "on " + how + ": " + render.describe() + "; left:";
      for (const std::string& f : left) r += " " + f;
      r += fileBytes(out) == kOldBytes ? "; old bytes kept" : "; old bytes lost";
      // The report lies beside `disk`, not in it, so a full tmpfs cannot cut it short.
      writeBytes(report, r);
      const bool ok = render.exited && render.status == 1 &&
                      left == std::vector<std::string>{"filler", std::string("out.") + ext} &&
                      fileBytes(out) == kOldBytes;
      return ok ? 0 : 1;
    });
    ASSERT_NE(end.status, 3) << "neither a tmpfs nor a file size limit could be set up";
    const std::string err = fileBytes(log);
    EXPECT_TRUE(end.exited && end.status == 0) << ext << ": " << end.describe() << ", " << fileBytes(report)
                                               << "\n" << err;
    EXPECT_NE(err.find("cannot write '" + out + "'"), std::string::npos) << err;
    EXPECT_TRUE(err.find("No space left on device") != std::string::npos ||
                err.find("File too large") != std::string::npos)
        << err;
    EXPECT_EQ(err.find(".tmp"), std::string::npos) << err;
  }
}

// ---- interrupts --------------------------------------------------------------------

TEST(InterruptTest, SigintAndSigtermRemoveTheTemporaryFileAndEndTheProcess) {
  struct Case {
    int signal;
    bool ignoredBefore;  // ignored signals stay ignored: the next one ends it
  } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGINT, true}};
  for (const Case& c : cases) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Must come before the handlers are installed, as the case is about a signal found already
      // ignored.
      if (c.ignoredBefore) ::signal(SIGINT, SIG_IGN);
      removeTemporaryFileOnInterrupt();
      TemporaryFile file(dir / "out.png");
      file.write("half", 4);
      (void)!::write(ready[1], "x", 1);
      // Never leaves this loop, so the destructor of `file` does not run and only the signal
      // handling can remove the file.
      for (;;) ::pause();
    }
    char x = 0;
    // Blocks until the child has its handlers and its half file; a signal sent sooner could arrive
    // before either.
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(dir.files().size(), 1u);  // the temporary file, half written
    ::kill(pid, c.signal);
    if (c.ignoredBefore) {
      ::usleep(100000);
      // A tenth of a second later the ignored SIGINT must not have removed the file; SIGTERM then
      // ends the child.
      EXPECT_EQ(dir.files().size(), 1u);
      ::kill(pid, SIGTERM);
    }
    const ChildEnd end = testing::waitForChild(pid);
    // The child must die of the signal itself, so that its parent sees a signal number and not an
    // exit status.
    EXPECT_FALSE(end.exited);
    EXPECT_EQ(end.status, c.ignoredBefore ? SIGTERM : c.signal);
    EXPECT_EQ(dir.files(), std::vector<std::string>{}) << c.signal;
  }
}

// ---- folders -------------------------------------------------------------------------

TEST(AtomicWriteTest, FailuresNameTheFolderOrTheFileNeverTheTemporaryFile) {
  TempDir dir;
  writeBytes(dir / "plain", "x");
  ::mkdir((dir / "taken.png").c_str(), 0755);
  struct Case {
    std::string path;
    std::string message;
  } cases[] = {
      {dir / "missing/out.png", "the folder '" + dir / "missing" + "' does not exist"},
      {dir / "plain/out.png", "'" + dir / "plain" + "' is not a folder"},
      {dir / "taken.png", "Is a directory"},  // the rename over a folder fails
  };
  const host::PixelBuffer image(OfxRectI{0, 0, 4, 4}, kOfxBitDepthFloat, kOfxImageComponentRGBA);
  for (const Case& c : cases) {
    try {
      writeImage(c.path, image);
      ADD_FAILURE() << c.path;
    } catch (const host::HostError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("cannot write '" + c.path + "'"), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      EXPECT_EQ(what.find(".tmp"), std::string::npos) << what;
    }
  }
  // Just the two entries made above: no temporary file, and no `missing` folder created on the
  // way.
  EXPECT_EQ(dir.files(), (std::vector<std::string>{"plain", "taken.png"}));
  EXPECT_THROW(requireFolderOf(dir / "missing/out.png"), host::HostError);
  EXPECT_NO_THROW(requireFolderOf(dir / "out.png"));
  // A bare file name has no folder part and must be accepted.
  EXPECT_NO_THROW(requireFolderOf("out.png"));
}

}  // namespace
}  // namespace cli
}  // namespace ostrel
