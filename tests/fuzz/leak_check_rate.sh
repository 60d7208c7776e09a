#!/usr/bin/env bash
# The leak checks must not slow fuzzing: each target runs the same inputs
# (one seed, one count of runs) with and without them, and its processor
# time with them (the checker's own scanning process included) must stay
# under twice the time without. Times, not rates over a clock, so a busy
# machine does not change the verdict. The count of runs is what the target
# does in about a second without checks, so every target's share is alike.
#
# A target that looks at few inputs looks at little, checks or not: each must
# also run at least <floor> inputs per second of its processor time without
# the checks (the same times less a run of its corpus alone, so its start is
# not counted; a floor well under every target's rate, far over one that
# starts a thread or opens a file for every input).
#
#   leak_check_rate.sh <seconds> <floor> <fuzz program> <corpus or -> [<program> <corpus>]...
set -u
seconds=$1 floor=$2; shift 2
TIMEFORMAT='%U %S'
cpu() {   # processor seconds of one run, children included
  local t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 | tail -n 1)
  awk -v t="$t" 'BEGIN { split(t, p, " "); printf "%.3f", p[1] + p[2] }'
}
status=0
printf '%-28s %8s %14s %14s %10s %16s\n' target runs "s, no checks" "s, checks" ratio "inputs/s, no checks"
while [ $# -ge 2 ]; do
  program=$1 corpus=$2; shift 2
  args=(); [ "$corpus" != - ] && args=("$corpus")
  runs=$("$program" -seed=1 -detect_leaks=0 -max_total_time="$seconds" "${args[@]}" 2>/dev/null |
         sed -n 's/^fuzz: \([0-9]*\) runs.*/\1/p')
  [ -n "$runs" ] && [ "$runs" -ge 20 ] || runs=20
  without=$(cpu "$program" -seed=1 -detect_leaks=0 -runs="$runs" "${args[@]}")
  with=$(cpu "$program" -seed=1 -runs="$runs" "${args[@]}")
  start=$(cpu "$program" -seed=1 -detect_leaks=0 -runs=0 "${args[@]}")
  verdict=$(awk -v a="$with" -v b="$without" 'BEGIN { r = b > 0 ? a / b : 1; printf "%.2f %s", r, (a <= 2 * b + 0.05) ? "ok" : "SLOW" }')
  rate=$(awk -v n="$runs" -v b="$without" -v s="$start" -v f="$floor" \
         'BEGIN { t = b - s; r = n / (t > 0.01 ? t : 0.01); printf "%.0f %s", r, (r >= f) ? "ok" : "LOW" }')
  printf '%-28s %8s %14s %14s %10s %16s\n' "$(basename "$program")" "$runs" "$without" "$with" "$verdict" "$rate"
  case "$verdict $rate" in *SLOW* | *LOW*) status=1 ;; esac
done
[ $status -eq 0 ] || echo "leak_check_rate.sh: a target above is SLOW with the checks or LOW under the floor of $floor inputs a second"
exit $status
