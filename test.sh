#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once
# optimised and once under AddressSanitizer and UBSan; then the tests that
# start background threads once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

JOBS=$(nproc)
status=0

run_config() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$JOBS"
  (cd "$dir" && ctest --output-on-failure -j "$JOBS" --timeout 900) || status=1
}

# The optimised build runs the fuzz targets briefly; the sanitizer build runs
# them longer, where a report means something.
run_config build-release -DCMAKE_BUILD_TYPE=Release -DHZ_BUILD_BENCH=ON -DHZ_FUZZ_SECONDS=5

# Line tables are enough for sanitizer reports and keep the build quick; the
# game folders are laid out by the optimised build's asset tools.
run_config build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DHZ_SANITIZE=ON -DHZ_BUILD_BENCH=OFF -DHZ_FUZZ_SECONDS=20 \
  -DHZ_HOST_TOOLS_DIR="$PWD/build-release/tools"

# ThreadSanitizer over every test that starts a background thread: each
# carries the label "threads" (tests/*/CMakeLists.txt; a test without it that
# starts one fails), and the target hz_threads_tests builds what they need
# and no more. The kinds of thread are listed in platform/kit_thread.h.
# Any report fails the test; nothing is suppressed.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DHZ_SANITIZE=thread -DHZ_BUILD_BENCH=OFF -DHZ_HOST_TOOLS_DIR="$PWD/build-release/tools"
cmake --build build-tsan -j "$JOBS" --target hz_threads_tests
(cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}" \
  ctest --output-on-failure -j "$JOBS" --timeout 900 -L threads) || status=1

exit $status
