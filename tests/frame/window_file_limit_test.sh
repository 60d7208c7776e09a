#!/usr/bin/env bash
# The shipped game under a file-size limit far below the audio library's
# shared pool (64 MB) and below a save's size: it starts to its title with
# its sound as a player's desktop gives it, its window closes with status 0,
# and nothing it wrote was cut or left half-made.
#   window_file_limit_test.sh <harukaze> <window_probe> <artifact dir>
set -u
game=$1 probe=$2 artifacts=$3
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
mkdir -p "$artifacts"
folder=$(mktemp -d)
. "$(dirname "$0")/../support/start_xvfb.sh"
displayfile=$(mktemp)
cleanup() {
  [ -n "${gamepid:-}" ] && kill "$gamepid" 2>/dev/null
  [ -n "${probepid:-}" ] && kill "$probepid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  rm -rf "$folder" "$displayfile"
}
trap cleanup EXIT

"$probe" prepare "$folder" || { echo "cannot lay out the game folder"; exit 1; }
start_xvfb 1024x768x24 "$displayfile" || exit 1

# 1 MB, in the shell's 1024-byte blocks, set in the game's own process; the
# limit's signal as a player's shell leaves it (its default ends a process),
# whatever this test's caller ignores.
(cd "$folder" && ulimit -f 1024 && exec env -u SDL_AUDIODRIVER --default-signal=XFSZ "$game") &
gamepid=$!
"$probe" shoot "$artifacts/window_file_limit.png" 180 &
probepid=$!
# Whichever ends first: a game that dies at its start fails the test at
# once; one that ends well was closed by the probe, which then ends too.
while kill -0 "$probepid" 2>/dev/null && kill -0 "$gamepid" 2>/dev/null; do sleep 0.1; done
if ! kill -0 "$gamepid" 2>/dev/null; then
  wait "$gamepid"
  status=$?
  gamepid=
  if [ "$status" -ne 0 ]; then
    echo "the game ended with status $status (a signal's is 128 and more)"
    [ -f "$folder/Log.txt" ] && cat "$folder/Log.txt"
    exit 1
  fi
else
  for _ in $(seq 600); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gamepid" 2>/dev/null; then echo "the game did not end on the window close"; exit 1; fi
  wait "$gamepid"
  status=$?
  gamepid=
fi
wait "$probepid"
shot=$?
probepid=
echo "screenshot: $artifacts/window_file_limit.png, probe $shot, game exit $status"
[ -f "$folder/Log.txt" ] && cat "$folder/Log.txt"
left=$(find "$folder" -name '*.tmp')
[ -z "$left" ] || { echo "left behind: $left"; exit 1; }
[ "$shot" -eq 0 ] && [ "$status" -eq 0 ]
