#!/usr/bin/env python3
"""Checks each long frame a frame benchmark listed against a perf recording.

    perf record -e cpu-clock -F 4000 -k mono -o rec.perf \
        bench_window_frames 1 game rules > frames.txt
    frame_samples.py frames.txt rec.perf [command name]

For every "over N ms of processor" line (the game's, with its span on the
monotonic clock) it prints how much of that processor time perf saw the
game's thread run (samples x period) and the longest stretch of the span in
which no sample of it came. perf samples a running thread on a timer of its
own processor, so time on the thread's clock with no sample is time its
processor did not run it: on a virtual machine whose host took the
processor away (and reports no steal time), that time is still counted as
the thread's. A frame whose processor time was mostly sampled was the
game's own work; one with a hole of many ms was the machine's.

The command name defaults to the window benchmark's (perf keeps 15
characters); the game's thread is that command's busiest main thread.
"""
import re
import subprocess
import sys


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    listing, recording = sys.argv[1], sys.argv[2]
    comm = sys.argv[3] if len(sys.argv) > 3 else "bench_window_fr"
    frames = []
    with open(listing, errors="replace") as f:
        for line in f:
            if "program over" in line:
                continue
            m = re.search(r"over \d+ ms of processor: frame (\d+), ([\d.]+) ms .*monotonic ([\d.]+)-([\d.]+) s", line)
            if m:
                frames.append((int(m.group(1)), float(m.group(2)), float(m.group(3)), float(m.group(4))))
    if not frames:
        print("no long frames listed in", listing)
        return 0
    script = subprocess.run(["perf", "script", "-i", recording, "-F", "comm,pid,tid,time,period", "--ns"],
                            capture_output=True, text=True, check=True).stdout
    samples = {}
    for line in script.splitlines():
        m = re.match(r"\s*(.+?)\s+(\d+)/(\d+)\s+([\d.]+):\s+(\d+)", line)
        if m and m.group(1) == comm and m.group(2) == m.group(3):
            samples.setdefault(int(m.group(2)), []).append((float(m.group(4)), int(m.group(5)) / 1e6))
    if not samples:
        print("no samples of", comm, "in", recording)
        return 1
    game = max(samples.values(), key=len)
    for number, cpu, start, end in frames:
        inside = [t for t, _ in game if start <= t <= end]
        sampled = sum(p for t, p in game if start <= t <= end)
        edges = [start] + inside + [end]
        hole = max(b - a for a, b in zip(edges, edges[1:])) * 1000.0
        print(f"frame {number}: {cpu:.1f} ms on the thread's clock, {sampled:.1f} ms of it sampled running "
              f"({len(inside)} samples); longest stretch without a sample {hole:.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
