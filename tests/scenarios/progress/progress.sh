#!/bin/sh
# The player's progress on the embedded default lasts across launches: progress.sh YORLA SCENARIO_DIR PREFS
# A first launch on a fresh device plays the tutorial (its 30 pearls) and a race; the next launch shows the same
# hearts, pearls and standing and goes to the race's item choice from PLAY, the tutorial done.
set -eu
yorla="$1" dir="$2" prefs="$3"
rm -rf "$prefs" "$prefs.shots"
mkdir -p "$prefs.shots"
cd "$prefs.shots"
. "$dir/progress_lib.sh"

play first_launch "$dir/first_launch.json"
# The race's record went to the server with its result.
grep -q '"url":"v1/race-record"' first_launch.out || fail "the race sent no record"
standing_after first_launch
relaunch_check relaunch 4
grep -q "made a new local identity" relaunch.out && fail "the relaunch made a new identity"
grep -q "computer rivals joined" relaunch.out && fail "the relaunch seeded the rivals again"
exit 0
