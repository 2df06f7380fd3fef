// Apple's metal-cpp is header-only; exactly one translation unit of a binary
// provides its selector and class tables. Built only against the real
// headers (OSTREL_METAL_CPP_DIR), never with the stand-in.
#define NS_PRIVATE_IMPLEMENTATION
#define MTL_PRIVATE_IMPLEMENTATION
#include <Foundation/Foundation.hpp>
#include <Metal/Metal.hpp>
