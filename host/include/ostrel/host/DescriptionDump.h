// A stable text form of what a plug-in described: the effect's identity
// and properties, and per context its clips and parameters in definition
// order. The format is documented in host/DESCRIBE-FORMAT.md and is meant
// for golden files: lines never carry addresses, absolute paths or
// locale-dependent numbers.
#pragma once

#include <string>

#include "ostrel/host/Effect.h"
#include "ostrel/host/Param.h"
#include "ostrel/host/Plugin.h"

namespace ostrel {
namespace host {

// Header lines and the effect block.
std::string dumpEffect(const Plugin& plugin);
// One "context" block: clips, then every parameter in definition order.
std::string dumpContext(const Effect& contextDescriptor);
// The block of one parameter (indented for a context block).
std::string dumpParam(const Param& param);
// dumpEffect followed by the block of `context`; throws HostError when the
// plug-in was not described in that context.
std::string dumpDescription(const Plugin& plugin, const std::string& context);
// dumpEffect followed by every described context.
std::string dumpDescription(const Plugin& plugin);

// Number and text forms used by the dump (and the command line's messages):
// shortest text that reads back to the same double, in the C locale, with
// +-DBL_MAX written "DBL_MAX" / "-DBL_MAX"; strings in double quotes with
// \" \\ \n \t and \xHH escapes.
std::string formatNumber(double v);
std::string formatInt(int v);
std::string quote(const std::string& s);

}  // namespace host
}  // namespace ostrel
