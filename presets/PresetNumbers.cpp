#include "PresetNumbers.h"

#include <charconv>
#include <cstdlib>
#include <locale.h>
#include <new>
#include <system_error>
#if defined(__APPLE__)
#include <xlocale.h>
#endif

namespace ostrel {
namespace {

// Made once and never freed: every thread may read numbers at any time,
// until the process ends.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (c == static_cast<locale_t>(0))
        throw std::bad_alloc();  // "C" always exists; only memory can lack
    return c;
}

}  // namespace

std::string formatPresetDouble(double value)
{
    // to_chars follows printf's conversion in the C locale, and ignores the
    // process's and the thread's locale.
    char text[32];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    if (end.ec != std::errc())
        return "0";  // unreachable: %g at 6 digits needs at most 13 bytes
    return std::string(text, end.ptr);
}

double parsePresetNumber(const std::string& text)
{
    return strtod_l(text.c_str(), nullptr, cLocale());
}

}  // namespace ostrel
