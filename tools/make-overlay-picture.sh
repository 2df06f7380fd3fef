#!/usr/bin/env bash
# Renders the test card with a look, drags the bulge cross off the centre
# through the effect's viewer overlay, draws the handles over the frame and
# keeps a 960 x 540 crop at 100% (docs/overlay.png) for the README.
# Needs a release build (tools/render-sample.sh makes one) and oiiotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
render="$root/build/release/host/ostrel-render"
out=${1:-$root/docs/overlay.png}

command -v oiiotool >/dev/null || { echo "oiiotool missing: apt-get install openimageio-tools" >&2; exit 1; }
[ -x "$render" ] || { echo "build first: tools/render-sample.sh" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$render" --look "Classic CRT" --set autoFocus=1 --set focus3dCenter=1160,470 \
  --drag 960,540:800,610 --overlay -o "$tmp/full.exr"
mkdir -p "$(dirname "$out")"
oiiotool "$tmp/full.exr" --cut 960x540+480+270 --ch R,G,B -d uint8 -o "$out"
echo "wrote $out"
