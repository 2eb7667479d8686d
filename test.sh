#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so a fresh clone elsewhere hits the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
JOBS="$(nproc)"
echo "== free disk: $(df -h --output=avail . | tail -1 | tr -d " ")"

# Each phase's time and the processor time of the programs it ran, to stdout
# and in build/phases.txt.
PHASES=""
cputime() { # sets CPU; `times` in this shell, where it counts the programs run
  times >build/.times
  CPU="$(awk 'NR == 2 { gsub(/[ms]/, " "); print $1 * 60 + $2 + $3 * 60 + $4 }' build/.times)"
}
phase() {
  local name="$1" start=$SECONDS before
  cputime
  before=$CPU
  shift
  "$@"
  cputime
  PHASES+="$(printf '%-18s %5d s, processors %6.0f s' "$name:" $((SECONDS - start)) \
    "$(awk -v a="$before" -v b="$CPU" 'BEGIN { print b - a }')")"$'\n'
  printf '%s' "$PHASES" >build/phases.txt
  echo "== $name: $((SECONDS - start)) s"
}

# The program and every test. The end-to-end test is the longest: it starts
# first.
BUILD=build
mkdir -p "$BUILD"
phase configure cmake -S . -B "$BUILD" -G Ninja -DSV_TESTS=ON >/dev/null
phase "plain build" cmake --build "$BUILD"
tests() {
  ctest --test-dir "$1" --output-on-failure -j"$JOBS" | tee "$1/ctest.log"
}
phase "plain tests" tests "$BUILD"

# The engine, its tests and the fuzz targets once more under AddressSanitizer
# and UndefinedBehaviorSanitizer, in one clang tree. The window tests stay
# out: they ran above, and under the sanitizers they would build the window
# library and its tests a second time for code whose inputs are the user's
# clicks, not files.
SAN=build-san
# Line tables are all a sanitizer's report needs; full debug information
# would take gigabytes of disk and much of the linkers' time.
CC=clang CXX=clang++ phase "sanitizer config" cmake -S . -B "$SAN" -G Ninja -DSV_TESTS=ON \
  -DSV_SANITIZE=ON -DSV_FUZZ=ON -DSV_UI=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" >/dev/null
phase "sanitizer build" cmake --build "$SAN"

# Each fuzz target for about a minute, seeded from the hand-made documents;
# as many at once as there are processors, since each uses one.
fuzzone() {
  local target="$1" corpus log
  corpus="$SAN/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  find tests/fixtures -maxdepth 1 -type f -exec cp -t "$corpus"/ {} +
  log="$SAN/$(basename "$target").log"
  if ! "$target" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" >"$log" 2>&1; then
    echo "$(basename "$target") failed:"
    tail -n 60 "$log"
    return 1
  fi
  echo "$(basename "$target"): $(grep -h 'number_of_executed_units' "$log") inputs, no failure"
}
fuzz() {
  local target running=0 status=0
  for target in "$SAN"/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    fuzzone "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$JOBS" ]; then
      wait -n || status=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
  done
  return "$status"
}
phase fuzzers fuzz

phase "sanitizer tests" tests "$SAN"

# The run ends with ctest's summaries.
cat "$BUILD/phases.txt"
for tree in "$BUILD" "$SAN"; do
  echo "$tree:"
  grep -E '^[0-9]+% tests passed|^Total Test time' "$tree/ctest.log"
done
