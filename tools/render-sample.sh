#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the effect and the command-line host,
# and renders the built-in test card through the effect with a look.
#   tools/render-sample.sh [OUTPUT [LOOK]]   (default: sample.png, "Classic CRT")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-sample.png}
look=${2:-Classic CRT}

"$root/tools/install-deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target OstrelCRT ostrel-render

"$build/host/ostrel-render" --look "$look" -o "$out"
echo "wrote $out"
