// Files written whole or not at all: the bytes go to a temporary file in
// the target's folder with every write checked, are flushed to the disk,
// and the temporary file is then renamed over the target. A failure at any
// step removes the temporary file and leaves an existing target as it was.
#pragma once

#include <cstddef>
#include <string>

namespace ostrel {
namespace cli {

// A temporary file next to `target` (".<name>.<pid>.<n>.tmp"), removed
// again unless committed. While it exists, an interrupt (see below) removes
// it too. Throws HostError naming `target`; a folder that is missing or no
// folder is named as such.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  const std::string& name() const { return name_; }
  void write(const void* data, size_t size);
  // fsync, close, rename over the target, then sync the folder's entry.
  void commit();

 private:
  [[noreturn]] void fail(const std::string& what, int error);
  void discard();

  std::string target_;
  std::string folder_;
  std::string name_;
  int fd_ = -1;
  bool registered_ = false;
};

void writeFileAtomically(const std::string& path, const void* data, size_t size);

// Throws the HostError writing `path` would give when its folder is missing
// or no folder, so a long render can fail before it starts.
void requireFolderOf(const std::string& path);

// From now on SIGINT and SIGTERM remove the temporary file being written,
// then end the process as the signal would have. A signal the process
// ignores stays ignored.
void removeTemporaryFileOnInterrupt();

}  // namespace cli
}  // namespace ostrel
