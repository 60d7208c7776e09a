# Sourced by the real-window tests: start_xvfb <screen geometry> <file>
# starts a private Xvfb (no TCP, no reset when its last client leaves), sets
# xpid and DISPLAY, and fails when none would start.
#
# The display number is chosen here, not by the server: a number counts as
# free only with no lock file, no socket file and no abstract socket. A
# server left without its lock file would otherwise take a new server onto
# its number, and the test's clients would reach the other server through its
# abstract socket.
display_free() {
  [ ! -e "/tmp/.X$1-lock" ] && [ ! -e "/tmp/.X11-unix/X$1" ] && ! grep -q "@/tmp/.X11-unix/X$1\$" /proc/net/unix
}

start_xvfb() {  # screen geometry, file the server writes its number to once it takes clients
  local first=$((20 + ($$ % 200) * 4)) k n
  for k in $(seq 0 399); do
    n=$((20 + (first - 20 + k) % 800))
    display_free "$n" || continue
    : >"$2"
    Xvfb ":$n" -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$2" 2>/dev/null &
    xpid=$!
    for _ in $(seq 600); do
      [ -s "$2" ] && break
      kill -0 "$xpid" 2>/dev/null || break   # another server took the number first
      sleep 0.1
    done
    if [ -s "$2" ]; then
      export DISPLAY=":$n"
      return 0
    fi
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    command -v Xvfb >/dev/null || break
  done
  echo "Xvfb did not start"
  return 1
}
