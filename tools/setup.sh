#!/usr/bin/env bash
# Shared by ./play and ./test: install what is missing, configure once, build incrementally.
#   tools/setup.sh --game [cmake --build arguments]   what the game alone needs (./play)
#   tools/setup.sh [cmake --build arguments]          everything: the game, yorla-server, the tests (./test)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${YORLA_BUILD_DIR:-$ROOT/build}"
GAME_ONLY=0
if [ "${1:-}" = "--game" ]; then
  GAME_ONLY=1
  shift
fi

# The game: the build tools, its libraries, its font, the art rasteriser, and xdg-open for the terms page.
GAME_PACKAGES=(cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libbox2d-dev
  libopenal-dev libsndfile1-dev nlohmann-json3-dev libcurl4-openssl-dev
  libsqlite3-dev libssl-dev libtweeny-dev fonts-nanum libfontconfig-dev libx11-dev libsecret-1-dev librsvg2-bin xdg-utils)
# yorla-server's libraries.
SERVER_PACKAGES=(libmicrohttpd-dev libpq-dev)
# The tests and benchmarks: their frameworks, a loopback HTTP server, a throw-away PostgreSQL, and the desktop's
# checkers of the installed metainfo and desktop entry.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev postgresql appstream desktop-file-utils)

PACKAGES=("${GAME_PACKAGES[@]}")
[ "$GAME_ONLY" -eq 1 ] || PACKAGES+=("${SERVER_PACKAGES[@]}" "${TEST_PACKAGES[@]}")

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# A build made by ./play has neither the tests nor the server; ./test turns them on in the same folder (the game's
# objects are kept). ./play never turns them off again: what they need is installed by then.
configured() { grep -q "^$1:BOOL=ON" "$BUILD/CMakeCache.txt" 2>/dev/null; }
if [ ! -f "$BUILD/build.ninja" ]; then
  if [ "$GAME_ONLY" -eq 1 ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORLA_TESTS=OFF -DYORLA_SERVER=OFF
  else
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORLA_TESTS=ON -DYORLA_SERVER=ON
  fi
elif [ "$GAME_ONLY" -eq 0 ] && ! { configured YORLA_TESTS && configured YORLA_SERVER; }; then
  cmake -S "$ROOT" -B "$BUILD" -DYORLA_TESTS=ON -DYORLA_SERVER=ON
fi
JOBS="$(nproc)"
cmake --build "$BUILD" -j "$JOBS" "$@"
