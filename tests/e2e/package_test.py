"""The Debian package as a user installs it: built with CPack from the build
directory, then read back with dpkg-deb.

    python3 package_test.py <cpack> <build directory> [-v]
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

CPACK = None
BUILD_DIR = None

# Every file the package installs, with whether it is executable.
EXPECTED_FILES = {
    "usr/bin/quov": True,
    "usr/bin/quov-launcher": True,
    "usr/share/applications/quov.desktop": False,
    "usr/share/icons/hicolor/64x64/apps/quov.png": False,
    "usr/share/doc/quov/README.md": False,
    "usr/share/doc/quov/docs/screenshot.png": False,
}
DEPENDENCIES = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo",
                "fonts-liberation2", "desktop-file-utils"]


def run(*command):
    done = subprocess.run(command, capture_output=True, text=True, timeout=240)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    return entry


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="quov-package-")
        try:
            run(CPACK, "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"),
                "-B", cls.work)
            debs = [name for name in os.listdir(cls.work) if name.endswith(".deb")]
            if len(debs) != 1:
                raise AssertionError(f"expected one package, CPack made {debs}")
            cls.deb = os.path.join(cls.work, debs[0])
            cls.root = os.path.join(cls.work, "root")
            run("dpkg-deb", "-x", cls.deb, cls.root)
        except BaseException:
            shutil.rmtree(cls.work)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def field(self, name):
        return run("dpkg-deb", "-f", self.deb, name).strip()

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "quov")
        self.assertEqual(self.field("Section"), "games")
        declared = {re.split(r"[ (]", item.strip())[0]
                    for item in self.field("Depends").split(",")}
        self.assertLessEqual(set(DEPENDENCIES), declared)

    def test_file_list(self):
        files = {}
        for line in run("dpkg-deb", "-c", self.deb).splitlines():
            mode, _, _, _, _, path = line.split(None, 5)
            if mode.startswith("-"):
                files[path.removeprefix("./")] = "x" in mode
        self.assertEqual(files, EXPECTED_FILES)

    def test_desktop_entry_is_valid_and_names_packaged_files(self):
        path = os.path.join(self.root, "usr/share/applications/quov.desktop")
        run("desktop-file-validate", path)
        entry = desktop_entry(path)
        self.assertIn("Game", entry["Categories"].split(";"))
        program = entry["Exec"].split()[0]
        self.assertTrue(os.access(os.path.join(self.root, "usr/bin", program), os.X_OK),
                        f"Exec={entry['Exec']} is not in the package")
        icon = os.path.join(self.root, "usr/share/icons/hicolor/64x64/apps", entry["Icon"] + ".png")
        with open(icon, "rb") as f:
            header = f.read(24)
        self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
        self.assertEqual(struct.unpack(">II", header[16:24]), (64, 64))


if __name__ == "__main__":
    CPACK = sys.argv.pop(1)
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    unittest.main()
