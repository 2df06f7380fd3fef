#include "AtomicWrite.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "ostrel/host/Host.h"

namespace ostrel {
namespace cli {

using host::HostError;

namespace {

// The temporary file an interrupt removes. Only async-signal-safe reads
// happen in the handler: the name is complete before the flag is raised.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flag");
char s_TemporaryName[PATH_MAX];
std::atomic<bool> s_TemporaryNameSet{false};
std::atomic<unsigned> s_TemporaryCount{0};

extern "C" void removeTemporaryAndResignal(int signal) {
  if (s_TemporaryNameSet.load(std::memory_order_acquire)) ::unlink(s_TemporaryName);
  // The handler was reset to the default on entry, so this ends the process
  // as the first signal would have.
  ::raise(signal);
}

std::string errorText(int error) { return std::error_code(error, std::generic_category()).message(); }

// "dir/x.png" gives "dir/", "x.png" gives "".
std::string folderPrefix(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string folderName(const std::string& prefix) {
  if (prefix.empty()) return ".";
  return prefix.size() > 1 ? prefix.substr(0, prefix.size() - 1) : prefix;
}

// Why a file could not be created in `folder`, naming the folder when the
// fault is the folder's.
std::string createFailure(const std::string& folder, int error) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno == ENOENT) return "the folder '" + folder + "' does not exist";
    if (errno == ENOTDIR) return "'" + folder + "' is not a folder";
    return "the folder '" + folder + "': " + errorText(errno);
  }
  if (!S_ISDIR(st.st_mode)) return "'" + folder + "' is not a folder";
  return errorText(error) + " (in the folder '" + folder + "')";
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& target) : target_(target) {
  const std::string prefix = folderPrefix(target);
  folder_ = folderName(prefix);
  // Keeps the name within the 255 bytes a file name may have.
  const std::string base = target.substr(prefix.size()).substr(0, 200);
  for (;;) {
    name_ = prefix + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(s_TemporaryCount++) +
            ".tmp";
    // Set before the file exists: an interrupt in between finds nothing to
    // remove, never a file it does not know.
    if (!s_TemporaryNameSet.load() && name_.size() < sizeof s_TemporaryName) {
      std::memcpy(s_TemporaryName, name_.c_str(), name_.size() + 1);
      s_TemporaryNameSet.store(true, std::memory_order_release);
      registered_ = true;
    }
    fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    const int error = errno;
    if (registered_) {
      s_TemporaryNameSet.store(false);
      registered_ = false;
    }
    if (error == EEXIST) continue;
    throw HostError("cannot write '" + target_ + "': " + createFailure(folder_, error));
  }
}

TemporaryFile::~TemporaryFile() { discard(); }

void TemporaryFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    ::unlink(name_.c_str());
  }
  if (registered_) {
    s_TemporaryNameSet.store(false);
    registered_ = false;
  }
}

void TemporaryFile::fail(const std::string& what, int error) {
  discard();
  throw HostError("cannot write '" + target_ + "': " + what + errorText(error));
}

void TemporaryFile::write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // Linux writes at most about 2 GB in one call.
    const ssize_t n = ::write(fd_, p, size < (size_t{1} << 30) ? size : (size_t{1} << 30));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail("", errno);
    if (n == 0) fail("", EIO);
    p += n;
    size -= static_cast<size_t>(n);
  }
}

void TemporaryFile::commit() {
  if (::fsync(fd_) != 0) fail("flushing to the disk: ", errno);
  const int closed = ::close(fd_);
  const int closeError = errno;
  fd_ = -1;
  if (closed != 0) {
    ::unlink(name_.c_str());
    fail("", closeError);
  }
  if (::rename(name_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    ::unlink(name_.c_str());
    fail("", error);
  }
  if (registered_) {
    s_TemporaryNameSet.store(false);
    registered_ = false;
  }
  // The new entry reaches the disk with the folder; where a file system
  // cannot sync folders the file itself is already safe.
  const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

void writeFileAtomically(const std::string& path, const void* data, size_t size) {
  TemporaryFile file(path);
  file.write(data, size);
  file.commit();
}

void requireFolderOf(const std::string& path) {
  const std::string folder = folderName(folderPrefix(path));
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw HostError("cannot write '" + path + "': " + createFailure(folder, ENOENT));
}

void removeTemporaryFileOnInterrupt() {
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndResignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace cli
}  // namespace ostrel
