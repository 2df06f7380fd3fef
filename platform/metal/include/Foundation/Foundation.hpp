// Foundation as the GPU renderer uses it, in metal-cpp's names and
// signatures: reference-counted objects, strings, file URLs, errors and
// autorelease pools. The CPU stand-in of the Metal-shaped device.
//
// Ownership follows Cocoa: objects from alloc/new.../Create... are owned by
// the caller (+1) and must be released; every other object handed out is
// autoreleased into the innermost pool of the calling thread (a thread
// without a pool has an implicit one, drained when the thread ends).
#pragma once

#include <atomic>
#include <cstdint>

namespace NS {

using UInteger = std::uintptr_t;
using Integer = std::intptr_t;

enum StringEncoding : UInteger { UTF8StringEncoding = 4 };

// Root of every stand-in object. Copying is meaningless for references.
class Object {
public:
    Object* retain();
    // The last release destroys the object.
    void release();
    // Hands one reference to the calling thread's innermost pool.
    Object* autorelease();
    UInteger retainCount() const;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

protected:
    Object();
    virtual ~Object();

private:
    std::atomic<UInteger> retainCount_;
};

// metal-cpp's typed retain/autorelease: `device->retain()` is an MTL::Device*.
template <class Class, class Base = Object>
class Referencing : public Base {
public:
    Class* retain() {
        Object::retain();
        return static_cast<Class*>(this);
    }
    Class* autorelease() {
        Object::autorelease();
        return static_cast<Class*>(this);
    }

protected:
    Referencing() = default;
    ~Referencing() override = default;
};

class String : public Referencing<String> {
public:
    // Autoreleased copy of a NUL-terminated UTF-8 text (null gives null).
    static String* string(const char* text, StringEncoding encoding);
    static String* alloc();
    String* init(const char* text, StringEncoding encoding);

    // Valid while the string lives.
    const char* utf8String() const;
    bool isEqualToString(const String* other) const;

protected:
    String() = default;
};

class URL : public Referencing<URL> {
public:
    // Autoreleased file URL of a path (null gives null).
    static URL* fileURLWithPath(const String* path);

    // The path, valid while the URL lives.
    const char* fileSystemRepresentation() const;

protected:
    URL() = default;
};

class Error : public Referencing<Error> {
public:
    Integer code() const;
    String* localizedDescription() const;

protected:
    Error() = default;
};

// A pool of autoreleased references. Pools nest per thread; releasing one
// drains it and every pool pushed on the same thread after it. A pool is
// released on the thread that made it.
class AutoreleasePool : public Referencing<AutoreleasePool> {
public:
    static AutoreleasePool* alloc();
    AutoreleasePool* init();
    // Releases the autoreleased references; the pool stays in place.
    void drain();

protected:
    AutoreleasePool() = default;
};

}  // namespace NS
