#!/usr/bin/env bash
# Builds the fuzz target of the preset-file reader with clang and libFuzzer
# (AddressSanitizer + UBSan) in build/fuzz, runs it for a bounded time and
# prints the inputs tried and the crashes found. Fails on any crash.
#   tools/fuzz.sh [SECONDS]    (default 60)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}

"$root/tools/install-deps.sh"

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" --parallel 4 --target preset_reader_fuzz

# Seeds: the golden preset file, and the same with CRLF line ends.
work="$build/preset_reader"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/crashes"
golden="$root/tests/plugin_render/data/golden.crtpreset"
cp "$golden" "$work/corpus/"
sed 's/$/\r/' "$golden" > "$work/corpus/crlf.crtpreset"

status=0
"$build/fuzz/preset_reader_fuzz" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$work/corpus" > "$work/log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
crashes=$(find "$work/crashes" -type f | wc -l)
echo "fuzz preset_reader_fuzz: ${runs:-0} inputs tried in ${seconds} s, $crashes crashes"
if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
  tail -n 60 "$work/log"
  echo "crash inputs: $work/crashes"
  exit 1
fi
