#pragma once

// Loads the built bundle into a real host, the way an application would.

#include "ScopedHome.h"
#include "ostrel/host/DescriptionDump.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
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

inline void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at == std::string::npos)
        throw std::runtime_error("expected description lacks " + from);
    text.replace(at, from.size(), to);
}

// The description as the parameter table defines it (filter context). The
// file holds the default maker settings; the build may choose others.
inline std::string expectedDescription()
{
    std::string text = readTextFile(std::string(OSTREL_PLUGIN_TEST_DATA) + "/description.txt");
    replaceOnce(text, "\"com.veldmark.OstrelCRT\"", "\"" OSTREL_PLUGIN_DOMAIN ".OstrelCRT\"");
    replaceOnce(text, "(veldmark.com/boutique)", "(" OSTREL_SHOP_HOST "/boutique)");
    return text;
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
