# Flags every target of the project shares. Exact float arithmetic matters
# more than speed: no fast-math, and no fused multiply-add contraction, so the
# order of every sum and product is the one the code writes.
add_compile_options(
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wdouble-promotion -Wnon-virtual-dtor
  -ffp-contract=off -fno-fast-math)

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
