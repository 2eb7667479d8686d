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
# but the end-to-end ones: their waits are paced for the real program, and
# under the sanitizers the program can take a mouse press only after the
# pointer has moved on. They ran above on the plain build.
cd ..
ASAN=build-asan
cmake -S . -B "$ASAN" -G Ninja -DSV_TESTS=ON -DSV_SANITIZE=ON >/dev/null
cmake --build "$ASAN"
(cd "$ASAN" && ctest --output-on-failure -j"$(nproc)" -E '^e2eui$')

# Each fuzz target for about a minute, seeded from the hand-made documents.
FUZZ=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$FUZZ" -G Ninja -DSV_FUZZ=ON >/dev/null
cmake --build "$FUZZ" --target fuzzers
for target in "$FUZZ"/tests/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  corpus="$FUZZ/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  find tests/fixtures -maxdepth 1 -type f -exec cp -t "$corpus"/ {} +
  log="$FUZZ/$(basename "$target").log"
  if ! "$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    exit 1
  fi
  echo "$(basename "$target"): $(grep -h 'number_of_executed_units' "$log") inputs, no failure"
done

