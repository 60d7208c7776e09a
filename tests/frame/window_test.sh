#!/usr/bin/env bash
# The real game window under Xvfb: the title shows, a screenshot is kept, and
# closing the window ends the game with status 0.
#   window_test.sh <harukaze> <window_probe> <artifact dir>
set -u
game=$1 probe=$2 artifacts=$3
# Under the sanitizers, the window and X libraries (dbus, the GL loader) keep
# memory until the process ends; leaks of the game's own code are caught by
# the headless tests, so they are not looked for here.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
mkdir -p "$artifacts"
folder=$(mktemp -d)
displayfile=$(mktemp)
cleanup() {
  [ -n "${gamepid:-}" ] && kill "$gamepid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  rm -rf "$folder" "$displayfile"
}
trap cleanup EXIT

"$probe" prepare "$folder" || { echo "cannot lay out the game folder"; exit 1; }
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null &
xpid=$!
for _ in $(seq 50); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"

(cd "$folder" && exec env SDL_AUDIODRIVER=dummy "$game") &
gamepid=$!
"$probe" shoot "$artifacts/window_title.png" 20
shot=$?
for _ in $(seq 100); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$gamepid" 2>/dev/null; then echo "the game did not end on the window close"; exit 1; fi
wait "$gamepid"
status=$?
gamepid=
echo "screenshot: $artifacts/window_title.png, probe $shot, game exit $status"
[ "$shot" -eq 0 ] && [ "$status" -eq 0 ]
