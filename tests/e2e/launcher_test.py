"""The desktop launcher: which folder it starts the game in, and how it
explains a folder it cannot use.

    python3 launcher_test.py <quov-launcher> [-v]

The launcher is copied next to a stand-in `quov` that records its working
directory, as the real game's Options.ini would. Stand-ins for the desktop's
message tools record what they were asked to show.
"""

import os
import pty
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

LAUNCHER = None

STAND_IN = '#!/bin/sh\npwd > "$QUOV_TEST_RECORD"\n'
# A message tool that records its name and arguments, one to a line, then
# exits with the given status (a notify-send without a notification daemon
# fails).
MESSAGE_TOOL = '#!/bin/sh\n{{ echo "${{0##*/}}"; printf "%s\\n" "$@"; }} > "$QUOV_TEST_SHOWN"\nexit {status}\n'
DESKTOP_TOOLS = ["notify-send", "zenity", "kdialog", "xmessage"]


class LauncherTest(unittest.TestCase):

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="quov launcher ")
        self.addCleanup(shutil.rmtree, self.work)
        self.bin = os.path.join(self.work, "bin")
        os.mkdir(self.bin)
        shutil.copy(LAUNCHER, os.path.join(self.bin, "quov-launcher"))
        game = os.path.join(self.bin, "quov")
        with open(game, "w") as f:
            f.write(STAND_IN)
        os.chmod(game, stat.S_IRWXU)
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        self.record = os.path.join(self.work, "record")

    def environment(self, xdg_data_home=None, home=None):
        env = {"PATH": "/usr/bin:/bin", "HOME": home or self.home,
               "QUOV_TEST_RECORD": self.record}
        if xdg_data_home is not None:
            env["XDG_DATA_HOME"] = xdg_data_home
        return env

    def launch(self, xdg_data_home):
        subprocess.run([os.path.join(self.bin, "quov-launcher")],
                       env=self.environment(xdg_data_home), cwd="/", check=True, timeout=30)
        with open(self.record) as f:
            return f.read().rstrip("\n")

    def tools(self, present, failing=()):
        """A PATH of the launcher's own tools (mkdir) and the message tools
        named in `present`, those in `failing` exiting with status 1."""
        tools = tempfile.mkdtemp(prefix="tools ", dir=self.work)
        os.symlink(shutil.which("mkdir"), os.path.join(tools, "mkdir"))
        for name in present:
            with open(os.path.join(tools, name), "w") as f:
                f.write(MESSAGE_TOOL.format(status=1 if name in failing else 0))
            os.chmod(os.path.join(tools, name), stat.S_IRWXU)
        return tools

    def launch_failing(self, home, path, on_terminal=False):
        """Runs the launcher where its folder cannot be made and returns its
        exit status, its stderr and what a message tool was asked to show."""
        env = self.environment(home=home)
        env["PATH"] = path
        env["QUOV_TEST_SHOWN"] = os.path.join(path, "shown")
        terminal = pty.openpty() if on_terminal else None
        try:
            done = subprocess.run([os.path.join(self.bin, "quov-launcher")], env=env, cwd="/",
                                  stderr=terminal[1] if terminal else subprocess.PIPE,
                                  text=True, timeout=30)
            if terminal:
                os.close(terminal[1])
                stderr = os.read(terminal[0], 4096).decode()
            else:
                stderr = done.stderr
        finally:
            if terminal:
                os.close(terminal[0])
        shown = None
        if os.path.exists(env["QUOV_TEST_SHOWN"]):
            with open(env["QUOV_TEST_SHOWN"]) as f:
                shown = f.read().splitlines()
        return done.returncode, stderr.strip(), shown

    def test_game_starts_in_its_data_folder(self):
        data = os.path.join(self.work, "data")
        default = os.path.join(self.home, ".local", "share", "quov")
        cases = [
            ("XDG_DATA_HOME set", data, os.path.join(data, "quov")),
            ("XDG_DATA_HOME unset", None, default),
            ("XDG_DATA_HOME empty", "", default),
            ("XDG_DATA_HOME relative, so ignored", "data", default),
        ]
        for name, xdg_data_home, folder in cases:
            with self.subTest(name):
                self.assertEqual(self.launch(xdg_data_home), folder)
                self.assertTrue(os.path.isdir(folder))

    def test_existing_folder_and_options_stay(self):
        folder = os.path.join(self.home, ".local", "share", "quov")
        os.makedirs(folder)
        options = os.path.join(folder, "Options.ini")
        with open(options, "wb") as f:
            f.write(b"[Options]\r\nname1=Ann\r\n")
        self.assertEqual(self.launch(None), folder)
        with open(options, "rb") as f:
            self.assertEqual(f.read(), b"[Options]\r\nname1=Ann\r\n")

    def test_folder_that_cannot_be_made_stops_the_launch(self):
        blocker = os.path.join(self.work, "file")
        with open(blocker, "w"):
            pass
        with self.assertRaises(subprocess.CalledProcessError):
            self.launch(blocker)
        self.assertFalse(os.path.exists(self.record))

    def unwritable_home(self):
        """A HOME in which nothing can be created, root included: a file."""
        home = os.path.join(self.work, "not a folder")
        with open(home, "w"):
            pass
        return home

    def test_unusable_folder_is_named_on_stderr_and_on_the_desktop(self):
        home = self.unwritable_home()
        folder = os.path.join(home, ".local", "share", "quov")
        message = f"quov-launcher: cannot create the game folder {folder}: Not a directory"
        cases = [
            # name, message tools present, failing, on a terminal, the tool that shows it
            ("notify-send first", DESKTOP_TOOLS, (), False, "notify-send"),
            ("no notification daemon, so zenity", DESKTOP_TOOLS, ("notify-send",), False,
             "zenity"),
            ("only kdialog", ["kdialog"], (), False, "kdialog"),
            ("only xmessage", ["xmessage"], (), False, "xmessage"),
            ("no message tool", [], (), False, None),
            ("on a terminal, stderr is enough", DESKTOP_TOOLS, (), True, None),
        ]
        for name, present, failing, on_terminal, shown_by in cases:
            with self.subTest(name):
                path = self.tools(present, failing)
                status, stderr, shown = self.launch_failing(home, path, on_terminal)
                self.assertNotEqual(status, 0)
                self.assertEqual(stderr, message)
                if shown_by is None:
                    self.assertIsNone(shown)
                else:
                    self.assertEqual(shown[0], shown_by)
                    self.assertTrue(any(message in argument for argument in shown[1:]), shown)
                self.assertFalse(os.path.exists(self.record))


if __name__ == "__main__":
    LAUNCHER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
