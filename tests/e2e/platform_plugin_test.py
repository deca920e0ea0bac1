"""The game on a machine without Qt's platform plugins: one line that names
what is missing, and exit status 1 instead of Qt's abort. The plugins are
hidden from the game alone, by an empty folder mounted over Qt's platforms
folder in a mount namespace of the test's own (QT_PLUGIN_PATH only adds
folders to Qt's search). Where no such namespace may be made the test is
skipped, with exit status 77.

    python3 platform_plugin_test.py <path to quov> <Qt's platforms folder> [-v]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from xsession import run_tests

GAME = None
PLATFORMS = None


def in_own_namespace():
    """The command that runs a program in a mount namespace of its own: as
    root directly, otherwise as root of a user namespace of its own."""
    return ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--map-root-user", "--mount"]


class PlatformPluginTest(unittest.TestCase):

    def setUp(self):
        if not shutil.which("unshare"):
            self.skipTest("unshare (util-linux) is not installed")
        self.empty = tempfile.mkdtemp(prefix="quov-no-plugins-")
        self.addCleanup(os.rmdir, self.empty)
        hiding = subprocess.run([*in_own_namespace(), "mount", "--bind", self.empty, PLATFORMS],
                                capture_output=True, text=True, timeout=30)
        if hiding.returncode != 0:
            self.skipTest(f"cannot mount over {PLATFORMS} in a namespace of our own: "
                          f"{hiding.stderr.strip()}")

    def run_without_plugins(self, args):
        """Runs the game with the platforms folder hidden; its exit status
        and the first line it printed."""
        env = {k: v for k, v in os.environ.items() if not k.startswith("QT_")}
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        done = subprocess.run(
            [*in_own_namespace(), "sh", "-c", 'mount --bind "$0" "$1" && exec "$2" "$@"',
             self.empty, PLATFORMS, GAME, *args],
            env=env, capture_output=True, text=True, timeout=30)
        return done.returncode, (done.stdout + done.stderr).partition("\n")[0]

    def test_a_missing_plugin_is_named(self):
        start = "quov: cannot use the platform"
        cases = [
            # name, arguments, first line
            ("Wayland", ["-platform", "wayland"],
             f'{start} "wayland": Qt has no plugin for it (the qt6-wayland package)'),
            ("X11, with no other", [], f'{start} "xcb": Qt has no plugin for it nor for any other'),
        ]
        for name, args, first_line in cases:
            with self.subTest(name):
                self.assertEqual(self.run_without_plugins(args), (1, first_line))


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    PLATFORMS = sys.argv.pop(1)
    run_tests()
