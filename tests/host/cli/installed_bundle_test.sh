#!/bin/sh
# Installs a build of the project into a temporary prefix, with the plug-in
# folder inside it, and renders with the installed command and bundle alone:
# the build tree is gone by then.
#   installed_bundle_test.sh SOURCE_DIR WORK_DIR [CMAKE_GENERATOR]
set -eu
src=$1
work=$2
generator=${3:-Unix Makefiles}
prefix=$work/prefix
plugins=$prefix/OFX/Plugins
bundle=$plugins/OstrelCRT.ofx.bundle

rm -rf "$work"
mkdir -p "$work"
cmake -S "$src" -B "$work/build" -G "$generator" -DCMAKE_BUILD_TYPE=Release \
  -DOSTREL_BUILD_TESTS=OFF -DOSTREL_BUILD_BENCH=OFF \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DOSTREL_OFX_PLUGIN_DIR="$plugins" >"$work/configure.log"
cmake --build "$work/build" --parallel 4 --target OstrelCRT ostrel-render-installed >"$work/build.log"
cmake --install "$work/build" >"$work/install.log"
rm -rf "$work/build"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
[ -x "$prefix/bin/ostrel-render" ] || fail "no $prefix/bin/ostrel-render"
[ -f "$bundle/Contents/Linux-x86-64/OstrelCRT.ofx" ] || fail "no binary in $bundle"
[ -f "$bundle/Contents/Resources/OstrelCRT.png" ] || fail "no icon in $bundle"
"$prefix/bin/ostrel-render" --help | grep -F "(default: $bundle)" >/dev/null ||
  fail "the installed command does not default to $bundle"
"$prefix/bin/ostrel-render" --describe | grep -F '.OstrelCRT" 1.28' >/dev/null ||
  fail "the installed bundle does not describe itself"
"$prefix/bin/ostrel-render" --look "Classic CRT" --scale 0.0625 -o "$work/out.png" 2>"$work/render.log" ||
  fail "rendering with the installed bundle: $(cat "$work/render.log")"
[ -s "$work/out.png" ] || fail "no image rendered"
rm -rf "$work"
echo "installed and rendered from $prefix"
