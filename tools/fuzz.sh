#!/usr/bin/env bash
# Builds the fuzz targets of the readers of outside files (the preset-file
# reader, the Metal stand-in's library file reader, ostrel-render's image
# reader) with clang and libFuzzer
# (AddressSanitizer + UBSan) in build/fuzz, runs each for a bounded time and
# prints the inputs tried and the crashes found. Fails on any crash.
#   tools/fuzz.sh [SECONDS]    (default 60, for each target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}

"$root/tools/install-deps.sh"

build="$root/build/fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_FUZZ=ON -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" --parallel 4 --target preset_reader_fuzz metal_library_file_fuzz image_reader_fuzz

# run_target NAME BINARY [OPTION ...]: fuzzes from the seeds already in
# build/fuzz/NAME/corpus.
failed=0
run_target() {
  local name=$1 binary=$2 work="$build/$1" status=0
  shift 2
  mkdir -p "$work/crashes"
  "$binary" "$@" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$work/crashes/" "$work/corpus" > "$work/log" 2>&1 || status=$?
  local runs crashes
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  crashes=$(find "$work/crashes" -type f | wc -l)
  echo "fuzz $name: ${runs:-0} inputs tried in ${seconds} s, $crashes crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    tail -n 60 "$work/log"
    echo "crash inputs: $work/crashes"
    failed=1
  fi
}

fresh_corpus() { rm -rf "$build/$1"; mkdir -p "$build/$1/corpus"; echo "$build/$1/corpus"; }

# Preset files: the golden file, and the same with CRLF line ends.
corpus=$(fresh_corpus preset_reader)
golden="$root/tests/plugin_render/data/golden.crtpreset"
cp "$golden" "$corpus/"
sed 's/$/\r/' "$golden" > "$corpus/crlf.crtpreset"
run_target preset_reader "$build/fuzz/preset_reader_fuzz"

# Library files: one that names the eight kernels.
corpus=$(fresh_corpus metal_library_file)
{ echo "OstrelMetalStandInLibrary 1"
  printf '%s\n' OstrelCRTMain GlowExtract GlowBlurH GlowBlurV GlowDown GlowComposite CameraPass AvgLuma
} > "$corpus/kernels.metallib"
run_target metal_library_file "$build/platform/metal/metal_library_file_fuzz"

# Images: small PNG, EXR and TIFF files; the first byte picks the format
# (0 PNG, 1 EXR, 2 TIFF), the rest is the file.
corpus=$(fresh_corpus image_reader)
index=0
for ext in png exr tif; do
  oiiotool --pattern checker:width=2:height=2 5x3 4 --origin +1+2 --fullsize 7x6 \
    -o "$build/image_reader/seed.$ext" > /dev/null
  { printf "\\$(printf '%03o' "$index")"; cat "$build/image_reader/seed.$ext"; } > "$corpus/seed-$ext"
  index=$((index + 1))
done
# libpng reports a damaged file by longjmp, past the destructors of the
# image library's PNG reader, which then leaks a few bytes of its own: leaks
# are not looked for here (the sanitizer builds of the tests still do).
# The image library also allocates what a PNG text chunk claims, nearly 2 GB
# for a few hundred bytes, before it finds the file cut short; the target
# itself checks what the reader hands on, so the memory limit sits above that.
# A fixed seed keeps the run reproducible, so that a fault of the image
# library found once is found again rather than failing CI at random.
ASAN_OPTIONS=detect_leaks=0 run_target image_reader "$build/fuzz/image_reader_fuzz" \
  -seed=1 -runs=4000 -detect_leaks=0 -rss_limit_mb=4096 -malloc_limit_mb=4096

exit "$failed"
