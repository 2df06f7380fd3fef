/*
 * Turns lists of kernel names into the text of a library file and back. Reading takes two steps:
 * readLibraryFile fetches the bytes, then parseLibraryFile judges their size, first line and
 * names. Writing goes the other way, with the names checked before the disk is touched and the
 * text put in a temporary file that is renamed over the target. Both directions share checkNames
 * and the magic line, so they agree on what a name may be.
 */
#include "LibraryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <MetalStandIn/StandIn.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace MTL {
namespace StandIn {
namespace detail {
namespace {

constexpr char kMagicLine[] = "OstrelMetalStandInLibrary 1";
constexpr std::size_t kMaxNameLength = 255;

bool isIdentifier(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit is refused only in first place: "k2" passes, "2k" does not. The ranges are
        // spelled out, so the locale has no say.
        if (!(letter || (digit && i > 0))) return false;
    }
    return true;
}

// Checks the names as a file would hold them.
bool checkNames(const std::vector<std::string>& names, std::string* reason) {
    std::set<std::string> seen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!isIdentifier(names[i])) {
            *reason = "line " + std::to_string(i + 2) + " is not a kernel name";
            return false;
        }
        if (!seen.insert(names[i]).second) {
            *reason = "kernel " + names[i] + " is listed twice";
            return false;
        }
    }
    return true;
}

std::string errnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

bool parseLibraryFile(const std::string& text, std::vector<std::string>* names,
                      std::string* reason) {
    // Cleared first, so a refused file leaves the caller with an empty list, not with old names.
    names->clear();
    if (text.size() > kMaxLibraryFileBytes) {
        *reason = "the file is larger than a library file can be";
        return false;
    }
    // With this settled, the find below hits a line feed for each start, and lines gets at least
    // one entry, which front() needs.
    if (text.empty() || text.back() != '\n') {
        *reason = "the file does not end with a line feed";
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.front() != kMagicLine) {
        *reason = "the first line is not \"" + std::string(kMagicLine) + "\"";
        return false;
    }
    // What stays are the names alone; a file with just the magic line gives an empty list and is
    // well formed.
    lines.erase(lines.begin());
    if (!checkNames(lines, reason)) return false;
    *names = std::move(lines);
    return true;
}

bool readLibraryFile(const std::string& path, std::string* text, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = errnoText("cannot open", path);
        return false;
    }
    text->clear();
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = errnoText("cannot read", path);
            ok = false;
            break;
        }
        if (n == 0) break;
        text->append(chunk, static_cast<std::size_t>(n));
        // The size is tested after the append, so text can pass the limit by at most one chunk.
        // The result is still true: a file that is too large counts as read, and its size is the
        // parser's to report.
        if (text->size() > kMaxLibraryFileBytes) break;  // the parser refuses it
    }
    ::close(fd);
    return ok;
}

}  // namespace detail

std::string libraryFileText(const std::vector<std::string>& kernelNames) {
    std::string text = std::string(detail::kMagicLine) + "\n";
    for (const std::string& name : kernelNames) text += name + "\n";
    return text;
}

bool writeLibraryFile(const std::string& path, const std::vector<std::string>& kernelNames,
                      std::string* error) {
    std::string reason;
    // The reason goes to a local string first because error may be null, while checkNames writes
    // through its pointer unconditionally.
    if (!detail::checkNames(kernelNames, &reason)) {
        if (error) *error = reason;
        return false;
    }
    const std::string text = libraryFileText(kernelNames);
    // The temporary file sits in the target's own directory, as rename cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the six X characters in place, so from here on temp holds the real name
    // that the messages, rename and unlink use.
    const int fd = ::mkstemp(&temp[0]);
    if (fd < 0) {
        if (error) *error = detail::errnoText("cannot create a file beside", path);
        return false;
    }
    bool ok = true;
    // write may take fewer bytes than offered. With 100 bytes to go and 60 taken, done moves on by
    // 60 and the next call offers the other 40.
    for (std::size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (error) *error = detail::errnoText("cannot write", temp);
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    // Library files are read by everyone, like the bundle's other resources.
    if (ok && ::fchmod(fd, 0644) != 0) {
        if (error) *error = detail::errnoText("cannot set the mode of", temp);
        ok = false;
    }
    // close runs whatever happened before, but its failure is reported only if nothing failed
    // earlier, so the first error text stays.
    if (::close(fd) != 0 && ok) {
        if (error) *error = detail::errnoText("cannot write", temp);
        ok = false;
    }
    // rename swaps the file in as one step: a reader opening path finds the old file or the
    // complete new one.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = detail::errnoText("cannot rename to", path);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace StandIn
}  // namespace MTL
