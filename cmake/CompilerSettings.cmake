# Flags every target of the project shares. Exact float arithmetic matters
# more than speed: no fast-math, and no fused multiply-add contraction, so the
# order of every sum and product is the one the code writes. The maths
# functions need not set errno, which keeps sqrt a single instruction; no
# result changes.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wdouble-promotion $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  -ffp-contract=off -fno-fast-math -fno-math-errno)

# floor, trunc and round are single instructions from SSE4.1 on; on the
# x86-64 baseline they are library calls in the renderer's hottest loops.
# The results are the same bits either way.
option(OSTREL_X86_64_V2 "Target x86-64-v2 (SSE4.1) on x86-64" ON)
if(OSTREL_X86_64_V2 AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  add_compile_options(-march=x86-64-v2)
endif()

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-O2)
endif()

if(OSTREL_SANITIZE)
  # Float division by zero is left out: IEEE-754 defines it, and the screen
  # model relies on it (an infinite warp factor fails the inside test).
  set(_ostrel_san -fsanitize=address,undefined,float-cast-overflow
                  -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_ostrel_san})
  add_link_options(${_ostrel_san})
endif()

if(OSTREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "OSTREL_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
  endif()
  # Coverage for libFuzzer in every library a fuzz target links; the
  # targets themselves link the fuzzer's main.
  set(_ostrel_fuzz -fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow
                   -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_ostrel_fuzz})
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the tests of code that renders from several threads;
# it cannot be combined with AddressSanitizer.
option(OSTREL_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(OSTREL_SANITIZE_THREAD)
  if(OSTREL_SANITIZE)
    message(FATAL_ERROR "OSTREL_SANITIZE_THREAD and OSTREL_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
