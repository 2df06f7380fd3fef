// Opening a folder or a web address with the platform's opener, the way a
// user would from the Finder or a file manager.
//
// The plug-in goes through currentLauncher(), which is the system launcher
// unless a stand-in was set: tests set a RecordingLauncher, so they never
// start a real program.
#pragma once

#include <string>

namespace ostrel {

// A target is refused when it is empty, starts with "-" (the opener would
// read it as an option) or holds a NUL byte (the argument would be cut short).
bool isLaunchTargetAccepted(const std::string& target) noexcept;

class Launcher {
public:
    virtual ~Launcher() = default;

    // Hands `target` to the opener as its one argument and waits for it to
    // end. False when the target is refused or nothing could be started; the
    // opener's own exit status is not examined. Never throws.
    bool open(const std::string& target) noexcept;

protected:
    // Called only with accepted targets.
    virtual bool launch(const std::string& target) noexcept = 0;
};

// The launcher the plug-in uses: the stand-in last set, else the system one.
Launcher& currentLauncher() noexcept;

// Sets the process-wide stand-in (nullptr: back to the system launcher) and
// returns the one it replaces. The caller keeps ownership and must keep it
// alive while it is set.
Launcher* setLauncher(Launcher* launcher) noexcept;

// Sets a stand-in for one scope and restores the previous one on exit.
class ScopedLauncher {
public:
    explicit ScopedLauncher(Launcher& launcher) noexcept : previous_(setLauncher(&launcher)) {}
    ~ScopedLauncher() { setLauncher(previous_); }
    ScopedLauncher(const ScopedLauncher&) = delete;
    ScopedLauncher& operator=(const ScopedLauncher&) = delete;

private:
    Launcher* previous_;
};

}  // namespace ostrel
