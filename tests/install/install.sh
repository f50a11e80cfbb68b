#!/bin/sh
# The whole install into a scratch prefix, the prefix moved elsewhere, and a short race played from there, where the
# game may read nothing of the build or source tree.
#   install.sh BUILD SOURCE WORK VERSION APP_ID SERVER(ON|OFF)
set -eu
build="$1" src="$2" work="$3" version="$4" id="$5" server="$6"
fail() {
  echo "install: $*" >&2
  exit 1
}
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/first" >"$work/install.log"
# Found from the program's own folder, so a moved prefix still plays.
mv "$work/first" "$work/moved"
p="$work/moved"

for f in bin/yorla share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/yorla.6 \
  share/icons/hicolor/scalable/apps/$id.svg share/doc/yorla/README.md share/yorla/data/scenes/Core.json \
  share/yorla/art/manifest.json share/yorla/art/app/icon.png share/yorla/sounds/bgm.wav; do
  [ -f "$p/$f" ] || fail "$f is not installed"
done
for size in 16 24 32 48 64 128 256 512; do
  [ -f "$p/share/icons/hicolor/${size}x$size/apps/$id.png" ] || fail "no ${size}x$size icon"
done
if [ "$server" = ON ]; then
  [ -x "$p/bin/yorla-server" ] || fail "bin/yorla-server is not installed"
fi
[ ! -e "$p/share/yorla/data/art" ] || fail "the art's sources were installed beside the art"
grep -qx "Exec=yorla" "$p/share/applications/$id.desktop" || fail "the desktop entry does not start yorla"
grep -qx "Icon=$id" "$p/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "<release version=\"$version\"" "$p/share/metainfo/$id.metainfo.xml" || fail "the metainfo has another version"
# The desktop's own checkers, where they are installed (./test installs them).
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --explain "$p/share/metainfo/$id.metainfo.xml" >"$work/metainfo.txt" 2>&1 ||
    { cat "$work/metainfo.txt"; fail "the metainfo does not validate"; }
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$p/share/applications/$id.desktop" || fail "the desktop entry does not validate"
fi

unset YORLA_DATA YORLA_ART YORLA_SOUNDS
game="$p/bin/yorla"
[ "$("$game" --version)" = "yorla $version" ] || fail "--version says \"$("$game" --version)\""
"$game" --help >"$work/help.txt"
# The man page tells of every option there is.
for option in $(sed -n 's/^  \(--[a-z-]*\).*/\1/p' "$work/help.txt"); do
  grep -q "^\.B[I]* $(echo "$option" | sed 's/-/\\\\-/g')\( \|$\)" "$p/share/man/man6/yorla.6" ||
    fail "the man page has no $option"
done
for kind in data art sounds; do
  grep -qx "  $kind *$p/share/yorla/$kind" "$work/help.txt" || fail "$kind is read from $(grep "^  $kind " "$work/help.txt")"
done
"$game" --check-data >"$work/check.txt" 2>&1 || { cat "$work/check.txt"; fail "the installed data does not check out"; }
mkdir "$work/shots"
(cd "$work/shots" && "$game" --headless --seed 1 --prefs "$work/prefs" --script "$src/tests/install/race.json") \
  >"$work/race.txt" 2>&1 || { cat "$work/race.txt"; fail "the race did not play"; }
# Art or sounds that were not found are warnings, not failures: look for them.
if grep -E "No art manifest|No sounds in|Unknown sprite|could not be opened" "$work/race.txt"; then
  fail "the race missed some of its files"
fi
[ -s "$work/shots/race.png" ] || fail "no screenshot of the race"
rm -rf "$work"
echo "install: a moved prefix plays"
