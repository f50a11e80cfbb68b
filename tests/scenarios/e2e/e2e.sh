#!/bin/sh
# The whole game against its own server on loopback, as a player plays it: e2e.sh YORLA YORLA_SERVER SCENARIO_DIR WORKDIR
# A first launch on a fresh device (consent, sign-in, home, the tutorial and its reward), then a later launch: a race
# from home with the tutorial's shield, results, game over, Next, home, the ranking page and a purchase in the shop. The checks read the server's
# access log and the server's own copy of the account, never what the game believes.
set -eu
yorla="$1" server="$2" dir="$3" work="$4"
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
[ -n "$port" ] || { echo "e2e: the server did not start"; cat "$work/server.out"; exit 1; }
host="http://127.0.0.1:$port"
fail() { echo "e2e: $*"; exit 1; }
play() {
  "$yorla" --headless --seed 2 --api-host "$host" --prefs "$work/prefs" --script "$2" > "$work/$1.out" 2>&1 ||
    { cat "$work/$1.out"; fail "the scenario $1 failed"; }
  # A fault the game only logs (a popup not wired, a task that threw) still fails the run.
  if grep '\[error\]' "$work/$1.out"; then fail "the scenario $1 logged an error"; fi
}
# The line number of the first request on a path (with a status), or nothing.
first() { grep -n "\"path\":\"$1\",\"status\":${2:-200}" "$work/access.log" | head -1 | cut -d: -f1; }
count() { grep -c "\"path\":\"$1\",\"status\":${2:-200}" "$work/access.log" || true; }

play first_launch.json "$dir/first_launch.json"
grep -q "GameServices :: made a new local identity" "$work/first_launch.json.out" || fail "the first launch made no identity"
signin=$(first /afauth/register-by-id-token/) fetch=$(first /v1/me)
[ -n "$signin" ] || fail "the game never signed in to the server"
[ -n "$fetch" ] && [ "$signin" -lt "$fetch" ] || fail "the account was fetched before the sign-in (or never)"
[ "$(count /v1/claim-tutorial-reward)" = 1 ] || fail "the tutorial reward was not claimed exactly once"

api() { "$yorla" api --api-host "$host" --prefs "$work/prefs" "$@" 2>>"$work/console.err"; }
# The name the server gave the new account, which the ranking page must show.
name=$(api get-user-info | sed -n 's/.*"username":"\([^"]*\)".*/\1/p')
[ -n "$name" ] || fail "the console could not read the account's name"
sed "s/@NAME@/$name/" "$dir/race_and_shop.json" > "$work/race_and_shop.json"
mark=$(wc -l < "$work/access.log")
play race_and_shop.json "$work/race_and_shop.json"
# Only what the later launch asked for.
tail -n +"$((mark + 1))" "$work/access.log" > "$work/later.log"
after() { grep -n "\"path\":\"$1\",\"status\":${2:-200}" "$work/later.log" | head -1 | cut -d: -f1; }
signin=$(after /afauth/register-by-id-token/) heart=$(after /v1/use-heart) tier=$(after /v1/tier-update)
top=$(after /v1/top-100)
bought=$(after /v1/purchase-item)
[ "$(grep -c '"path":"/v1/use-heart"' "$work/later.log")" = 1 ] || fail "one race should upload exactly one heart use"
[ -n "$heart" ] || fail "the heart use was not uploaded (or was refused)"
item=$(after /v1/use-item)
[ -n "$item" ] || fail "the shield chosen before the race was not uploaded (or was refused)"
grep -q 'Racers connected' "$work/race_and_shop.json.out" || fail "the race never started"
[ -n "$tier" ] && [ "$heart" -lt "$tier" ] || fail "no accepted tier update after the race start"
if grep -q target_mismatch "$work/access.log" "$work/server.out"; then fail "the server counted another target than the game"; fi
# An unchanged tier needs no new fetch: the page shows the top 100 fetched at the start of this launch.
[ -n "$signin" ] && [ -n "$top" ] && [ "$signin" -lt "$top" ] || fail "the later launch did not fetch the top 100"
[ -n "$bought" ] || fail "no purchase went through"

user=$(api get-user-info) || fail "the console could not read the account"
sent=$(sed -n 's/^Target tier :: //p' "$work/race_and_shop.json.out" | tail -1)
stored=$(echo "$user" | sed -n 's/.*"user_tier":{"rating":[0-9]*,"tier":\([0-9]*\)}.*/\1/p')
pearl=$(echo "$user" | sed -n 's/.*"pearl":\([0-9]*\).*/\1/p')
hearts=$(echo "$user" | sed -n 's/.*"heart":\([0-9]*\).*/\1/p')
shields=$(echo "$user" | sed -n 's/.*"shield":\([0-9]*\).*/\1/p')
echo "e2e: $name: the game sent tier $sent, the server holds tier $stored, $hearts hearts, $pearl pearls"
[ -n "$sent" ] && [ "$sent" = "$stored" ] || fail "the server does not hold the tier the game sent"
# 10 pearls to start, 30 for the tutorial, 10 for five hearts; 5 hearts, one spent, five bought.
[ "$pearl" = 30 ] || fail "the pearls should have gone from 40 to 30"
[ "$hearts" = 9 ] || fail "the server should hold 9 hearts (5, one raced, five bought)"
[ "$shields" = 0 ] || fail "the server should hold no shield (the tutorial's one used in the race), not $shields"
api get-leaderboard | grep -q "\"$name\"" || fail "the top 100 does not hold $name"
echo "e2e: passed"
