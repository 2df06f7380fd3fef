#pragma once

#include <string>

namespace ostrel {

// Creates the folder `path` and every missing parent, each with mode 0755
// (less the process's umask). True when `path` is a folder afterwards.
// An empty path, or one holding a NUL byte, creates nothing and gives false;
// a part of the path that exists but is not a folder stops the walk there.
bool ensureDir(const std::string& path);

}  // namespace ostrel
