/*
 * Starts the platform's opener with one argument and blocks until it ends. launch takes program_
 * as a path when it contains a slash and otherwise searches PATH with findProgramOnPath, then
 * passes the result to spawnAndWait. No shell is involved, so the target arrives as a single
 * argument with its spaces and quotes intact.
 */
#include "launcher/SystemLauncher.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#if defined(__APPLE__)
#include <crt_externs.h>
#else
extern char** environ;
#endif

namespace ostrel {

#if defined(__APPLE__)
const char* const kDefaultOpenProgram = "/usr/bin/open";
#else
const char* const kDefaultOpenProgram = "xdg-open";
#endif

namespace {

// Used when PATH is unset, as the C library's own lookup would.
constexpr const char* kFallbackPath = "/usr/local/bin:/usr/bin:/bin";

char** currentEnvironment() {
#if defined(__APPLE__)
    // On macOS a shared library cannot link to environ directly, so the pointer comes from this
    // call.
    return *_NSGetEnviron();
#else
    return environ;
#endif
}

bool isExecutableFile(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because a directory with search permission also passes the
    // X_OK check.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The child starts with no blocked signals and the default action for
// SIGPIPE, whatever the host set for its own threads.
struct SpawnAttributes {
    posix_spawnattr_t attr;
    // Stays false when init fails; attr is then neither passed to posix_spawn nor destroyed.
    bool ready = false;

    SpawnAttributes() {
        if (posix_spawnattr_init(&attr) != 0) return;
        ready = true;
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        // Without these flags posix_spawn ignores the mask and the default set stored above.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() {
        if (ready) posix_spawnattr_destroy(&attr);
    }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// Starts `path` with argv = {argv0, argument} and waits for it to end.
bool spawnAndWait(const std::string& path, std::string argv0, std::string argument) {
    // argv needs writable char pointers, which is why both strings are taken by value; they stay
    // alive until the wait is over.
    char* argv[] = {argv0.data(), argument.data(), nullptr};
    SpawnAttributes attributes;
    pid_t pid = 0;
    // posix_spawn returns its error number directly, so the result is compared with 0 and errno is
    // not read. It does no PATH search of its own.
    if (posix_spawn(&pid, path.c_str(), nullptr, attributes.ready ? &attributes.attr : nullptr, argv,
                    currentEnvironment()) != 0)
        return false;
    // Filled by waitpid but not examined. The wait below is repeated only when a signal interrupts
    // it; any other error ends the loop, and the launch still counts as started.
    int status = 0;
    // ECHILD: the host ignores SIGCHLD and the child was reaped for us.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

SystemLauncher::SystemLauncher() : program_(kDefaultOpenProgram) {}

SystemLauncher::SystemLauncher(std::string program) : program_(std::move(program)) {}

bool SystemLauncher::launch(const std::string& target) noexcept {
    // launch is noexcept, so an exception from the string work, such as a failed allocation, must
    // become false here or it would end the process.
    try {
        const std::string path = program_.find('/') != std::string::npos
                                     ? program_
                                     : findProgramOnPath(program_, ::getenv("PATH"));
        if (path.empty()) return false;
        return spawnAndWait(path, program_, target);
    } catch (...) {
        return false;
    }
}

// Returns the first executable regular file called name in the listed directories, or an empty
// string. Names that are empty or contain a slash are refused.
std::string findProgramOnPath(const std::string& name, const char* pathList) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    // Only a null list uses the fallback. A PATH that is set but empty has one empty entry, which
    // is skipped, so nothing is found.
    const std::string list = pathList ? pathList : kFallbackPath;
    std::string::size_type start = 0;
    while (start <= list.size()) {
        std::string::size_type end = list.find(':', start);
        // The last entry has no colon after it. For "/a:/b" the entries end at 2 and 5; start then
        // becomes 6, past the size of 5, and the loop stops.
        if (end == std::string::npos) end = list.size();
        const std::string dir = list.substr(start, end - start);
        // Advanced before the continue below, which would otherwise repeat the same entry forever.
        start = end + 1;
        // Empty and relative entries would depend on the host's current directory, so they are not
        // searched.
        if (dir.empty() || dir.front() != '/') continue;
        std::string candidate = dir;
        if (candidate.back() != '/') candidate += '/';
        candidate += name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

}  // namespace ostrel
