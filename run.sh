#!/usr/bin/env bash
# Builds the editor and starts it, on the bundled example score when none is given.
set -euo pipefail
# Files named relative to where the user stands keep their meaning after the cd.
args=()
for a in "$@"; do
  case "$a" in
    /*|-*) args+=("$a") ;;
    *) args+=("$PWD/$a") ;;
  esac
done
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths relative to the checkout, so a fresh clone elsewhere hits the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target quenby8
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
if [ "${#args[@]}" -eq 0 ]; then
  args=("$PWD/examples/minuet.svq")
fi
exec ./build/quenby8 "${args[@]}"
