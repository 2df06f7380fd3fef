// Strings, file URLs and errors.
#include <Foundation/Foundation.hpp>
#include <cstring>

#include "Fail.h"
#include "Objects.h"

namespace MTL {
namespace StandIn {
namespace detail {

StringImpl* impl(const NS::String* s) {
    return static_cast<StringImpl*>(const_cast<NS::String*>(s));
}

// The caller owns the result and has to release it, as ErrorImpl and FunctionImpl do in their
// destructors.
StringImpl* newString(const std::string& text) { return new StringImpl(text); }

std::string textOf(const NS::String* s) { return s ? impl(s)->text() : std::string(); }

ErrorImpl::ErrorImpl(NS::Integer code, const std::string& description)
    : code_(code), description_(newString(description)) {}

ErrorImpl::~ErrorImpl() { description_->release(); }

void reportError(NS::Error** error, NS::Integer code, const std::string& description) {
    // The error is autoreleased, so the caller must retain it to keep it. With a null error
    // pointer no object is made at all.
    if (error) *error = (new ErrorImpl(code, description))->autorelease();
}

namespace {

void requireUtf8(NS::StringEncoding encoding) {
    if (encoding != NS::UTF8StringEncoding) fail("only UTF-8 strings are modelled");
}

}  // namespace
}  // namespace detail
}  // namespace StandIn
}  // namespace MTL

namespace NS {

using MTL::StandIn::detail::impl;
using MTL::StandIn::detail::StringImpl;

// The encoding is checked before the text, so a wrong encoding aborts even when the text is null.
// The result is autoreleased, unlike the one from alloc.
String* String::string(const char* text, StringEncoding encoding) {
    MTL::StandIn::detail::requireUtf8(encoding);
    if (!text) return nullptr;
    return (new StringImpl(text))->autorelease();
}

String* String::alloc() { return new StringImpl(std::string()); }

String* String::init(const char* text, StringEncoding encoding) {
    MTL::StandIn::detail::requireUtf8(encoding);
    if (!text) {
        // As in Cocoa, a failed init gives its object up.
        release();
        return nullptr;
    }
    // The text replaces the empty one from alloc in the same object, so the pointer from alloc
    // stays valid on success.
    impl(this)->assign(text);
    return this;
}

const char* String::utf8String() const { return impl(this)->text().c_str(); }

// Bytes are compared without Unicode normalization: an accented letter stored as one code point
// differs from the same letter stored as two.
bool String::isEqualToString(const String* other) const {
    return other && impl(this)->text() == impl(other)->text();
}

// A null path gives a null URL, which newLibrary reports as an error; an empty path still gives a
// URL.
URL* URL::fileURLWithPath(const String* path) {
    if (!path) return nullptr;
    return (new MTL::StandIn::detail::URLImpl(impl(path)->text()))->autorelease();
}

const char* URL::fileSystemRepresentation() const {
    return static_cast<const MTL::StandIn::detail::URLImpl*>(this)->path().c_str();
}

Integer Error::code() const { return static_cast<const MTL::StandIn::detail::ErrorImpl*>(this)->code(); }

String* Error::localizedDescription() const {
    return static_cast<const MTL::StandIn::detail::ErrorImpl*>(this)->description();
}

}  // namespace NS
