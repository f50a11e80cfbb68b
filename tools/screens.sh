#!/usr/bin/env bash
# Regenerates docs/screens/: runs the scenarios (each writes its screenshots into the build folder) and copies the
# main screens of the game, in English and in Korean, under stable names. Arguments go to ctest.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${YORLA_BUILD_DIR:-$ROOT/build}"
"$ROOT/tools/setup.sh" >/dev/null
(cd "$BUILD" && ctest -R '^scenario\.' -j "$(nproc)" --output-on-failure "$@" >/dev/null)

OUT="$ROOT/docs/screens"
rm -rf "$OUT"
mkdir -p "$OUT/en" "$OUT/ko"
# build file -> docs name, one pair a line: English first, then Korean.
while read -r lang from to; do
  [ -z "$lang" ] && continue
  if [ -f "$BUILD/$from" ]; then
    cp "$BUILD/$from" "$OUT/$lang/$to"
  else
    echo "screens: $from was not written by its scenario" >&2
    exit 1
  fi
done < "$ROOT/docs/screens.txt"
echo "screens: $(find "$OUT" -name '*.png' | wc -l) screenshots in docs/screens"
