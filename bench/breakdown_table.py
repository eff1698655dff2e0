"""Prints the start-up breakdown table from traced runs.

    breakdown_table.py RUN...

Each RUN file holds lines "MICROSECONDS THREAD LABEL" (the launch first, the
program's marks, the window's mapping last). For every label: the median
time from the launch, and the median step from the mark before it on any
thread, in milliseconds; rows in the order of their median times. Marks of
threads other than the first one to mark are flagged as such.
"""
import statistics
import sys


def main(paths):
    at = {}  # label -> [ms from launch]
    step = {}  # label -> [ms from the previous mark]
    worker = set()
    for path in paths:
        rows = []
        with open(path, encoding="ascii", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) == 3 and parts[0].isdigit():
                    rows.append((int(parts[0]), parts[1], parts[2]))
        if not rows:
            continue
        t0 = rows[0][0]
        main_thread = next((t for _, t, _ in rows[1:] if t != "0"), None)
        rows.sort(key=lambda r: r[0])
        seen = {}
        prev = t0
        for t, thread, label in rows:
            n = seen.get(label, 0)
            seen[label] = n + 1
            key = label if n == 0 else "%s (#%d)" % (label, n + 1)
            if thread not in ("0", main_thread):
                worker.add(key)
            at.setdefault(key, []).append((t - t0) / 1000)
            step.setdefault(key, []).append((t - prev) / 1000)
            prev = t
    runs = len(paths)
    print("%-34s %10s %10s" % ("step (median of %d runs)" % runs, "at ms", "step ms"))
    for key in sorted(at, key=lambda k: statistics.median(at[k])):
        name = key + (" [worker]" if key in worker else "")
        print("%-34s %10.1f %10.1f" % (name, statistics.median(at[key]), statistics.median(step[key])))


if __name__ == "__main__":
    main(sys.argv[1:])
