// Fuzz target of the library file reader: any bytes either load as names
// that the writer turns back into the very same bytes, or are refused with
// a reason.
#include <MetalStandIn/StandIn.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "LibraryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> names;
    std::string reason;
    if (MTL::StandIn::detail::parseLibraryFile(text, &names, &reason)) {
        if (MTL::StandIn::libraryFileText(names) != text) __builtin_trap();
    } else if (reason.empty()) {
        __builtin_trap();
    }
    return 0;
}
