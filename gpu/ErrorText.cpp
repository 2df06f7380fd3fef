/*
 * Checks each pointer on the way from an error to printable text.
 */
#include "ErrorText.h"

#include <Foundation/Foundation.hpp>

namespace ostrel {

const char* errorText(const NS::Error* error) {
    static const char kNoDescription[] = "no error description";
    if (!error) return kNoDescription;
    const NS::String* text = error->localizedDescription();
    const char* utf8 = text ? text->utf8String() : nullptr;
    // Foundation's bytes are borrowed: use them before the autorelease pool drains.
    return utf8 ? utf8 : kNoDescription;
}

}  // namespace ostrel
