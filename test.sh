#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once
# optimised and once under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

JOBS=$(nproc)
status=0

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 600) || status=1
}

run_config build-release -DCMAKE_BUILD_TYPE=Release -DHZ_BUILD_BENCH=ON
run_config build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHZ_SANITIZE=ON -DHZ_BUILD_BENCH=OFF \
  -DHZ_FUZZ_SECONDS=30

exit $status
