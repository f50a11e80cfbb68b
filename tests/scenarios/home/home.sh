#!/bin/sh
# The game as a player meets it, on one fresh device, on the pseudo server (whose account has done the tutorial and
# starts every launch anew): home.sh YORLA SCENARIO_DIR PREFS
# The first launch agrees to the notice and lands at home; a later launch passes the notice, races from home and
# comes back home with one heart fewer; then five more races spend every heart, the heart popup opens, and fifteen
# minutes later one heart is back for another race. Last, the home screen in Korean, and a Korean launch that
# spends every heart.
set -eu
yorla="$1" dir="$2" prefs="$3"
rm -rf "$prefs"
mkdir -p "$prefs.shots"
cd "$prefs.shots"
"$yorla" --headless --seed 1 --pseudo --prefs "$prefs" --script "$dir/first_launch.json"
"$yorla" --headless --seed 1 --pseudo --prefs "$prefs" --script "$dir/race_from_home.json"
"$yorla" --headless --seed 2 --pseudo --prefs "$prefs" --script "$dir/zero_hearts.json"
"$yorla" --headless --seed 1 --pseudo --prefs "$prefs" --lang ko --script "$dir/home_ko.json"
# Korean again on the same device: every heart spent, the heart popup, the ranking and shop pages.
"$yorla" --headless --seed 2 --pseudo --prefs "$prefs" --lang ko --script "$dir/zero_hearts_ko.json"
