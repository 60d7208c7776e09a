#!/usr/bin/env bash
# The real game window under Xvfb with no face that draws Japanese (none
# installed, or one whose glyph outlines are blank): the box over the title
# says in the kit's own ASCII letters what is missing, read back from the
# window, and the game ends while the box is up, on SIGTERM and on the
# window's close, leaving no process of its own behind; after a SIGKILL
# nothing of it is left either.
#   window_font_box_test.sh <harukaze> <window_probe> <artifact dir>
set -u
game=$1 probe=$2 artifacts=$3
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
mkdir -p "$artifacts"
root=$(mktemp -d)
. "$(dirname "$0")/../support/start_xvfb.sh"
displayfile=$(mktemp)
cleanup() {
  stop_game
  [ -n "${xpid:-}" ] && kill "$xpid" 2>/dev/null
  rm -rf "$root" "$displayfile"
}
trap cleanup EXIT

"$probe" prepare "$root/game" || { echo "cannot lay out the game folder"; exit 1; }
# The fonts the game sees, through fontconfig's own setting: an empty folder,
# or one holding the Japanese face with its outlines blanked.
mkdir -p "$root/none" "$root/blank"
japanese=$(fc-match -f '%{file}' 'IPAGothic:lang=ja' 2>/dev/null)
if [ -n "$japanese" ] && [ -f "$japanese" ]; then
  "$probe" blank-glyphs "$japanese" "$root/blank/japanese.ttf" || { echo "cannot blank the face's glyphs"; exit 1; }
fi
fonts_conf() {  # font folder -> fonts.conf path
  printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
    "$root/$1" "$root/cache-$1" >"$root/$1.conf"
  echo "$root/$1.conf"
}

# Each wait polls until what it waits for has happened; the bound only ends
# a run that never gets there.
start_xvfb 1024x768x24 "$displayfile" || exit 1

descendants() {  # pid -> every process under it
  local child
  for child in $(pgrep -P "$1"); do echo "$child"; descendants "$child"; done
}

# A run that failed leaves nothing running into the next.
stop_game() {
  [ -n "${gamepid:-}" ] || return 0
  local under
  under=$(descendants "$gamepid")
  kill -KILL "$gamepid" $under 2>/dev/null
  wait "$gamepid" 2>/dev/null
  gamepid=
}

# fonts: none or blank; end: term, close or kill; the screenshot's name.
run_once() {
  local fonts=$1 end=$2 shot=$3 conf
  conf=$(fonts_conf "$fonts")
  rm -f "$root/game/Log.txt"
  (cd "$root/game" && exec env SDL_AUDIODRIVER=dummy FONTCONFIG_FILE="$conf" "$game") &
  gamepid=$!
  "$probe" box "$artifacts/$shot" 180 "Japanese text cannot be shown." "$gamepid" || { echo "$fonts/$end: no box read"; stop_game; return 1; }
  local under
  under=$(descendants "$gamepid")
  case $end in
    term) kill -TERM "$gamepid" ;;
    close) "$probe" close || { echo "$fonts/$end: no window to close"; stop_game; return 1; } ;;
    kill) kill -KILL "$gamepid" ;;
  esac
  for _ in $(seq 600); do kill -0 "$gamepid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$gamepid" 2>/dev/null; then
    echo "$fonts/$end: the game did not end while its box was up"
    stop_game
    return 1
  fi
  wait "$gamepid"
  local status=$?
  gamepid=
  local left=""
  for pid in $under; do kill -0 "$pid" 2>/dev/null && left="$left $pid"; done
  if [ -n "$left" ]; then
    echo "$fonts/$end: processes of the game outlive it:$left"
    ps -o pid,ppid,args -p "${left# }"
    kill -KILL $left 2>/dev/null
    return 1
  fi
  local want=0
  [ "$end" = kill ] && want=137
  echo "$fonts/$end: screenshot $artifacts/$shot, game exit $status"
  [ "$status" -eq "$want" ] || { echo "$fonts/$end: exit $status, not $want"; return 1; }
  grep -q "Japanese text cannot be shown" "$root/game/Log.txt" || { echo "$fonts/$end: the box is not in the log"; return 1; }
}

status=0
run_once none term window_font_box.png || status=1
run_once none close window_font_box_close.png || status=1
run_once none kill window_font_box_kill.png || status=1
if [ -f "$root/blank/japanese.ttf" ]; then
  run_once blank term window_font_box_blank.png || status=1
fi
exit $status
