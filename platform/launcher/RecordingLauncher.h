// A launcher for tests: records every accepted target and starts nothing.
#pragma once

#include <string>
#include <vector>

#include "launcher/Launcher.h"

namespace ostrel {

class RecordingLauncher final : public Launcher {
public:
    // Accepted targets in the order they arrived.
    const std::vector<std::string>& targets() const noexcept { return targets_; }
    void clear() noexcept { targets_.clear(); }

protected:
    bool launch(const std::string& target) noexcept override;

private:
    std::vector<std::string> targets_;
};

}  // namespace ostrel
