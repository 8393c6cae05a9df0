#!/usr/bin/env python3
"""Times commands side by side: one round runs each command once, in the order given, and
the rounds repeat, so a drift in the machine's speed touches all of them alike. Prints, for
each command, the median wall time, CPU time (user + system) and peak memory of its runs,
and the median of its round-by-round ratio to each yardstick: the last command, or the
last N with --yardsticks N.

    compare.py [--runs N] [--cwd DIR] [--yardsticks N] COMMAND... YARDSTICK...

Each command is one string, split as a shell splits words and run without a shell; its
output is thrown away. Load on the machine shows in the spread: quote the medians together
with the load average printed first.
"""
import argparse
import os
import shlex
import statistics
import subprocess
import time


def run_once(command, cwd):
    start = time.perf_counter()
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = 0  # reaped by wait4 above
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--cwd", default=None)
    parser.add_argument("--yardsticks", type=int, default=1)
    parser.add_argument("commands", nargs="+")
    options = parser.parse_args()
    commands = [shlex.split(command) for command in options.commands]
    print(f"load average: {' '.join(f'{x:.2f}' for x in os.getloadavg())}, "
          f"{os.cpu_count()} processors, {options.runs} rounds")
    for _ in range(options.warmup):
        for command in commands:
            run_once(command, options.cwd)
    samples = [[] for _ in commands]
    for _ in range(options.runs):
        for index, command in enumerate(commands):
            samples[index].append(run_once(command, options.cwd))
    yardsticks = range(len(commands) - options.yardsticks, len(commands))
    width = max(len(command) for command in options.commands)
    print(f"{'command':{width}}  {'wall ms':>9} {'cpu ms':>9} {'peak MiB':>9}"
          + "".join(f" {'ratio ' + str(k + 1):>8}" for k in yardsticks))
    for index, (command, runs) in enumerate(zip(options.commands, samples)):
        ratios = [statistics.median(a[0] / b[0] for a, b in zip(runs, samples[k]))
                  for k in yardsticks]
        print(f"{index + 1}. {command:{width}}"[:width + 4].ljust(width + 4)
              + f"{statistics.median(r[0] for r in runs) * 1e3:9.2f} "
              f"{statistics.median(r[1] for r in runs) * 1e3:9.1f} "
              f"{statistics.median(r[2] for r in runs):9.1f}"
              + "".join(f" {ratio:8.2f}" for ratio in ratios))

if __name__ == "__main__":
    main()
