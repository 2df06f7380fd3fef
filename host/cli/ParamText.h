// Parameter values written as text on the command line.
#pragma once

#include <string>

#include "ostrel/host/Effect.h"
#include "ostrel/host/Param.h"

namespace ostrel {
namespace cli {

// The value `text` gives parameter `param`: a number for Double and Int
// (whole numbers only), comma-separated numbers for Double2D/3D, RGB and
// RGBA, true/false/on/off/yes/no/1/0 for Boolean, an option's text or its
// index for Choice, the text itself for String; push buttons take any text.
// Numbers are read in the C locale. Throws HostError naming the parameter
// and, for a value outside the parameter's range, the range; for an unknown
// option, the options.
host::ParamValue parseParamValue(const host::Param& param, const std::string& text);

// The parameter of that name, or a HostError listing every known name.
host::Param& findParam(host::Effect& effect, const std::string& name);

}  // namespace cli
}  // namespace ostrel
