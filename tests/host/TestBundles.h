// Paths of the test plug-in bundles and a reader of what they report.
#pragma once

#include <string>
#include <vector>

#include "ostrel/host/Host.h"

namespace ostrel {
namespace host {
namespace testing {

inline std::string bundlePath(const std::string& name) {
  return std::string(OSTREL_TEST_BUNDLES) + "/" + name + ".ofx.bundle";
}

// Texts of the log messages the test plug-in sent with this id, in order.
inline std::vector<std::string> reports(const Host& host, const std::string& id) {
  std::vector<std::string> out;
  for (const HostMessage& m : host.messages())
    if (m.id == id) out.push_back(m.text);
  return out;
}

}  // namespace testing
}  // namespace host
}  // namespace ostrel
