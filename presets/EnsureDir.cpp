#include "EnsureDir.h"

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>

namespace ostrel {
namespace {

bool isFolder(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// One level; a folder that is already there (perhaps made by another thread
// or process meanwhile) counts as made.
bool makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0755) == 0)
        return true;
    // EEXIST is not trusted alone: a file of that name is no folder. Other
    // errors (EACCES on a parent we may only traverse) still leave an
    // existing folder usable.
    return isFolder(path);
}

}  // namespace

bool ensureDir(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // Each prefix ending before a "/" names one level; repeated slashes and
    // the root give empty or unchanged prefixes, which are skipped.
    for (std::string::size_type end = path.find('/', 1); end != std::string::npos;
         end = path.find('/', end + 1)) {
        if (path[end - 1] == '/')
            continue;
        if (!makeFolder(path.substr(0, end)))
            return false;
    }
    return makeFolder(path);
}

}  // namespace ostrel
