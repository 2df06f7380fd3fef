// The installed kernel programs: what compiling a source text yields, and
// what the names in a library file stand for.
#pragma once

#include <string>
#include <vector>

#include "Objects.h"

namespace MTL {
namespace StandIn {
namespace detail {

// The kernels of the latest install whose text equals `source`; false with
// a compiler-like message naming the first differing offset otherwise.
bool compileSource(const std::string& source, Kernels* kernels, std::string* message);
// The named kernels, all from the latest install that holds every one of
// them; false with a message otherwise.
bool resolveKernelNames(const std::vector<std::string>& names, Kernels* kernels,
                        std::string* message);

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
