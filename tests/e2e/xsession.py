"""A private X session for driving the game as a player does.

XServer starts its own Xvfb on a free display; WindowManager runs a window
manager on it when a test wants one; XClient talks to it through Xlib and
XTest (real key, pointer and client-message events); Game runs the built
binary in a directory of its own. Screenshots are taken with ImageMagick's
`import`. Every wait polls against a deadline.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    """Runs in a child before exec: the child gets SIGKILL when we die."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


# What is running or left on disk right now, for a signal to clean up, and
# the machine-wide settings a test changed, with the values to put back.
_live_processes = set()
_live_directories = set()
_changed_settings = {}


def _clean_up_and_exit(signum, frame):
    """CTest ends a test that runs over its time with a signal, and so does
    Ctrl+C; the X server, the game and their files end with the test."""
    for process in list(_live_processes):
        process.kill()
    for directory in list(_live_directories):
        shutil.rmtree(directory, ignore_errors=True)
    for path, saved in list(_changed_settings.items()):
        _write_setting(path, saved)
    os._exit(128 + signum)


def _new_directory(prefix):
    """A new temporary directory, which a signal's clean-up removes too."""
    directory = tempfile.mkdtemp(prefix=prefix)
    _live_directories.add(directory)
    return directory


def _remove_directory(directory, ignore_errors=True):
    shutil.rmtree(directory, ignore_errors=ignore_errors)
    _live_directories.discard(directory)


def _write_setting(path, value):
    with open(path, "w") as f:
        f.write(value)


def change_setting(path, value):
    """Writes a machine-wide setting, such as a file under /proc/sys, and
    returns the function that puts the old value back; a signal that ends
    the test puts it back too. Raises OSError where it may not be written."""
    with open(path) as f:
        saved = f.read().strip()
    _write_setting(path, value)
    _changed_settings[path] = saved

    def restore():
        _write_setting(path, saved)
        _changed_settings.pop(path, None)
    return restore


signal.signal(signal.SIGTERM, _clean_up_and_exit)
signal.signal(signal.SIGINT, _clean_up_and_exit)


# How long any wait may take before it counts as a failure. It only bounds
# how long a real failure takes to report, so it is generous, and it is the
# same for every wait: no step of a test is timed.
PATIENCE = 30

# The exit status by which CTest counts a test as skipped (SKIP_RETURN_CODE).
SKIPPED = 77

# How long a round trip to a server may take before a program just stopped
# is taken to hold it grabbed. Too short a time only costs another try.
_GRAB_TEST = 1.0


def run_tests():
    """Runs the script's tests and exits: with 1 when one failed, with
    SKIPPED when every one was skipped, and otherwise with 0."""
    result = unittest.main(exit=False).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(SKIPPED if result.testsRun and len(result.skipped) == result.testsRun else 0)


def wait_for(condition, what, timeout=PATIENCE, interval=0.05):
    """Polls condition() until it returns a true value, which is returned.
    Raises AssertionError naming `what` when the deadline passes. A costly
    condition, such as a screenshot, waits twice its own time between
    polls, so that the tests that run side by side leave most of the cores
    to the programs they wait for; with no interval it polls on at once."""
    deadline = time.monotonic() + timeout
    while True:
        started = time.monotonic()
        result = condition()
        if result:
            return result
        now = time.monotonic()
        if now >= deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        if interval:
            time.sleep(max(interval, 2 * (now - started)))


def wait_stable(sample, what, settle=0.3, timeout=PATIENCE):
    """Polls sample() until it returns the same value for `settle` seconds
    and returns that value; a costly sample waits as in wait_for."""
    deadline = time.monotonic() + timeout
    started = time.monotonic()
    last = sample()
    spent = time.monotonic() - started
    since = time.monotonic()
    while True:
        time.sleep(max(0.05, 2 * spent))
        started = time.monotonic()
        now = sample()
        spent = time.monotonic() - started
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= settle:
            return now
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what} to settle")


def _start(command, **options):
    process = subprocess.Popen(command, preexec_fn=_die_with_parent, **options)
    _live_processes.add(process)
    return process


