/*
 * Formats the message into 512 bytes on the stack, cutting longer text short, and flushes it
 * before abort, which need not flush streams.
 */
#include "Fail.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace MTL {
namespace StandIn {
namespace detail {

void fail(const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fprintf(stderr, "Metal stand-in: %s\n", message);
    std::fflush(stderr);
    std::abort();
}

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
