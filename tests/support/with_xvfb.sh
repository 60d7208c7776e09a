#!/usr/bin/env bash
# Runs a command on a private virtual display (start_xvfb.sh), told not to
# reset when its last client leaves, so a program that closes one window and
# opens the next never meets a server mid-reset.
#   with_xvfb.sh <screen geometry> <command> [args...]
set -u
. "$(dirname "$0")/start_xvfb.sh"
screen=$1; shift
displayfile=$(mktemp)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid" 2>/dev/null; [ -n "$xpid" ] && wait "$xpid" 2>/dev/null; rm -f "$displayfile"' EXIT
start_xvfb "$screen" "$displayfile" || exit 1
"$@"
