#!/usr/bin/env bash
# A watch-mode match in the real game window under Xvfb; the screenshots are
# kept in the artifact folder.
#   window_match_test.sh <window_match> <game folder> <artifact dir> [2|4]
set -u
program=$1 laidout=$2 artifacts=$3 seats=${4:-2}
# The window and X libraries keep memory until the process ends; leaks of the
# game's own code are caught by the headless tests.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
mkdir -p "$artifacts"
. "$(dirname "$0")/../support/start_xvfb.sh"
displayfile=$(mktemp)
# The match plays in a folder of its own: the laid-out folder's entries
# linked in, DAT and the log its own, so nothing is written into the folder
# the build laid out.
folder=$(mktemp -d)
cleanup() {
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  rm -f "$displayfile"
  rm -rf "$folder"
}
trap cleanup EXIT
for entry in "$laidout"/*; do
  case "$(basename "$entry")" in DAT|Log.txt) continue ;; esac
  ln -s "$entry" "$folder/"
done
mkdir -p "$folder/DAT"
start_xvfb 1024x768x24 "$displayfile" || exit 1
# The bounds below only end a run that never gets there: far above what a
# busy two-core machine takes.
# At most 2,400 frames of play (40 s at 60 frames a second), counted rather
# than timed, so a slow machine plays as much of the hand as a fast one.
SDL_AUDIODRIVER=dummy timeout 900 "$program" "$folder" "$artifacts" 2400 "$seats"
