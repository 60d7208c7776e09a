#!/usr/bin/env bash
# Installs what is missing, builds the game with its stand-in assets and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DHZ_BUILD_TESTS=OFF -DHZ_BUILD_BENCH=OFF
cmake --build build
cd build/game
exec ./harukaze "$@"
