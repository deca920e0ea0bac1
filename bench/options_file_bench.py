#!/usr/bin/env python3
"""Time from the game's start to its first window over large options files.

Under a private Xvfb, starts the game over each file and times it to the
first window it shows besides the splash screen: the main window for a file
it reads, the start-up error box for one too large to be an options file
(which reads as none, so the ball speed is missing). The median of several
runs each, the ordinary first-start file first as the yardstick.

usage: options_file_bench.py QUOV [--runs N]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from xsession import Game, XClient, XServer  # noqa: E402

DEFAULT_OPTIONS = (b"[Options]\r\nname1=Player1\r\nname2=Player2\r\n"
                   b"speedball=5\r\nspeed=5\r\nscore=5\r\n")
SPLASH_SIZE = (169, 49)
TITLES = ("Quov", "quov")
DEADLINE_S = 60.0


def default_file(path):
    with open(path, "wb") as f:
        f.write(DEFAULT_OPTIONS)


def sparse_4_gib(path):
    with open(path, "wb") as f:
        f.write(DEFAULT_OPTIONS)
        f.truncate(4 << 30)


def dense_200_mb(path):
    with open(path, "wb") as f:
        f.write(DEFAULT_OPTIONS)
        block = b";" * 1000000
        for _ in range(200):
            f.write(block)


def million_lines(path):
    """A million empty lines, then the options: just under the limit, so the
    game reads every line."""
    with open(path, "wb") as f:
        f.write(b"\n" * 1000000 + DEFAULT_OPTIONS)


def one_line_of_brackets(path):
    """A line of a million '[' before the options: one line that looks like
    the start of a header at every byte."""
    with open(path, "wb") as f:
        f.write(b"x=" + b"[" * 1000000 + b"\r\n" + DEFAULT_OPTIONS)


FILES = [("the default file", default_file), ("a sparse 4 GiB file", sparse_4_gib),
         ("a 200 MB file", dense_200_mb), ("a million-line file", million_lines),
         ("a line of a million '['", one_line_of_brackets)]


def seconds_to_first_window(server, client, quov, directory):
    started = time.perf_counter()
    game = Game(quov, server, directory=directory)
    try:
        deadline = time.monotonic() + DEADLINE_S
        while time.monotonic() < deadline:
            if game.process.poll() is not None:
                raise RuntimeError(f"the game exited with {game.process.returncode}")
            if any(w.name in TITLES and (w.width, w.height) != SPLASH_SIZE for w in client.visible()):
                return time.perf_counter() - started
            time.sleep(0.002)
        raise RuntimeError(f"no window within {DEADLINE_S:.0f} s")
    finally:
        game.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("quov")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    quov = os.path.abspath(args.quov)
    server = XServer()
    client = XClient(server)
    try:
        print(f"Start-up to the first window over large options files (median of {args.runs} runs)")
        for name, make in FILES:
            with tempfile.TemporaryDirectory(prefix="quov-bench-") as directory:
                make(os.path.join(directory, "Options.ini"))
                times = [seconds_to_first_window(server, client, quov, directory) * 1000.0
                         for _ in range(args.runs)]
            print(f"  {name:<24}{statistics.median(times):8.1f} ms   (fastest {min(times):.1f}, "
                  f"slowest {max(times):.1f})")
    except RuntimeError as error:
        print(f"options_file_bench: {error}", file=sys.stderr)
        return 1
    finally:
        client.close()
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
