"""The game's command line: what each kind of invocation prints first and the
exit status it ends with, with a live X server, a dead one and none.

    python3 command_line_test.py <path to quov> <version> [-v]
"""

import os
import subprocess
import sys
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

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def environment(self, display):
        """The environment for `display`: "live" is our Xvfb, "dead" a
        display with no server, None no DISPLAY at all."""
        env = self.server.environment()
        env.pop("QT_QPA_PLATFORM")
        if display == "live":
            return env
        env.pop("DISPLAY")
        if display == "dead":
            env["DISPLAY"] = self.dead
        return env

    def run_to_end(self, args, display):
        done = subprocess.run([GAME, *args], env=self.environment(display),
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
        dead = f'quov: cannot open display "{self.dead}"{ADVICE}'
        cases = [
            # name, arguments, display, plays, exit status, first line
            ("--help", ["--help"], None, False, 0,
             "Usage: quov [--help | --version] [Qt options]"),
            ("-h", ["-h"], "dead", False, 0, "Usage: quov [--help | --version] [Qt options]"),
            ("--version", ["--version"], None, False, 0, f"quov {VERSION}"),
            ("--version after an ignored argument", ["Options.ini", "--version"], None, False,
             0, f"quov {VERSION}"),
            ("an ignored argument starts the game", ["--fullscreen", "file.ini"], "live", True,
             0, ""),
            ("DISPLAY unset", [], None, False, 1,
             f"quov: cannot open a display: DISPLAY is not set{ADVICE}"),
            ("DISPLAY naming a dead server", [], "dead", False, 1, dead),
            ("Qt's -display naming a dead server", ["-display", self.dead], "live", False, 1,
             dead),
            ("an ignored argument with a dead server", ["file.ini"], "dead", False, 1, dead),
        ]
        for name, args, display, plays, status, first_line in cases:
            with self.subTest(name):
                if plays:
                    self.assertEqual(self.play_and_close(args), (status, first_line))
                else:
                    self.assertEqual(self.run_to_end(args, display), (status, first_line))


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    VERSION = sys.argv.pop(1)
    unittest.main()
