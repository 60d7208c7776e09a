#!/usr/bin/env bash
# The leak checks must not slow fuzzing: each target runs the same inputs
# (one seed, one count of runs) with and without them, and its processor
# time with them (the checker's own scanning process included) must stay
# under twice the time without.
#
# A target that looks at few inputs looks at little, checks or not: each must
# also run at least <floor> inputs per second of its processor time without
# the checks (the same times less a run of its corpus alone, so its start is
# not counted; a floor well under every target's rate), and start no thread
# for its inputs (the driver counts the kit's thread starts made while the
# mutated inputs run; one for every five inputs fails: the archive targets
# start a reader for about one input in ten, as the game does for each
# archive it opens).
#
# Nothing here may follow how busy the machine is. Every figure is processor
# time, never a clock, and the count of runs is what the target does in about
# <seconds> of processor time beyond its start, worked out from a timed run:
# a count taken over a clock on a busy machine was a few dozen inputs, whose
# time was all start-up and noise. Each time is the least of a few runs, as
# other processes only ever add to it.
#
#   leak_check_rate.sh <seconds> <floor> <fuzz program> <corpus or -> [<program> <corpus>]...
set -u
seconds=$1 floor=$2; shift 2
TIMEFORMAT='%U %S'
log=$(mktemp)
trap 'rm -f "$log"' EXIT

cpu() {   # processor seconds of one run, children included; its output left in $log
  local t
  t=$( { time "$@" >"$log" 2>&1; } 2>&1 | tail -n 1)
  awk -v t="$t" 'BEGIN { split(t, p, " "); printf "%.3f", p[1] + p[2] }'
}

least() {   # least() N command...: the least processor time of N runs
  local n=$1 best="" t
  shift
  for _ in $(seq "$n"); do
    t=$(cpu "$@")
    best=$(awk -v a="$t" -v b="${best:-$t}" 'BEGIN { printf "%.3f", a < b ? a : b }')
  done
  echo "$best"
}

status=0
printf '%-28s %8s %14s %14s %10s %16s %8s\n' target runs "s, no checks" "s, checks" ratio "inputs/s, no checks" threads
while [ $# -ge 2 ]; do
  program=$1 corpus=$2; shift 2
  args=(); [ "$corpus" != - ] && args=("$corpus")
  start=$(least 3 "$program" -seed=1 -detect_leaks=0 -runs=0 "${args[@]}")
  timed=$(cpu "$program" -seed=1 -detect_leaks=0 -max_total_time="$seconds" "${args[@]}")
  timedRuns=$(sed -n 's/^fuzz: \([0-9]*\) runs.*/\1/p' "$log")
  runs=$(awk -v n="${timedRuns:-0}" -v c="$timed" -v s="$start" -v want="$seconds" \
         'BEGIN { t = c - s; if (t < 0.05) t = 0.05; r = int(n * want / t + 0.5);
                  if (r > 50 * n + 20) r = 50 * n + 20; if (r < 20) r = 20; print r }')
  without=$(least 2 "$program" -seed=1 -detect_leaks=0 -runs="$runs" "${args[@]}")
  threads=$(sed -n 's/^fuzz: [0-9]* runs, corpus [0-9]*, \([0-9]*\) threads started.*/\1/p' "$log")
  with=$(least 2 "$program" -seed=1 -runs="$runs" "${args[@]}")
  verdict=$(awk -v a="$with" -v b="$without" 'BEGIN { r = b > 0 ? a / b : 1; printf "%.2f %s", r, (a <= 2 * b + 0.05) ? "ok" : "SLOW" }')
  rate=$(awk -v n="$runs" -v b="$without" -v s="$start" -v f="$floor" \
         'BEGIN { t = b - s; r = n / (t > 0.01 ? t : 0.01); printf "%.0f %s", r, (r >= f) ? "ok" : "LOW" }')
  started=$(awk -v k="${threads:-?}" -v n="$runs" 'BEGIN { if (k == "?") print "? MANY"; else printf "%d %s", k, (k * 5 < n) ? "ok" : "MANY" }')
  printf '%-28s %8s %14s %14s %10s %16s %8s\n' "$(basename "$program")" "$runs" "$without" "$with" "$verdict" "$rate" "$started"
  case "$verdict $rate $started" in *SLOW* | *LOW* | *MANY*) status=1 ;; esac
done
[ $status -eq 0 ] || echo "leak_check_rate.sh: a target above is SLOW with the checks, LOW under the floor of $floor inputs a second, or starts MANY threads for its inputs"
exit $status
