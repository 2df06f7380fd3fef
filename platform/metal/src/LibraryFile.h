// The stand-in's library file: the line "OstrelMetalStandInLibrary 1", then
// one kernel name a line (a C identifier, at most 255 characters, each name
// once), every line ending in a line feed, at most 64 KiB in all.
#pragma once

#include <string>
#include <vector>

namespace MTL {
namespace StandIn {
namespace detail {

constexpr std::size_t kMaxLibraryFileBytes = 64 * 1024;

// The names of a well-formed file; false with the reason it is damaged.
bool parseLibraryFile(const std::string& text, std::vector<std::string>* names,
                      std::string* reason);

// Reads the file's bytes, refusing more than the limit; false with a reason.
bool readLibraryFile(const std::string& path, std::string* text, std::string* reason);

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
