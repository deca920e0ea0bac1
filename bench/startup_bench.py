#!/usr/bin/env python3
"""Start-up time and resident memory of quov beside the reference window.

Under a private Xvfb, times each program from its start to its main window
being mapped and drawn (the red ball box on the black field in a screenshot),
the median of several runs each, alternating the two programs. Then plays
each for five seconds after a key release and reads its resident memory.

usage: startup_bench.py QUOV REFERENCE_WINDOW [--runs N]
"""

import argparse
import os
import signal
import statistics
import struct
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from xsession import Game, XClient, XServer  # noqa: E402

GAME_TITLE = "Quov"
REFERENCE_TITLE = "Quov reference"
START_DEADLINE_S = 20.0
# The X keycode of the space bar.
KEY_SPACE = 65
PLAY_S = 5.0
TIME_GOAL = 1.3
MEMORY_GOAL = 1.2

# The ball box is 16 by 30; the glyph on it leaves well over this much red.
MIN_RED_PIXELS = 200
MIN_BLACK_SHARE = 0.25


class BenchError(Exception):
    pass


def flags(condition):
    """A byte translation table: 1 where `condition` holds, else 0."""
    return bytes(1 if condition(value) else 0 for value in range(256))


IS_FULL = flags(lambda value: value == 0xFF)
IS_ZERO = flags(lambda value: value == 0)


class Shot:
    """A screenshot reduced to where it is pure red and where pure black."""

    def __init__(self, stride, red, black):
        self.stride = stride
        self.red = red
        self.black = black

    def drawn(self):
        return (self.red.count(1) >= MIN_RED_PIXELS
                and self.black.count(1) >= MIN_BLACK_SHARE * len(self.black))

    def ball_position(self):
        """Where the first red pixel is, row by row: the top of the ball."""
        index = self.red.find(1)
        return None if index < 0 else (index % self.stride, index // self.stride)


def screenshot(server, window):
    """The window's screenshot as a Shot, or None. xwd is read directly: it
    is several times quicker than a PNG or PPM, which keeps the polling fine."""
    result = subprocess.run(["xwd", "-silent", "-id", hex(window.id)], env=server.environment(),
                            capture_output=True, timeout=10)
    data = result.stdout
    if result.returncode != 0 or len(data) < 100:
        return None
    fields = struct.unpack(">25I", data[:100])
    header_size, height = fields[0], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if bits_per_pixel != 32:
        raise BenchError(f"xwd gave {bits_per_pixel} bits per pixel, expected 32")
    start = header_size + 12 * ncolors
    pixels = data[start:start + bytes_per_line * height]

    def channel(mask, table):
        # The byte of each pixel that holds the channel, as 0/1 flags.
        offset = (mask.bit_length() - 8) // 8
        if byte_order != 0:
            offset = 3 - offset
        return int.from_bytes(pixels[offset::4].translate(table), "big")

    red_mask, green_mask, blue_mask = masks
    size = len(pixels) // 4
    red = channel(red_mask, IS_FULL) & channel(green_mask, IS_ZERO) & channel(blue_mask, IS_ZERO)
    black = channel(red_mask, IS_ZERO) & channel(green_mask, IS_ZERO) & channel(blue_mask, IS_ZERO)
    return Shot(bytes_per_line // 4, red.to_bytes(size, "big"), black.to_bytes(size, "big"))


def start_until_drawn(server, client, program, title):
    """Starts `program` (the binary and its arguments); returns the running
    Game, its window, its first drawn screenshot and the seconds from the
    start to that screenshot."""
    started = time.perf_counter()
    game = Game(program[0], server, args=program[1:])
    deadline = time.monotonic() + START_DEADLINE_S
    while time.monotonic() < deadline:
        if game.process.poll() is not None:
            game.stop()
            raise BenchError(f"{program[0]} exited with {game.process.returncode} before drawing")
        window = next(iter(client.visible(title)), None)
        if window:
            image = screenshot(server, window)
            if image and image.drawn():
                return game, window, image, time.perf_counter() - started
    game.stop()
    raise BenchError(f"{program[0]}: no drawn window named {title!r} within {START_DEADLINE_S:.0f} s")


def resident_kib(process):
    with open(f"/proc/{process.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise BenchError("no VmRSS in /proc status")


def memory_after_play(server, client, program, title):
    """Resident memory five seconds after a key release started play, and
    whether the ball (or label) moved meanwhile."""
    game, window, image, _ = start_until_drawn(server, client, program, title)
    try:
        before = image.ball_position()
        client.focus(window)
        client.tap(KEY_SPACE)
        deadline = time.monotonic() + PLAY_S
        while (left := deadline - time.monotonic()) > 0:
            if game.process.poll() is not None:
                raise BenchError(f"{program[0]} exited during play")
            time.sleep(min(left, 0.25))
        kib = resident_kib(game.process)
        after = screenshot(server, window)
        moved = after is not None and after.ball_position() != before
        return kib, moved
    finally:
        game.stop()


def ratio_line(name, ratio, goal):
    verdict = "met" if ratio <= goal else "MISSED"
    print(f"  {name:<22}{ratio:8.2f}      goal at most {goal}        {verdict}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("quov")
    parser.add_argument("reference")
    parser.add_argument("--runs", type=int, default=11)
    args = parser.parse_args()
    programs = [("quov", [os.path.abspath(args.quov)], GAME_TITLE),
                ("reference window", [os.path.abspath(args.reference), "--play"], REFERENCE_TITLE)]

    def interrupted(signum, _frame):
        raise BenchError(f"interrupted by signal {signum}")

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, interrupted)

    server = None
    client = None
    try:
        server = XServer()
        client = XClient(server)
        times = {name: [] for name, _, _ in programs}
        # One unmeasured start each fills the caches; then the two alternate.
        for run in range(args.runs + 1):
            for name, command, title in programs:
                game, _, _, seconds = start_until_drawn(server, client, command, title)
                game.stop()
                if run > 0:
                    times[name].append(seconds * 1000.0)

        print(f"Start-up under Xvfb, to the main window mapped and drawn "
              f"(median of {args.runs} runs)")
        medians = {}
        for name, values in times.items():
            medians[name] = statistics.median(values)
            print(f"  {name:<22}{medians[name]:8.1f} ms   (fastest {min(values):.1f}, "
                  f"slowest {max(values):.1f})")
        ratio_line("quov / reference", medians["quov"] / medians["reference window"], TIME_GOAL)

        print(f"Resident memory (VmRSS) after {PLAY_S:.0f} s of play")
        memory = {}
        for name, command, title in programs:
            kib, moved = memory_after_play(server, client, command, title)
            memory[name] = kib
            note = "" if moved else "   (the ball did not move: play did not start)"
            print(f"  {name:<22}{kib / 1024:8.1f} MiB{note}")
        ratio_line("quov / reference", memory["quov"] / memory["reference window"], MEMORY_GOAL)
    except BenchError as error:
        print(f"startup_bench: {error}", file=sys.stderr)
        return 1
    finally:
        if client:
            client.close()
        if server:
            server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
