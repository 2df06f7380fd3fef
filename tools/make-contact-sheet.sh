#!/usr/bin/env bash
# Renders the test card with each of the 20 built-in looks and tiles them,
# labelled, into one image (docs/looks.png) for the README.
# Needs a release build (tools/render-sample.sh makes one) and oiiotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
render="$root/build/release/host/ostrel-render"
out=${1:-$root/docs/looks.png}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

command -v oiiotool >/dev/null || { echo "oiiotool missing: apt-get install openimageio-tools" >&2; exit 1; }
[ -x "$render" ] || { echo "build first: tools/render-sample.sh" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The look names are the options of the effect's "preset" choice, 1 to 20.
mapfile -t looks < <("$render" --describe |
  awk '/^  param "preset" Choice/{on=1; next} on && /^  param /{exit}
       on && /option [0-9]+ /{ if ($2 > 0) { sub(/^ *option [0-9]+ "/, ""); sub(/"$/, ""); print } }')
[ ${#looks[@]} -eq 20 ] || { echo "expected 20 looks, found ${#looks[@]}" >&2; exit 1; }

tiles=()
for i in "${!looks[@]}"; do
  name=${looks[$i]}
  tile="$tmp/$(printf '%02d' "$i").png"
  "$render" --look "$name" -o "$tmp/full.png"
  oiiotool "$tmp/full.png" --resize 384x216 \
    --text:x=10:y=206:size=18:color=1,1,1:shadow=2:font="$font" "$name" -o "$tile"
  tiles+=("$tile")
done

mkdir -p "$(dirname "$out")"
oiiotool "${tiles[@]}" --mosaic:pad=4 5x4 --ch R,G,B -o "$out"
echo "wrote $out"
