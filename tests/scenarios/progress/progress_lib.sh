# Shared by progress.sh and kills.sh (sourced): runs launches of the default game on "$prefs" and reads what the
# embedded server answered them.
fail() { echo "progress: $*"; exit 1; }
# play NAME SCENARIO [ARGS...]: one launch; a failed expectation or a logged error fails the test.
play() {
  name="$1" script="$2"
  shift 2
  "$yorla" --headless --seed 2 --prefs "$prefs" "$@" --script "$script" > "$name.out" 2>&1 ||
    { cat "$name.out"; fail "the launch $name failed"; }
  if grep '\[error\]' "$name.out"; then fail "the launch $name logged an error"; fi
}
# standing_after NAME: TIER and LEVEL as the ranking page shows the standing the server last answered in NAME's
# tier update (unranked tiers only: a first race cannot leave WOOD's neighbours).
standing_after() {
  raw=$(sed -n 's/^Post response :: {"rating":\([0-9]*\),"tier":\([0-9]*\)}$/\2/p' "$1.out" | tail -1)
  [ -n "$raw" ] || fail "$1 sent no tier update that the server accepted"
  [ "$raw" -lt 45 ] || fail "the standing $raw is ranked; this check reads unranked ones"
  TIER=$(echo "WOOD STONE BRONZE SILVER GOLD" | cut -d' ' -f$((raw / 9 + 1)))
  LEVEL=$((9 - raw % 9))
}
# relaunch_check NAME HEARTS: a launch that must show HEARTS hearts, 40 pearls and $TIER $LEVEL, and whose PLAY offers
# the race's items (the tutorial is done), or with no heart left the heart popup.
relaunch_check() {
  after=START
  [ "$2" -gt 0 ] || after="Out of hearts"
  sed "s/@HEARTS@/$2/; s/@TIER@/$TIER/; s/@LEVEL@/$LEVEL/; s/@AFTER_PLAY@/$after/" "$dir/relaunch.json" > "$1.json"
  play "$1" "$1.json"
}
