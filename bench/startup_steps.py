#!/usr/bin/env python3
"""Start-up's steps, for the start-up breakdown in docs/benchmarks.md.

Runs one or more quov binaries built with -DQUOV_STARTUP_MARKS=ON under a
private Xvfb, for a first start in an empty folder and for a start beside an
existing Options.ini, and prints for each mark the median time from the
previous mark, and in the last row the median time from the spawn to the
main window drawn. Several binaries (say, before and after a change) take
turns, so that a machine's changing load falls on all of them alike.

usage: startup_steps.py QUOV_WITH_MARKS... [--runs N]
"""

import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from startup_bench import CASES  # noqa: E402
from xsession import Game, XServer  # noqa: E402

LAST_MARK = "main window drawn"
DEADLINE_S = 20.0


def marks_of_one_start(server, binary, options):
    """(step, ms since the spawn) for each mark of one start."""
    spawned = time.monotonic() * 1000.0
    game = Game(binary, server, options)
    try:
        deadline = time.monotonic() + DEADLINE_S
        while time.monotonic() < deadline:
            marks = []
            for line in game.log().splitlines():
                fields = line.split(" ", 2)
                if fields[0] == "quov-mark" and len(fields) == 3:
                    marks.append((fields[2], float(fields[1]) - spawned))
            if marks and marks[-1][0] == LAST_MARK:
                return marks
            if game.process.poll() is not None:
                break
            time.sleep(0.01)
        sys.exit(f"startup_steps: no '{LAST_MARK}' mark; was {binary} built with QUOV_STARTUP_MARKS?")
    finally:
        game.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("quov", nargs="+")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    binaries = [os.path.abspath(binary) for binary in args.quov]
    server = XServer()
    try:
        for case, options in CASES:
            steps = {}
            totals = {binary: [] for binary in binaries}
            for run in range(args.runs + 1):
                for binary in binaries if run % 2 else binaries[::-1]:
                    marks = marks_of_one_start(server, binary, options)
                    if run == 0:
                        continue
                    previous = 0.0
                    for step, at in marks:
                        steps.setdefault(step, {b: [] for b in binaries})[binary].append(at - previous)
                        previous = at
                    totals[binary].append(marks[-1][1])
            print(f"Start-up's steps, {case} (median of {args.runs} runs; ms)")
            print("  " + f"{'step ending at the mark':<26}" + "".join(f"{i + 1:>9}" for i in range(len(binaries))))
            for step, times in list(steps.items()) + [("total, from the spawn", totals)]:
                print(f"  {step:<26}" + "".join(f"{statistics.median(times[b]):9.1f}" for b in binaries))
        for i, binary in enumerate(binaries):
            print(f"  {i + 1}: {binary}")
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
