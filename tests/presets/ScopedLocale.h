#pragma once

// A comma-decimal locale for one scope, the way a host application set up
// for German users runs: printf, strtod and atof then use "," as the
// decimal point.

#include <clocale>
#include <string>

class ScopedCommaLocale {
public:
    ScopedCommaLocale()
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name)) {
                active_ = true;
                return;
            }
    }
    ~ScopedCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;

    // False when the machine has none of the locales (tools/install-deps.sh
    // generates de_DE.UTF-8).
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

#define REQUIRE_COMMA_LOCALE(scope)                                                        \
    if (!(scope).active())                                                                 \
    GTEST_SKIP() << "no comma-decimal locale on this machine (tools/install-deps.sh makes " \
                    "de_DE.UTF-8)"
