#!/usr/bin/env python3
"""Start-up time and resident memory of quov beside the reference window.

Under a private Xvfb, times each program from its start to its main window
being mapped and drawn (the red ball box on the black field), two ways:

- window: the program's window, found by its name once mapped, then the
  pixels around its ball box read from the X server until drawn;
- screen: the screen's pixels where both programs put the ball box, read
  the same way, knowing nothing of the windows.

Both look about every millisecond.

Both for a first start in an empty folder and for a start beside an
existing Options.ini. Each figure is the median of paired runs, the two
programs taking turns to go first; the ratio is the median of the pairs'
ratios. Then plays each for five seconds after a key release and reads its
resident memory.

usage: startup_bench.py QUOV REFERENCE_WINDOW [--runs N]
"""

import argparse
import ctypes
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
EXISTING_OPTIONS = (b"[Options]\r\nname1=Player1\r\nname2=Player2\r\n"
                    b"speedball=5\r\nspeed=5\r\nscore=5\r\n")
CASES = [("first start in an empty folder", None),
         ("start beside an existing Options.ini", EXISTING_OPTIONS)]
PLAY_S = 5.0
TIME_GOAL = 1.2
MEMORY_GOAL = 1.2

# The ball box is 16 by 30; the glyph on it leaves well over this much red.
MIN_RED_PIXELS = 200
# Around the box the drawn field is black all over; Xvfb's background, which
# shows before the window does, is half black.
MIN_BLACK_SHARE = 0.7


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
        """Whether a patch around the ball box shows it on the field."""
        return (self.red.count(1) >= MIN_RED_PIXELS
                and self.black.count(1) >= MIN_BLACK_SHARE * len(self.black))

    def ball_position(self):
        """Where the first red pixel is, row by row: the top of the ball."""
        index = self.red.find(1)
        return None if index < 0 else (index % self.stride, index // self.stride)


def reduced(pixels, byte_order, bytes_per_line, masks):
    """32-bit pixels as a Shot."""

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


def screenshot(server, window):
    """The window's screenshot as a Shot, or None, to find the ball in. xwd
    is read directly: it is several times quicker than a PNG or PPM."""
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
    return reduced(data[start:start + bytes_per_line * height], byte_order, bytes_per_line, masks)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                ("blue_mask", ctypes.c_ulong)]


_x11 = ctypes.CDLL("libX11.so.6")
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XGetImage.restype = ctypes.POINTER(_XImage)
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x11.XFree.argtypes = [ctypes.c_void_p]
_ALL_PLANES = 0xFFFFFFFF
_Z_PIXMAP = 2


