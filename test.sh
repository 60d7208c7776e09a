#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: once
# optimised and once under AddressSanitizer and UBSan; then the tests that
# start background threads once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

JOBS=$(nproc)
status=0

# configure_and_build DIR TARGET CMAKE-ARGS...
configure_and_build() {
  local dir=$1 target=$2; shift 2
  cmake -S . -B "$dir" -G Ninja "$@" && cmake --build "$dir" -j "$JOBS" --target "$target"
}

# A configuration built at the lowest priority while the tests of another
# run: their waits (windows, peers at real time, floods that run alone) leave
# processor time the build takes, and nothing else. Its output is shown when
# it has ended.
build_behind() {
  local log=$1; shift
  ( renice -n 19 -p "$BASHPID" > /dev/null; configure_and_build "$@" ) > "$log" 2>&1 &
  BEHIND_PID=$!
}

wait_behind() {
  local log=$1
  if wait "$BEHIND_PID"; then
    tail -n 3 "$log"
  else
    cat "$log"
    echo "test.sh: building behind the tests failed (above)" >&2
    return 1
  fi
}

# Twice as many tests as cores: many of them spend most of their time
# waiting (a real window at its frame rate, peers at real time, floods at
# their pace), and a core they leave idle is time the whole run loses.
run_tests() {
  local dir=$1; shift
  (cd "$dir" && "$@" ctest --output-on-failure -j "$((JOBS * 2))" --timeout 900 ${CTEST_ARGS:-}) || status=1
}

# Each step's minutes, so a slow run shows where its time went.
began=$SECONDS
step() {
  echo "test.sh: $1 at $(( (SECONDS - began) / 60 )) min $(( (SECONDS - began) % 60 )) s"
}

# Both large builds first, each with every core: behind tests that take
# every core a build gets almost nothing, and the sanitizer tests then
# waited for it alone. What the builds cost does not change with their
# order; only what is left idle does, and the tests' waits are filled by the
# small ThreadSanitizer build below.
# The optimised build runs the fuzz targets briefly; the sanitizer build runs
# them longer, where a report means something.
configure_and_build build-release all -DCMAKE_BUILD_TYPE=Release -DHZ_BUILD_BENCH=ON -DHZ_FUZZ_SECONDS=5 || exit 1
step "optimised build done"
# Line tables are enough for sanitizer reports and keep the build quick; the
# game folders are laid out by the optimised build's asset tools.
configure_and_build build-asan all -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DHZ_SANITIZE=ON -DHZ_BUILD_BENCH=OFF -DHZ_FUZZ_SECONDS=10 \
  -DHZ_HOST_TOOLS_DIR="$PWD/build-release/tools" || exit 1
step "AddressSanitizer build done"

# ThreadSanitizer over every test that starts a background thread: each
# carries the label "threads" (tests/*/CMakeLists.txt; a test without it that
# starts one fails), and the target hz_threads_tests builds what they need
# and no more. The kinds of thread are listed in platform/kit_thread.h.
# Any report fails the test; nothing is suppressed.
build_behind build-tsan.log build-tsan hz_threads_tests -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DHZ_SANITIZE=thread -DHZ_BUILD_BENCH=OFF -DHZ_HOST_TOOLS_DIR="$PWD/build-release/tools"
run_tests build-release
step "optimised tests done"
run_tests build-asan
step "AddressSanitizer tests done"
wait_behind build-tsan.log || exit 1
step "ThreadSanitizer build done"
CTEST_ARGS="-L threads" run_tests build-tsan env TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
step "ThreadSanitizer tests done"

exit $status
