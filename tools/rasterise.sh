#!/bin/sh
# Rasterises the sprites artgen wrote: rasterise.sh RSVG_CONVERT SVG_DIR PNG_DIR JOBS
# Only sprites whose PNG is missing or older than their SVG are drawn again; PNGs of sprites that
# are no longer listed are removed, so the folder always matches the manifest.
set -eu
rsvg="$1" svg="$2" png="$3" jobs="$4"
list="$svg/list.txt"

mkdir -p "$png"
sed -n 's|/[^/]*$||p' "$list" | sort -u | while read -r group; do mkdir -p "$png/$group"; done

while read -r name; do
  if [ ! -f "$png/$name.png" ] || [ "$svg/$name.svg" -nt "$png/$name.png" ]; then
    printf '%s\n' "$name"
  fi
done < "$list" | xargs -r -P "$jobs" -n 8 sh -c '
  rsvg="$1" svg="$2" png="$3"; shift 3
  for name in "$@"; do
    "$rsvg" -f png -o "$png/$name.png.part" "$svg/$name.svg" && mv -f "$png/$name.png.part" "$png/$name.png" \
      || { echo "rasterise: $svg/$name.svg failed" >&2; rm -f "$png/$name.png.part"; exit 1; }
  done' sh "$rsvg" "$svg" "$png"

find "$png" -name '*.png' | while read -r f; do
  rel="${f#"$png"/}"
  grep -qxF "${rel%.png}" "$list" || rm -f "$f"
done
find "$png" -mindepth 1 -type d -empty -delete