def _kill(process, grace):
    """Ends the process, asking first and waiting `grace` seconds; with no
    grace it is killed at once."""
    if grace is None:
        process.kill()
        process.wait()
    elif process.poll() is None:
        process.terminate()
        try:
            process.wait(grace)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait(grace)
    _live_processes.discard(process)


def _start_reporting(command, what, timeout, **options):
    """Starts `command(fd)`, a program that writes one line, `what` (its
    display number, its address), to the pipe `fd` once it is ready, and
    returns the process and that line. Raises RuntimeError when it closes
    the pipe or the time runs out first."""
    read_end, write_end = os.pipe()
    try:
        process = _start(command(write_end), pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, **options)
        os.close(write_end)
        write_end = -1
        line = b""
        deadline = time.monotonic() + timeout
        while not line.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 256) if ready else b""
            if not chunk:
                _kill(process, 5)
                raise RuntimeError(f"{process.args[0]} did not report {what}")
            line += chunk
        return process, line.decode().strip()
    finally:
        os.close(read_end)
        if write_end >= 0:
            os.close(write_end)


class XServer:
    """An Xvfb on a display number it picks itself (-displayfd)."""

    def __init__(self, width=1280, height=1024, timeout=PATIENCE):
        self.width, self.height = width, height
        self.process, number = _start_reporting(
            lambda fd: ["Xvfb", "-displayfd", str(fd), "-screen", "0", f"{width}x{height}x24",
                        "-nolisten", "tcp", "-noreset"], "its display number", timeout)
        self.display = ":" + number

    def environment(self):
        """The environment of a program shown on this display: the inherited
        one without any Qt setting that would move it off the display."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def run(self, *command, timeout=PATIENCE):
        """Runs an X utility on this display and returns its stdout."""
        done = subprocess.run(command, env=self.environment(), capture_output=True,
                              timeout=timeout)
        if done.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} failed: {done.stderr.decode(errors='replace')}")
        return done.stdout

    def stop(self):
        _kill(self.process, 5)


class SessionBus:
    """A D-Bus session bus of its own, in a runtime directory of its own
    (XDG_RUNTIME_DIR), which starts the services it is asked for, as the
    accessibility bus (at-spi2-core) is. They see no display: the
    accessibility bus then leaves the X root window alone, so that a program
    finds it through this bus only."""

    def __init__(self, timeout=PATIENCE):
        self.runtime_directory = _new_directory("quov-bus-")
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                            "AT_SPI_BUS_ADDRESS")}
        env["XDG_RUNTIME_DIR"] = self.runtime_directory
        try:
            self.process, self.address = _start_reporting(
                lambda fd: ["dbus-daemon", "--session", "--nofork", f"--print-address={fd}"],
                "its address", timeout, env=env, cwd=self.runtime_directory)
        except BaseException:
            _remove_directory(self.runtime_directory)
            raise

    def environment(self):
        """What a program on this bus is given."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address,
                "XDG_RUNTIME_DIR": self.runtime_directory}

    def stop(self):
        _kill(self.process, 5)
        _remove_directory(self.runtime_directory)


