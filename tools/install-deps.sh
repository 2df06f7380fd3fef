#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and the
# comma-decimal locale the preset-file tests run under. Skips apt when
# everything is already there, so repeated runs stay quick.
set -euo pipefail

packages=(
  build-essential cmake
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev pkgconf
  libxsimd-dev  # the CPU renderer's SIMD batches
  qemu-user     # runs the renderer's tests on an emulated CPU without AVX
  clang libclang-rt-dev  # the fuzz target (libFuzzer)
  locales
  openimageio-tools  # oiiotool, for the image scripts and the whole-process benchmark
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
