/*
 * Screens targets before they reach a launcher and holds the process-wide slot that can replace
 * the system one.
 */
#include "launcher/Launcher.h"

#include <atomic>

#include "launcher/SystemLauncher.h"

namespace ostrel {
namespace {

std::atomic<Launcher*> s_StandIn{nullptr};

Launcher& systemLauncher() noexcept {
    // Built on first use, and the language makes that initialisation thread-safe.
    static SystemLauncher launcher;
    return launcher;
}

}  // namespace

bool isLaunchTargetAccepted(const std::string& target) noexcept {
    // The empty test must come first, since front() on an empty string is undefined.
    return !target.empty() && target.front() != '-' && target.find('\0') == std::string::npos;
}

bool Launcher::open(const std::string& target) noexcept {
    return isLaunchTargetAccepted(target) && launch(target);
}

Launcher& currentLauncher() noexcept {
    Launcher* standIn = s_StandIn.load(std::memory_order_acquire);
    return standIn ? *standIn : systemLauncher();
}

Launcher* setLauncher(Launcher* launcher) noexcept {
    // Swaps and returns the old pointer in one atomic step; ScopedLauncher restores from it.
    return s_StandIn.exchange(launcher, std::memory_order_acq_rel);
}

}  // namespace ostrel
