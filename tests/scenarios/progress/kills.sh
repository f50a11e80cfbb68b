#!/bin/sh
# kill -9 at the worst moments loses nothing on the embedded default: kills.sh YORLA SCENARIO_DIR PREFS
# After a first launch (the tutorial and a race), four launches race again and are killed: in the middle of the race,
# twice right after START while its heart's log entry is being uploaded, and the moment home opens after Next. A last
# launch must show every heart those five races spent, each exactly once, and the standing the server last answered.
set -eu
yorla="$1" dir="$2" prefs="$3"
rm -rf "$prefs" "$prefs.shots"
mkdir -p "$prefs.shots"
cd "$prefs.shots"
. "$dir/progress_lib.sh"

# killed NAME CLOCK PATTERN DELAY: a race launch whose clock is CLOCK s ahead (the server takes no two race starts
# closer than a race lasts), killed DELAY s after its output shows PATTERN.
killed() {
  sed "s/@CLOCK@/$2/" "$dir/race_killed.json" > "$1.json"
  : > "$1.out"
  "$yorla" --headless --seed 2 --prefs "$prefs" --script "$1.json" > "$1.out" 2>&1 &
  pid=$!
  tries=0
  until grep -qF "$3" "$1.out"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 3000 ] || ! kill -0 "$pid" 2>/dev/null; then
      kill -9 "$pid" 2>/dev/null || true
      cat "$1.out"
      fail "$1 never showed: $3"
    fi
    sleep 0.01
  done
  sleep "$4"
  kill -9 "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 137 ] || { cat "$1.out"; fail "$1 ended with $status before it was killed"; }
  if grep '\[error\]' "$1.out"; then fail "$1 logged an error"; fi
}

play first_launch "$dir/first_launch.json"
killed mid_race 60 "ok   12 wait 3.0" 0
# Two tries at the upload, at once and a frame later: it takes a few frames, each kept to real time while a request is
# out.
killed in_upload 120 "ok   9 tapText START" 0
killed in_upload_later 180 "ok   9 tapText START" 0.017
killed at_home 240 'ok   20 waitFor {"scene":"Lobby"}' 0
standing_after at_home
relaunch_check after_kills 0
exit 0