class Image:
    """A screenshot as 8-bit RGB rows, origin at the top left."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def from_ppm(cls, data):
        fields = []
        position = 0
        while len(fields) < 4:
            while data[position:position + 1].isspace():
                position += 1
            if data[position:position + 1] == b"#":
                position = data.index(b"\n", position)
                continue
            end = position
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[position:end])
            position = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError("expected an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        pixels = data[position + 1:position + 1 + width * height * 3]
        return cls(width, height, pixels)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def bounds(self, colours, left, top, right, bottom):
        """The smallest box (left, top, right, bottom; right and bottom
        exclusive) holding every pixel of `colours` inside the given box, or
        None when there is none."""
        right, bottom = min(right, self.width), min(bottom, self.height)
        patterns = [bytes(c) for c in colours]
        found = None
        for y in range(max(top, 0), bottom):
            row = self.rgb[(y * self.width) * 3:(y * self.width + right) * 3]
            xs = []
            for pattern in patterns:
                start = max(left, 0) * 3
                while True:
                    i = row.find(pattern, start)
                    if i < 0:
                        break
                    if i % 3 == 0:
                        xs.append(i // 3)
                        start = i + 3
                    else:
                        start = i + 1
            if xs:
                lo, hi = min(xs), max(xs) + 1
                if found is None:
                    found = [lo, y, hi, y + 1]
                else:
                    found = [min(found[0], lo), found[1], max(found[2], hi), y + 1]
        return tuple(found) if found else None


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


class _WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


_IS_VIEWABLE = 2
_XA_STRING, _XA_CARDINAL, _XA_WM_HINTS = 31, 6, 35
_PROP_MODE_REPLACE = 0
_KEY_ALT = 64  # the X keycode of the left Alt key of a PC keyboard
_CLIENT_MESSAGE = 33
_SUBSTRUCTURE_MASKS = (1 << 19) | (1 << 20)  # SubstructureNotify, SubstructureRedirect
_REVERT_TO_PARENT = 2

_x11 = ctypes.CDLL("libX11.so.6")
_xtst = ctypes.CDLL("libXtst.so.6")
_ulong_p = ctypes.POINTER(ctypes.c_ulong)
_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XInternAtom.restype = ctypes.c_ulong
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, _ulong_p, _ulong_p,
                            ctypes.POINTER(_ulong_p), ctypes.POINTER(ctypes.c_uint)]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                      ctypes.POINTER(_WindowAttributes)]
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
    ctypes.c_int, ctypes.c_ulong, _ulong_p, ctypes.POINTER(ctypes.c_int), _ulong_p,
    _ulong_p, ctypes.POINTER(ctypes.c_void_p)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                 ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
_x11.XGetInputFocus.argtypes = [ctypes.c_void_p, _ulong_p, ctypes.POINTER(ctypes.c_int)]
_x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
# The ICCCM's state of a minimised window, in WM_STATE and WM_CHANGE_STATE.
_ICONIC_STATE = 3
_x11.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
_x11.XGetAtomName.restype = ctypes.c_void_p
_x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                            ctypes.POINTER(_Event)]
_x11.XCreateSimpleWindow.restype = ctypes.c_ulong
_x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                     ctypes.c_ulong]
_x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
_x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_int), _ulong_p]
# XKB's requests: the core keyboard, and its state as XkbGetState returns it,
# the effective group in the first byte.
_XKB_USE_CORE_KBD = 0x100
_x11.XkbLockGroup.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint]
_x11.XkbGetState.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_char_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                       ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_int, ctypes.c_ulong]

# A window vanishing between listing and asking is normal here; Xlib's own
# handler would end the process over it.
_ERROR_HANDLER_TYPE = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_errors = _ERROR_HANDLER_TYPE(lambda display, event: 0)
_x11.XSetErrorHandler(_ignore_errors)


class Window:
    """A top-level window as listed at one moment: its own rectangle in
    screen coordinates, and `frame`, the (x, y, width, height) of the frame a
    window manager put around it (the window's own rectangle when there is
    none)."""

    def __init__(self, wid, name, x, y, width, height, viewable, frame=None):
        self.id, self.name = wid, name
        self.x, self.y, self.width, self.height = x, y, width, height
        self.viewable = viewable
        self.frame = frame or (x, y, width, height)

    def __repr__(self):
        return f"<window 0x{self.id:x} {self.name!r} {self.width}x{self.height}+{self.x}+{self.y}>"


class XClient:
    """One Xlib connection: lists windows and sends input through XTest."""

    def __init__(self, server):
        self.server = server
        self.display = _x11.XOpenDisplay(server.display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {server.display}")
        self.root = _x11.XDefaultRootWindow(self.display)
        self._atoms = {}

    def close(self):
        if self.display:
            _x11.XCloseDisplay(self.display)
            self.display = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _x11.XInternAtom(self.display, name.encode(), 0)
        return self._atoms[name]

    def _property(self, wid, name):
        """A property's items (bytes for 8-bit data, a list of integers for
        32-bit data), or None when the window does not have it."""
        actual = ctypes.c_ulong()
        fmt = ctypes.c_int()
        count = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        status = _x11.XGetWindowProperty(
            self.display, wid, self.atom(name), 0, 4096, 0, 0, ctypes.byref(actual),
            ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        if status != 0 or not data.value:
            return None
        try:
            if not actual.value:
                return None
            if fmt.value == 32:  # Xlib hands 32-bit items over as longs
                return list((ctypes.c_long * count.value).from_address(data.value))
            return ctypes.string_at(data.value, count.value)
        finally:
            _x11.XFree(data)

    def _name(self, wid):
        for prop, encoding in (("_NET_WM_NAME", "utf-8"), ("WM_NAME", "latin-1")):
            text = self._property(wid, prop)
            if text is not None:
                return text.decode(encoding, errors="replace")
        return ""

    def decorated(self, window):
        """Whether the window asks a window manager for a frame: not when its
        Motif hints switch the decorations off."""
        hints = self._property(window.id, "_MOTIF_WM_HINTS")
        decorations_given = 2
        return not (hints and hints[0] & decorations_given and hints[2] == 0)

    def _children(self, wid):
        root = ctypes.c_ulong()
        parent = ctypes.c_ulong()
        children = _ulong_p()
        count = ctypes.c_uint()
        if not _x11.XQueryTree(self.display, wid, ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            return []
        ids = [children[i] for i in range(count.value)]
        if children:
            _x11.XFree(children)
        return ids

    def _managed_in(self, wid, depth=3):
        """The windows a window manager manages (those it gave a WM_STATE)
        at or below `wid`, a frame of its own."""
        if self._property(wid, "WM_STATE") is not None:
            return [wid]
        if depth == 0:
            return []
        return [w for child in self._children(wid) for w in self._managed_in(child, depth - 1)]

    def _attributes(self, wid):
        attributes = _WindowAttributes()
        if not _x11.XGetWindowAttributes(self.display, wid, ctypes.byref(attributes)):
            return None
        return attributes

    def _on_screen(self, wid):
        x, y, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        _x11.XTranslateCoordinates(self.display, wid, self.root, 0, 0, ctypes.byref(x),
                                   ctypes.byref(y), ctypes.byref(child))
        return x.value, y.value

    def windows(self):
        """The top-level windows, bottom to top: without a window manager
        the children of the root, with one the windows it manages inside its
        frames, and the windows it leaves alone (menus, hidden windows)."""
        _x11.XSync(self.display, 0)
        found = []
        for top in self._children(self.root):
            outer = self._attributes(top)
            if outer is None:
                continue
            border = 2 * outer.border_width
            frame = (outer.x, outer.y, outer.width + border, outer.height + border)
            for wid in self._managed_in(top) or [top]:
                attributes = outer if wid == top else self._attributes(wid)
                if attributes is None:
                    continue
                x, y = (outer.x, outer.y) if wid == top else self._on_screen(wid)
                found.append(Window(wid, self._name(wid), x, y, attributes.width,
                                    attributes.height, attributes.map_state == _IS_VIEWABLE,
                                    frame))
        return found

    def visible(self, name=None):
        return [w for w in self.windows()
                if w.viewable and (name is None or w.name == name)]

    def window(self, wid):
        for w in self.windows():
            if w.id == wid:
                return w
        return None

    def wait_window(self, name):
        return wait_for(lambda: next(iter(self.visible(name)), None),
                        f"a visible window named {name!r}")

    def first_shown_place(self, name):
        """Where the window named `name` stands the moment it first shows:
        found while it is still hidden, then watched without a pause until
        it is viewable, so that nothing can move it before the place is
        read. Returns its id and its (x, y) on the screen."""
        wid = wait_for(lambda: next((w.id for w in self.windows() if w.name == name), None),
                       f"a window named {name!r}", interval=0.005)

        def shown():
            attributes = self._attributes(wid)
            return (attributes is not None and attributes.map_state == _IS_VIEWABLE
                    and self._on_screen(wid))
        return wid, wait_for(shown, f"the window named {name!r} to show", interval=0)

    def set_resources(self, text):
        """Sets the X resources on the root window (RESOURCE_MANAGER), as
        `xrdb` does, for the programs that start after it: "Xft.dpi: 144\n"
        scales Qt's windows by 1.5. The server keeps them only while a
        client is connected, or when it runs with -noreset, as XServer's
        does."""
        data = text.encode()
        _x11.XChangeProperty(self.display, self.root, self.atom("RESOURCE_MANAGER"), _XA_STRING, 8,
                             _PROP_MODE_REPLACE, data, len(data))
        _x11.XSync(self.display, 0)

    def announce_frame(self, window, left, right, top, bottom):
        """Sets the window's _NET_FRAME_EXTENTS as a window manager
        announces its frame."""
        extents = (ctypes.c_long * 4)(left, right, top, bottom)
        _x11.XChangeProperty(self.display, window.id, self.atom("_NET_FRAME_EXTENTS"), _XA_CARDINAL,
                             32, _PROP_MODE_REPLACE, extents, 4)
        _x11.XSync(self.display, 0)

    def supported(self):
        """The names the window manager lists in _NET_SUPPORTED."""
        return self.atom_names(self.root, "_NET_SUPPORTED")

    def focus(self, window):
        _x11.XSetInputFocus(self.display, window.id, _REVERT_TO_PARENT, 0)
        _x11.XSync(self.display, 0)

    def focused(self):
        """The id of the window that has the input focus."""
        window = ctypes.c_ulong()
        revert = ctypes.c_int()
        _x11.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def describe_focus(self):
        """Where the input focus is, and which window the manager calls
        active, for a failure's message."""
        def described(wid):
            special = {0: "no window", 1: "the pointer's window"}
            return special.get(wid) or f"0x{wid:x} {self._name(wid)!r}"
        active = self._property(self.root, "_NET_ACTIVE_WINDOW")
        return (f"the focus is on {described(self.focused())}, the active window is "
                f"{described(active[0]) if active else 'not announced'}")

    def keyboard_layouts(self, layouts, group=0):
        """Sets the keyboard's layouts (setxkbmap's "us,ru") and locks the
        group of the one at `group`, as a layout switch does; waits until the
        server has it."""
        self.server.run("setxkbmap", "-display", self.server.display, "-layout", layouts)
        _x11.XkbLockGroup(self.display, _XKB_USE_CORE_KBD, group)
        _x11.XSync(self.display, 0)

        def active_group():
            state = ctypes.create_string_buffer(32)
            _x11.XkbGetState(self.display, _XKB_USE_CORE_KBD, state)
            return state.raw[0]
        wait_for(lambda: active_group() == group, f"group {group} of {layouts} to be locked")

    def key(self, keycode, press):
        _xtst.XTestFakeKeyEvent(self.display, keycode, 1 if press else 0, 0)
        _x11.XSync(self.display, 0)

    def tap(self, *keycodes):
        """Presses the keys in order and releases them in reverse order."""
        for code in keycodes:
            self.key(code, True)
        for code in reversed(keycodes):
            self.key(code, False)

    def point(self, x, y):
        """Moves the pointer to (x, y) on the screen."""
        _xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        _x11.XSync(self.display, 0)

    def with_alt(self, keycode):
        """A key tapped with Alt held down, as the menu bar's access keys are."""
        self.key(_KEY_ALT, True)
        self.tap(keycode)
        self.key(_KEY_ALT, False)

    def click(self, x, y, button=1):
        """Moves the pointer to (x, y) on the screen and clicks."""
        self.point(x, y)
        time.sleep(0.05)
        _xtst.XTestFakeButtonEvent(self.display, button, 1, 0)
        _xtst.XTestFakeButtonEvent(self.display, button, 0, 0)
        _x11.XSync(self.display, 0)

    def resize(self, window, width, height):
        _x11.XResizeWindow(self.display, window.id, width, height)
        _x11.XSync(self.display, 0)

    def _send(self, target, window, message_type, data, mask):
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = window.id
        event.client.message_type = self.atom(message_type)
        event.client.format = 32
        for i, item in enumerate(data):
            event.client.data[i] = item
        _x11.XSendEvent(self.display, target, 0, mask, ctypes.byref(event))
        _x11.XSync(self.display, 0)

    def close_box(self, window):
        """What a window manager sends when the close box is clicked."""
        self._send(window.id, window, "WM_PROTOCOLS", [self.atom("WM_DELETE_WINDOW"), 0], 0)

    def ask_window_manager(self, window, message_type, *data):
        """A request to the window manager about `window`, as a pager or a
        task bar sends it (source indication 2)."""
        self._send(self.root, window, message_type, data, _SUBSTRUCTURE_MASKS)

    def wm_close(self, window):
        """The window manager's close action, as its close box runs it."""
        self.ask_window_manager(window, "_NET_CLOSE_WINDOW", 0, 2)

    def wm_state(self, window, add, *states):
        """Adds or removes window states (_NET_WM_STATE_MAXIMIZED_VERT, ...)."""
        atoms = [self.atom(state) for state in states] + [0]
        self.ask_window_manager(window, "_NET_WM_STATE", 1 if add else 0, atoms[0],
                                atoms[1] if len(atoms) > 2 else 0, 2)

    # What a window manager keeps about a window, and the requests a pager or
    # a task bar sends it besides the states.

    def atom_names(self, wid, name):
        """The names of the atoms a property lists, as a set (empty when the
        window does not have it)."""
        names = set()
        for atom in self._property(wid, name) or []:
            text = _x11.XGetAtomName(self.display, atom)
            if text:
                names.add(ctypes.string_at(text).decode())
                _x11.XFree(text)
        return names

    def transient_for(self, window):
        """The window WM_TRANSIENT_FOR names, or None."""
        owner = self._property(window.id, "WM_TRANSIENT_FOR")
        return owner[0] if owner else None

    def iconic(self, window):
        """Whether the window manager keeps the window minimised (WM_STATE)."""
        state = self._property(window.id, "WM_STATE")
        return bool(state) and state[0] == _ICONIC_STATE

    def visible_frame(self, window):
        """The frame as it shows: the window's own rectangle plus the frame
        extents the window manager announces, without the invisible resize
        borders some managers put into their frame window. A window with no
        extents announced is measured by the frame window."""
        extents = self._property(window.id, "_NET_FRAME_EXTENTS")
        if not extents or len(extents) != 4:
            return window.frame
        left, right, top, bottom = extents
        return (window.x - left, window.y - top, window.width + left + right,
                window.height + top + bottom)

    def motif_functions(self, window):
        """The window manager functions the window's Motif hints allow, or
        None when the hints do not restrict them."""
        hints = self._property(window.id, "_MOTIF_WM_HINTS")
        functions_given = 1
        return hints[1] if hints and hints[0] & functions_given else None

    def minimise(self, window):
        """The minimise request of the ICCCM (WM_CHANGE_STATE to IconicState)."""
        self.ask_window_manager(window, "WM_CHANGE_STATE", _ICONIC_STATE)

    def move(self, window, x, y):
        _x11.XMoveWindow(self.display, window.id, x, y)
        _x11.XSync(self.display, 0)

    def open_bystander(self, name):
        """Maps a plain window of another program, named `name`, and returns
        its id; a tiling window manager gives it a tile of its own."""
        wid = _x11.XCreateSimpleWindow(self.display, self.root, 0, 0, 300, 200, 0, 0, 0)
        _x11.XStoreName(self.display, wid, name.encode())
        _x11.XMapWindow(self.display, wid)
        _x11.XSync(self.display, 0)
        return wid

    def close_bystander(self, wid):
        _x11.XDestroyWindow(self.display, wid)
        _x11.XSync(self.display, 0)

    def screenshot(self, window):
        return Image.from_ppm(self.server.run("import", "-window", hex(window.id), "-depth", "8", "ppm:-"))


