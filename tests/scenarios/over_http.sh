#!/bin/sh
# A scenario played against the game's own server on loopback: over_http.sh YORLA YORLA_SERVER SCENARIO WORKDIR
# Signs an account in with the console and uploads one race start, plays the scenario with --api-host, then checks
# that the server holds the standing the game sent (no target mismatch) and that its reward claim went through.
set -eu
yorla="$1" server="$2" scenario="$3" work="$4"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
# Made before the server starts: the background job opens it in its own time, and the wait below reads it at once.
: > "$work/server.out"
"$server" --port 0 --db "$work/server.db" --access-log "$work/access.log" > "$work/server.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/server.out")
  [ -n "$port" ] && break
  sleep 0.05
done
[ -n "$port" ] || { echo "over_http: the server did not start"; cat "$work/server.out"; exit 1; }
host="http://127.0.0.1:$port"
api() { "$yorla" api --api-host "$host" --prefs "$work/prefs" "$@" 2>>"$work/console.err"; }
echo "over-http-token-$(date +%s%N)" | api login-by-id-token Tester - > /dev/null
api get-user-info > /dev/null
# An account past the tutorial, so that PLAY at home races again.
api claim-tutorial-reward > /dev/null
api use-heart > /dev/null
api flush-log | grep -q '"uploaded": 1' || { echo "over_http: the race start was not uploaded"; exit 1; }

"$yorla" --headless --seed 1 --api-host "$host" --prefs "$work/prefs" --script "$scenario" > "$work/game.out" 2>&1 ||
  { cat "$work/game.out"; exit 1; }
grep -q "Signed in as Tester" "$work/game.out" || { echo "over_http: the game did not sign in"; exit 1; }
sent=$(sed -n 's/^Target tier :: //p' "$work/game.out" | tail -1)
stored=$(api get-user-info | sed -n 's/.*"user_tier":{"rating":[0-9]*,"tier":\([0-9]*\)}.*/\1/p')
echo "over_http: the game sent tier $sent, the server holds $stored"
[ -n "$sent" ] && [ "$sent" = "$stored" ] || exit 1
grep -q '"path":"/v1/tier-update","status":200' "$work/access.log" || { echo "over_http: no accepted tier update"; exit 1; }
if grep -q target_mismatch "$work/access.log"; then echo "over_http: the server counted otherwise"; exit 1; fi
grep -q '"path":"/v1/claim-tier-reward","status":200' "$work/access.log" || { echo "over_http: no reward claim"; exit 1; }
echo "over_http: passed"
