#pragma once

// Loads the built bundle into a real host, the way an application would.

#include "ScopedHome.h"
#include "ostrel/host/DescriptionDump.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace ostrel::test {

inline const std::string kBundlePath = OSTREL_BUNDLE_DIR;

// HOME while describing, so that the default of `presetFolder` is fixed.
inline const std::string kTestHome = "/Users/ostrel";

inline std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The description as the parameter table defines it (filter context).
inline std::string expectedDescription()
{
    return readTextFile(std::string(OSTREL_PLUGIN_TEST_DATA) + "/description.txt");
}

struct DescribedPlugin {
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Plugin> plugin;  // released before its host

    const host::Effect& context(const char* name) const
    {
        const host::Effect* described = plugin->contextDescriptor(name);
        if (!described)
            throw std::runtime_error(std::string("not described in ") + name);
        return *described;
    }
};

inline DescribedPlugin describeIn(host::HostOptions options = {})
{
    ScopedHome home(kTestHome);
    DescribedPlugin described;
    described.host = std::make_unique<host::Host>(std::move(options));
    described.plugin = host::Plugin::load(*described.host, kBundlePath);
    return described;
}

}  // namespace ostrel::test
