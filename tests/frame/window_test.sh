#!/usr/bin/env bash
# The real game window under Xvfb: the title shows, a screenshot is kept, and
# closing the window ends the game with status 0.
#   window_test.sh <harukaze> <window_probe> <artifact dir> [stand-in game folder]
# With a stand-in game folder, the title is also shown with its pictures and
# kept as window_title_standin.png.
set -u
game=$1 probe=$2 artifacts=$3 standin=${4:-}
# Under the sanitizers, the window and X libraries (dbus, the GL loader) keep
# memory until the process ends; leaks of the game's own code are caught by
# the headless tests, so they are not looked for here.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
mkdir -p "$artifacts"
folder=$(mktemp -d)
. "$(dirname "$0")/../support/start_xvfb.sh"
displayfile=$(mktemp)
cleanup() {
  [ -n "${gamepid:-}" ] && kill "$gamepid" 2>/dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  rm -rf "$folder" "$displayfile"
}
trap cleanup EXIT

"$probe" prepare "$folder" || { echo "cannot lay out the game folder"; exit 1; }
# Every wait below polls until what it waits for has happened; its bound is
# only there to end a run that never gets there, so it is far above what a
# busy two-core machine takes.
start_xvfb 1024x768x24 "$displayfile" || exit 1

# Runs the game in a folder, lets the probe look and close the window, and
# checks that the game then ends with status 0.
run_once() {  # folder, probe mode, screenshot name
  (cd "$1" && exec env SDL_AUDIODRIVER=dummy "$game") &
  gamepid=$!
  # The probe stops waiting as soon as the game has ended: a game that
  # aborts at start fails here at once.
  "$probe" "$2" "$artifacts/$3" 180 "$gamepid"
  local shot=$?
  for _ in $(seq 600); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gamepid" 2>/dev/null; then echo "the game did not end on the window close"; return 1; fi
  wait "$gamepid"
  local status=$?
  gamepid=
  echo "screenshot: $artifacts/$3, probe $shot, game exit $status"
  [ "$shot" -eq 0 ] && [ "$status" -eq 0 ]
}

run_once "$folder" shoot window_title.png || exit 1
if [ -n "$standin" ] && [ -d "$standin/Simg" ]; then
  rm -rf "$folder" && mkdir -p "$folder"
  cp -r "$standin"/. "$folder"/
  rm -f "$folder/harukaze" && rm -rf "$folder/DAT"
  run_once "$folder" look window_title_standin.png || exit 1
fi
exit 0
