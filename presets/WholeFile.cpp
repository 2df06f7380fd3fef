#include "WholeFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace ostrel {
namespace {

// Closes on every path out; the result of an explicit close() counts.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The folder part of `path` with its trailing "/", or "" for a bare name.
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hidden name in the target's folder that no other save uses: the process
// id tells processes (and machines sharing the folder, mostly) apart, the
// counter tells this process's saves apart, and O_EXCL settles the rest.
// Short, so that a long target name still leaves room for it.
int createTemporary(const std::string& folder, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + ".OstrelCRT-" + std::to_string(::getpid()) + "-" +
               std::to_string(counter.fetch_add(1)) + ".tmp";
        // 0666 less the umask: the mode a plain new file gets.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// So that the rename itself survives a power cut; the file is complete
// either way, so a failure here changes nothing the caller can act on.
void syncFolder(const std::string& folder)
{
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

}  // namespace

bool writeFileWhole(const std::string& path, std::string_view contents)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    const std::string folder = folderOf(path);
    std::string temporary;
    FileDescriptor file(createTemporary(folder, temporary));
    if (!file.valid())
        return false;
    const bool complete = writeAll(file.get(), contents) && ::fsync(file.get()) == 0;
    if (!file.close() || !complete || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

FilePrefix readRegularFilePrefix(const std::string& path, std::size_t limit)
{
    FilePrefix prefix;
    if (path.find('\0') != std::string::npos)
        return prefix;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
    // writer. It changes nothing for a regular file.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return prefix;
    prefix.opened = true;

    // One byte past the limit tells a file of exactly `limit` bytes from a
    // longer one.
    constexpr std::size_t kChunk = 64 * 1024;
    for (;;) {
        const std::size_t held = prefix.bytes.size();
        const std::size_t room = limit + 1 - held;
        prefix.bytes.resize(held + (room < kChunk ? room : kChunk));
        const ssize_t n = ::read(file.get(), &prefix.bytes[held], prefix.bytes.size() - held);
        prefix.bytes.resize(held + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return prefix;
        if (n == 0) {
            prefix.whole = true;
            return prefix;
        }
        if (prefix.bytes.size() > limit) {
            prefix.bytes.resize(limit);
            return prefix;
        }
    }
}

}  // namespace ostrel
