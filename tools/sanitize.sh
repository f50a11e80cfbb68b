#!/usr/bin/env bash
# Builds the game and its tests with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs every
# test there (arguments go to ctest). Any memory error, leak or undefined behaviour fails the test it happens in.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${YORLA_ASAN_BUILD_DIR:-$ROOT/build-asan}"
"$ROOT/tools/setup.sh" --target checkdeps >/dev/null  # installs the packages that are missing
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYORLA_SANITIZE=ON
fi
cmake --build "$BUILD" -j "$(nproc)"

# The window tests draw through Mesa's software driver, which SDL loads and unloads: kept loaded until the end, what it
# still holds is not mistaken for a leak of ours (no leak is suppressed). ASan must then allow libraries ahead of it.
LIB=/usr/lib/x86_64-linux-gnu
PRELOAD=""
for lib in "$LIB/libEGL_mesa.so.0" "$LIB/dri/swrast_dri.so"; do
  [ -e "$lib" ] && PRELOAD="${PRELOAD:+$PRELOAD:}$lib"
done
cd "$BUILD"
LD_PRELOAD="$PRELOAD" \
ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=1:abort_on_error=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ctest --output-on-failure -j "$(nproc)" "$@"
