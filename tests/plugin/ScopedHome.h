#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets or clears HOME for one scope and puts the original back afterwards.
class ScopedHome {
public:
    explicit ScopedHome(const std::optional<std::string>& home)
    {
        if (const char* current = std::getenv("HOME"))
            saved_ = current;
        set(home);
    }
    ~ScopedHome() { set(saved_); }
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    static void set(const std::optional<std::string>& home)
    {
        if (home)
            setenv("HOME", home->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> saved_;
};
