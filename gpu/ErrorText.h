// The description of a Metal error for a line on standard error.
#pragma once

namespace NS {
class Error;
}  // namespace NS

namespace ostrel {

// The error's localized description as UTF-8; a fixed text where there is
// no error object or it has no description, so a line never prints null.
const char* errorText(const NS::Error* error);

}  // namespace ostrel
