// The real launcher: starts a program directly (posix_spawn, no shell, so
// nothing in the argument is interpreted) and waits for it.
#pragma once

#include <string>

#include "launcher/Launcher.h"

namespace ostrel {

// "/usr/bin/open" on macOS, "xdg-open" (looked up on PATH) elsewhere.
extern const char* const kDefaultOpenProgram;

class SystemLauncher final : public Launcher {
public:
    SystemLauncher();
    // `program` is a path when it holds a "/", else a name looked up on PATH.
    explicit SystemLauncher(std::string program);

    const std::string& program() const noexcept { return program_; }

protected:
    bool launch(const std::string& target) noexcept override;

private:
    std::string program_;
};

// The first executable regular file called `name` in the absolute folders of
// `pathList` (a PATH value; nullptr: the usual system folders). Empty and
// relative entries are skipped, so a program is never picked up from the
// current folder. Empty when none is found or `name` holds a "/".
std::string findProgramOnPath(const std::string& name, const char* pathList);

}  // namespace ostrel
