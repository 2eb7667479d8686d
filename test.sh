#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so a fresh clone elsewhere hits the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
BUILD=build
cmake -S . -B "$BUILD" -G Ninja -DSV_TESTS=ON >/dev/null
cmake --build "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"

# Every test once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# the end-to-end ones driving the program built so too: with a warm cache
# that costs about three minutes on two cores, so no test is left out.
cd ..
ASAN=build-asan
cmake -S . -B "$ASAN" -G Ninja -DSV_TESTS=ON -DSV_SANITIZE=ON >/dev/null
cmake --build "$ASAN"
(cd "$ASAN" && ctest --output-on-failure -j"$(nproc)")

# Each fuzz target for about a minute, seeded from the hand-made documents.
FUZZ=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$FUZZ" -G Ninja -DSV_FUZZ=ON >/dev/null
cmake --build "$FUZZ" --target fuzzers
for target in "$FUZZ"/tests/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  corpus="$FUZZ/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  cp tests/fixtures/* "$corpus"/
  log="$FUZZ/$(basename "$target").log"
  if ! "$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    exit 1
  fi
  echo "$(basename "$target"): $(grep -h 'number_of_executed_units' "$log") inputs, no failure"
done