class FieldPatch:
    """A patch of a drawable's pixels read straight from the X server: the
    field around the ball's serve place, wherever the menu bar ends. On the
    screen it is where both programs put it, in a window of the game's outer
    size centred on the screen; before the window is drawn the patch shows
    the screen's background."""

    # The ball box at 100, 125 of the field, 16 by 30, lies in this patch of
    # the client area below any menu bar from 15 to 60 pixels high.
    LEFT, TOP, WIDTH, HEIGHT = 80, 140, 56, 75

    def __init__(self, server):
        self.display = _x11.XOpenDisplay(server.display.encode())
        if not self.display:
            raise BenchError(f"cannot open display {server.display}")
        self.root = _x11.XDefaultRootWindow(self.display)
        self.screen_origin = ((server.width - 750) // 2, (server.height - 500) // 2)

    def close(self):
        _x11.XCloseDisplay(self.display)

    def shot(self, drawable, left, top):
        """The patch at (left, top) of the drawable's client area, as a Shot,
        or None when the drawable cannot be read (a window not yet mapped)."""
        image = _x11.XGetImage(self.display, drawable, left + self.LEFT, top + self.TOP, self.WIDTH,
                               self.HEIGHT, _ALL_PLANES, _Z_PIXMAP)
        if not image:
            return None
        try:
            header = image.contents
            if header.bits_per_pixel != 32:
                raise BenchError(f"the screen has {header.bits_per_pixel} bits per pixel, expected 32")
            pixels = ctypes.string_at(header.data, header.bytes_per_line * header.height)
            return reduced(pixels, header.byte_order, header.bytes_per_line,
                           (header.red_mask, header.green_mask, header.blue_mask))
        finally:
            _x11.XFree(image.contents.data)
            _x11.XFree(image)

    def drawn(self, drawable=None):
        """Whether the field shows around the ball box: in the window given,
        or else on the screen."""
        shot = (self.shot(drawable, 0, 0) if drawable is not None
                else self.shot(self.root, *self.screen_origin))
        return shot is not None and shot.drawn()


def start_until_drawn(server, client, patch, program, title, options=None):
    """Starts `program` (the binary and its arguments), in a fresh folder
    holding `options` as its Options.ini if given; returns the running Game,
    its window and the seconds from the start until that window, found by
    its name once mapped, shows its field drawn."""
    started = time.perf_counter()
    game = Game(program[0], server, options=options, args=program[1:])
    deadline = time.monotonic() + START_DEADLINE_S
    while time.monotonic() < deadline:
        if game.process.poll() is not None:
            game.stop()
            raise BenchError(f"{program[0]} exited with {game.process.returncode} before drawing")
        window = next(iter(client.visible(title)), None)
        if window and patch.drawn(window.id):
            return game, window, time.perf_counter() - started
        time.sleep(0.001)
    game.stop()
    raise BenchError(f"{program[0]}: no drawn window named {title!r} within {START_DEADLINE_S:.0f} s")


def start_until_on_screen(server, patch, program, options=None):
    """Starts `program` as start_until_drawn does; returns the seconds until
    the screen shows its field drawn around the ball box, after which it is
    stopped and its pixels have left the screen."""
    if patch.drawn():
        raise BenchError("the screen shows a field before the start")
    started = time.perf_counter()
    game = Game(program[0], server, options=options, args=program[1:])
    try:
        deadline = time.monotonic() + START_DEADLINE_S
        while not patch.drawn():
            if game.process.poll() is not None:
                raise BenchError(f"{program[0]} exited with {game.process.returncode} before drawing")
            if time.monotonic() > deadline:
                raise BenchError(f"{program[0]}: no field on the screen within {START_DEADLINE_S:.0f} s")
            time.sleep(0.001)
        return time.perf_counter() - started
    finally:
        game.stop()
        deadline = time.monotonic() + START_DEADLINE_S
        while patch.drawn() and time.monotonic() < deadline:
            time.sleep(0.001)


def resident_kib(process):
    with open(f"/proc/{process.pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise BenchError("no VmRSS in /proc status")


def memory_after_play(server, client, patch, program, title):
    """Resident memory five seconds after a key release started play, and
    whether the ball (or label) moved meanwhile."""
    game, window, _ = start_until_drawn(server, client, patch, program, title)
    try:
        before = screenshot(server, window).ball_position()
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


def ratio_line(name, ratio, goal, indent="  "):
    verdict = "met" if ratio <= goal else "MISSED"
    print(f"{indent}{name:<22}{ratio:8.2f}      goal at most {goal}        {verdict}")


def paired_starts(runs, programs, start):
    """Times `start(command, title)` for both programs over `runs` pairs
    after one unmeasured pair that fills the caches; the programs take turns
    to go first. Returns each program's times and the pairs' ratios."""
    times = {name: [] for name, _, _ in programs}
    ratios = []
    for run in range(runs + 1):
        order = programs if run % 2 else programs[::-1]
        pair = {name: start(command, title) * 1000.0 for name, command, title in order}
        if run > 0:
            for name, seconds in pair.items():
                times[name].append(seconds)
            ratios.append(pair["quov"] / pair["reference window"])
    return times, ratios


def print_start_up(measure, times, ratios):
    print(f"  {measure}")
    for name, values in times.items():
        print(f"    {name:<22}{statistics.median(values):8.1f} ms   (fastest {min(values):.1f}, "
              f"slowest {max(values):.1f})")
    ratio_line("quov / reference", statistics.median(ratios), TIME_GOAL, indent="    ")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("quov")
    parser.add_argument("reference")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    programs = [("quov", [os.path.abspath(args.quov)], GAME_TITLE),
                ("reference window", [os.path.abspath(args.reference), "--play"], REFERENCE_TITLE)]

    def interrupted(signum, _frame):
        raise BenchError(f"interrupted by signal {signum}")

    for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, interrupted)

    server = None
    client = None
    patch = None
    try:
        server = XServer()
        client = XClient(server)
        patch = FieldPatch(server)

        for case, options in CASES:
            def by_window(command, title):
                game, _, seconds = start_until_drawn(server, client, patch, command, title, options)
                game.stop()
                return seconds

            def by_screen(command, _title):
                return start_until_on_screen(server, patch, command, options)

            print(f"Start-up under Xvfb, {case}, to the main window mapped and drawn "
                  f"(median of {args.runs} paired runs)")
            print_start_up("window: found by name, then its pixels read every millisecond",
                           *paired_starts(args.runs, programs, by_window))
            print_start_up("screen: its pixels read every millisecond, no window looked for",
                           *paired_starts(args.runs, programs, by_screen))

        print(f"Resident memory (VmRSS) after {PLAY_S:.0f} s of play")
        memory = {}
        for name, command, title in programs:
            kib, moved = memory_after_play(server, client, patch, command, title)
            memory[name] = kib
            note = "" if moved else "   (the ball did not move: play did not start)"
            print(f"  {name:<22}{kib / 1024:8.1f} MiB{note}")
        ratio_line("quov / reference", memory["quov"] / memory["reference window"], MEMORY_GOAL)
    except BenchError as error:
        print(f"startup_bench: {error}", file=sys.stderr)
        return 1
    finally:
        if patch:
            patch.close()
        if client:
            client.close()
        if server:
            server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
