"""The desktop launcher: which folder it starts the game in.

    python3 launcher_test.py <quov-launcher> [-v]

The launcher is copied next to a stand-in `quov` that records its working
directory, as the real game's Options.ini would.
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

LAUNCHER = None

STAND_IN = '#!/bin/sh\npwd > "$QUOV_TEST_RECORD"\n'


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

    def launch(self, xdg_data_home):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "QUOV_TEST_RECORD": self.record}
        if xdg_data_home is not None:
            env["XDG_DATA_HOME"] = xdg_data_home
        subprocess.run([os.path.join(self.bin, "quov-launcher")], env=env, cwd="/",
                       check=True, timeout=30)
        with open(self.record) as f:
            return f.read().rstrip("\n")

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


if __name__ == "__main__":
    LAUNCHER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
