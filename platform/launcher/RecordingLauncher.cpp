/*
 * Appends each launched target to a list, reporting false if storing it throws.
 */
#include "launcher/RecordingLauncher.h"


namespace ostrel {

bool RecordingLauncher::launch(const std::string& target) noexcept {
    try {
        targets_.push_back(target);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace ostrel
