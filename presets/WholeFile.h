#pragma once

// Files read and written in one piece.

#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel {

// Replaces (or creates) the file at `path` with `contents`, whole or not at
// all: the bytes go to a new temporary file in the same folder, reach the
// disk, and only then take the target's name in one step. Readers, and a
// save racing this one, see the old file or a complete new one. On any
// failure (full disk, no permission, the name taken by a folder) the file
// that was there is left as it was, no temporary file remains, and the
// result is false.
bool writeFileWhole(const std::string& path, std::string_view contents);

struct FilePrefix {
    bool opened = false;  // a regular file was opened
    bool whole = false;   // `bytes` is everything it held
    std::string bytes;
};

// At most `limit` bytes from the start of the regular file at `path`. Only a
// regular file is read: a folder, FIFO, socket or device of that name gives
// opened == false at once, without blocking. A read error ends the bytes
// where it struck (whole == false).
FilePrefix readRegularFilePrefix(const std::string& path, std::size_t limit);

}  // namespace ostrel
