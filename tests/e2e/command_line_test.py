"""The game's command line: what each kind of invocation prints first and the
exit status it ends with, with a live X server, a dead one and none, in a
Wayland session without Xwayland, and on platforms it cannot use.

    python3 command_line_test.py <path to quov> <version> [-v]
"""

import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
from xsession import Game, XClient, XServer  # noqa: E402

GAME = None
VERSION = None

ADVICE = "; run it inside a desktop session or set DISPLAY"


def dead_display():
    """A display number no server listens on, far above those Xvfb picks."""
    for number in range(59999, 59000, -1):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise RuntimeError("no free display number")


class CommandLineTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = XServer()
        cls.dead = dead_display()
        # A runtime folder in which no Wayland compositor has a socket.
        cls.runtime = tempfile.TemporaryDirectory(prefix="quov-runtime-")

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.runtime.cleanup()

    def environment(self, display, variables):
        """The environment for `display`, with `variables` set: "live" is our
        Xvfb, "dead" a display with no server, None no DISPLAY at all."""
        env = self.server.environment()
        env.pop("QT_QPA_PLATFORM")
        env["XDG_RUNTIME_DIR"] = self.runtime.name
        env.update(variables)
        if display == "live":
            return env
        env.pop("DISPLAY")
        if display == "dead":
            env["DISPLAY"] = self.dead
        return env

    def run_to_end(self, args, display, variables):
        done = subprocess.run([GAME, *args], env=self.environment(display, variables),
                              capture_output=True, text=True, timeout=30)
        first_line = (done.stdout + done.stderr).partition("\n")[0]
        return done.returncode, first_line

    def play_and_close(self, args):
        """Starts the game on the live display, waits for its window and
        closes it as a window manager's close box would."""
        game = Game(GAME, self.server, args=args)
        self.addCleanup(game.stop)
        x = XClient(self.server)
        self.addCleanup(x.close)
        x.close_box(x.wait_window("Quov"))
        return game.wait_exit(), game.log().partition("\n")[0]

    def test_each_invocation_answers_with_its_status_and_first_line(self):
        dead = re.escape(f'quov: cannot open display "{self.dead}"{ADVICE}')
        usage = re.escape("Usage: quov [--help | --version] [Qt options]")
        version = re.escape(f"quov {VERSION}")
        no_plugin = re.escape('quov: cannot use the platform "nosuch": Qt has no plugin for it '
                              '(there are ') + r".*\boffscreen, .*\bxcb\)"
        no_compositor = re.escape('quov: cannot use the platform "wayland": no Wayland compositor '
                                  f'answers at "{self.runtime.name}/wayland-0"')
        wayland_session = {"WAYLAND_DISPLAY": "wayland-0"}
        cases = [
            # name, arguments, display, variables, plays, exit status, first line (a pattern)
            ("--help", ["--help"], None, {}, False, 0, usage),
            ("-h", ["-h"], "dead", {}, False, 0, usage),
            ("--version", ["--version"], None, {}, False, 0, version),
            ("--version after an ignored argument", ["Options.ini", "--version"], None, {}, False,
             0, version),
            ("an ignored argument starts the game", ["--fullscreen", "file.ini"], "live", {}, True,
             0, ""),
            ("DISPLAY unset", [], None, {}, False, 1,
             re.escape(f"quov: cannot open a display: DISPLAY is not set{ADVICE}")),
            ("DISPLAY naming a dead server", [], "dead", {}, False, 1, dead),
            ("Qt's -display naming a dead server", ["-display", self.dead], "live", {}, False, 1,
             dead),
            ("an ignored argument with a dead server", ["file.ini"], "dead", {}, False, 1, dead),
            ("a Wayland session without Xwayland", [], None, wayland_session, False, 1,
             re.escape("quov: the Wayland session runs no Xwayland, which the game needs "
                       "(the xwayland package)")),
            ("Xwayland's display is checked as any other", [], "dead", wayland_session, False, 1,
             dead),
            ("-platform naming no plugin", ["-platform", "nosuch"], "live", {}, False, 1,
             no_plugin),
            ("QT_QPA_PLATFORM naming no plugin", [], "live", {"QT_QPA_PLATFORM": "nosuch"}, False,
             1, no_plugin),
            ("Wayland with no compositor", ["-platform", "wayland"], None, {}, False, 1,
             no_compositor),
            ("a list of platforms none of which starts", [], None,
             {"QT_QPA_PLATFORM": "wayland;nosuch"}, False, 1, no_compositor),
        ]
        for name, args, display, variables, plays, status, first_line in cases:
            with self.subTest(name):
                if plays:
                    self.assertEqual(self.play_and_close(args), (status, first_line))
                else:
                    code, line = self.run_to_end(args, display, variables)
                    self.assertEqual(code, status, line)
                    self.assertRegex(line, f"^{first_line}$")


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main()
