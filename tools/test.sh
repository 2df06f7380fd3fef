#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, and runs every test.
#   tools/test.sh           release build in build/release
#   tools/test.sh --asan    AddressSanitizer + UBSan build in build/asan
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

config=release
[ "${1:-}" = "--asan" ] && config=asan

"$root/tools/install-deps.sh"

build="$root/build/$config"
args=(-DCMAKE_BUILD_TYPE=Release)
[ "$config" = asan ] && args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_SANITIZE=ON)

cmake -S "$root" -B "$build" "${args[@]}"
cmake --build "$build" --parallel "$(nproc)"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
