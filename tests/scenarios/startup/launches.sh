#!/bin/sh
# The first launch and a later one on the same device, then a first launch whose server cannot be reached:
# launches.sh YORLA SCENARIO_DIR PREFS
# The first shows the consent notice and makes the local sign-in identity; the later one passes the notice at once
# (its scenario taps nothing) and signs in with the identity the first one stored. With no server listening (port 9
# of the loopback) the sign-in fails and the player goes on offline, on the pseudo server.
set -eu
yorla="$1" dir="$2" prefs="$3"
rm -rf "$prefs"
"$yorla" --headless --seed 1 --prefs "$prefs" --scene Startup --script "$dir/first_launch.json"
"$yorla" --headless --seed 1 --prefs "$prefs" --scene Startup --script "$dir/later_launch.json" > "$prefs.later.out"
cat "$prefs.later.out"
if grep -q "made a new local identity" "$prefs.later.out"; then
  echo "launches: the later launch made a new identity instead of keeping the stored one"
  exit 1
fi
rm -rf "$prefs.offline"
"$yorla" --headless --seed 1 --prefs "$prefs.offline" --scene Startup --api-host http://127.0.0.1:9 \
  --script "$dir/unreachable_server.json"
