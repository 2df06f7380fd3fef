// Programming errors the stand-in catches: a message on standard error,
// then abort, in every build.
#pragma once

namespace MTL {
namespace StandIn {
namespace detail {

[[noreturn]] void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace detail
}  // namespace StandIn
}  // namespace MTL