class WindowManager:
    """A window manager running on a server, in a directory of its own that
    holds its settings and its output; ready once it has announced itself on
    the root window (_NET_SUPPORTING_WM_CHECK)."""

    def __init__(self, command, client):
        self.server = client.server
        self.directory = _new_directory("quov-wm-")
        env = client.server.environment()
        env["HOME"] = env["XDG_CONFIG_HOME"] = env["XDG_CACHE_HOME"] = self.directory
        self.log_path = os.path.join(self.directory, "wm.log")
        with open(self.log_path, "wb") as log:
            self.process = _start(command, cwd=self.directory, env=env, stdout=log, stderr=log,
                                  stdin=subprocess.DEVNULL)

        def announced():
            if self.process.poll() is not None:
                raise RuntimeError(f"{command} ended with {self.process.returncode}: {self.log()}")
            return client._property(client.root, "_NET_SUPPORTING_WM_CHECK")
        try:
            wait_for(announced, f"{command} to take the display")
            self._wait_managing(client)
        except BaseException:
            self.stop()
            raise

    def _wait_managing(self, client):
        """Announced is not yet at work: a window mapped while the manager
        still starts up may be dropped or placed as one found at its start.
        A probe window is mapped anew, half a second apart, until the
        manager takes it. It asks for no input, so that the manager never
        gives it the focus: the focus of a window destroyed the moment it is
        managed is a race of the manager's that no test needs."""
        probe = _x11.XCreateSimpleWindow(client.display, client.root, 0, 0, 20, 20, 0, 0, 0)
        input_hint, no_input = 1, 0
        hints = (ctypes.c_long * 9)(input_hint, no_input)
        _x11.XChangeProperty(client.display, probe, _XA_WM_HINTS, _XA_WM_HINTS, 32,
                             _PROP_MODE_REPLACE, hints, 9)

        def managed():
            _x11.XUnmapWindow(client.display, probe)
            _x11.XMapWindow(client.display, probe)
            try:
                return wait_for(lambda: client._property(probe, "WM_STATE") is not None,
                                "the probe window to be managed", timeout=0.5)
            except AssertionError:
                return False
        try:
            wait_for(managed, f"{self.process.args} to manage a window", interval=0)
        finally:
            _x11.XDestroyWindow(client.display, probe)
            _x11.XSync(client.display, 0)

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def _processes(self):
        """The manager's process and its descendants: some run under a
        shell or a D-Bus session."""
        children = {}
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
        found, todo = [], [self.process.pid]
        while todo:
            pid = todo.pop()
            found.append(pid)
            todo.extend(children.get(pid, []))
        return found

    def pause(self):
        """Stops the manager, as a busy machine can hold it up, until
        resume(); a window mapped meanwhile waits for it. A manager stopped
        while it holds the server grabbed would hold every client, this
        one too, so it is let go on until it is stopped at a moment when
        the server still answers another connection."""
        other = XClient(self.server)
        while True:
            for pid in self._processes():
                os.kill(pid, signal.SIGSTOP)
            trip = threading.Thread(target=_x11.XSync, args=(other.display, 0))
            trip.start()
            trip.join(_GRAB_TEST)
            if not trip.is_alive():
                other.close()
                return
            self.resume()
            trip.join(PATIENCE)
            if trip.is_alive():
                raise AssertionError(f"the server held for {PATIENCE} s by {self.process.args}")

    def resume(self):
        for pid in self._processes():
            os.kill(pid, signal.SIGCONT)

    def stop(self):
        self.resume()
        # Nothing of a manager's is kept, and fluxbox takes five seconds
        # over a SIGTERM.
        _kill(self.process, None)
        _remove_directory(self.directory)


