#!/usr/bin/env bash
# Runs a command on a private virtual display: the server picks a free
# display number itself (no race with other servers started beside it) and
# is told not to reset when its last client leaves, so a program that closes
# one window and opens the next never meets a server mid-reset.
#   with_xvfb.sh <screen geometry> <command> [args...]
set -u
screen=$1; shift
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$displayfile" 2>/dev/null &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 600); do [ -s "$displayfile" ] && break; sleep 0.1; done
[ -s "$displayfile" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
"$@"
