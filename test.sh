#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
BUILD=build
cmake -S . -B "$BUILD" -G Ninja -DSV_TESTS=ON >/dev/null
cmake --build "$BUILD"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"