class Game:
    """The game binary (or another program, with its arguments) running on a
    server, in a fresh directory, or in `directory`, which then outlives it.
    `prefix` is a command to run it under, such as strace; `environment`
    sets variables, or drops those given as None."""

    def __init__(self, binary, server, options=None, args=(), environment=None, directory=None,
                 prefix=()):
        self.owns_directory = directory is None
        self.directory = _new_directory("quov-e2e-") if directory is None else directory
        self.options_path = os.path.join(self.directory, "Options.ini")
        if options is not None:
            with open(self.options_path, "wb") as f:
                f.write(options)
        env = server.environment()
        env["XDG_RUNTIME_DIR"] = self.directory
        for name, value in (environment or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        log, self.log_path = tempfile.mkstemp(prefix="quov-", suffix=".log", dir=self.directory)
        with os.fdopen(log, "wb") as log:
            self.process = _start([*prefix, binary, *args], cwd=self.directory, env=env,
                                  stdout=log, stderr=log)

    def options(self):
        with open(self.options_path, "rb") as f:
            return f.read()

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def wait_exit(self, timeout=PATIENCE):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the game was still running after {timeout} s") from None

    def stop(self):
        _kill(self.process, 5)
        if self.owns_directory:
            _remove_directory(self.directory, ignore_errors=False)
            self.owns_directory = False
