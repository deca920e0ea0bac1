"""The Debian package as a user installs it and as a Debian maintainer
checks it: built with CPack from the build directory, read back with
dpkg-deb, then put through lintian, appstreamcli, desktop-file-validate, man
and readelf.

    python3 package_test.py <cpack> <build directory> <application id> [-v]
"""

import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

CPACK = None
BUILD_DIR = None
APP_ID = None

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
MAN_PAGES = ["usr/share/man/man6/quov.6.gz", "usr/share/man/man6/quov-launcher.6.gz"]


def expected_files():
    """Every file the package installs, with whether it is executable."""
    files = {
        "usr/games/quov": True,
        "usr/games/quov-launcher": True,
        f"usr/share/applications/{APP_ID}.desktop": False,
        f"usr/share/metainfo/{APP_ID}.metainfo.xml": False,
        "usr/share/icons/hicolor/scalable/apps/quov.svg": False,
        "usr/share/doc/quov/README.md": False,
        "usr/share/doc/quov/docs/screenshot.png": False,
        "usr/share/doc/quov/docs/options-file.md": False,
        "usr/share/doc/quov/copyright": False,
        "usr/share/doc/quov/changelog.gz": False,
    }
    files.update({page: False for page in MAN_PAGES})
    files.update({f"usr/share/icons/hicolor/{n}x{n}/apps/quov.png": False for n in ICON_SIZES})
    return files


# The run-time libraries; the package needs no desktop tools to run.
DEPENDENCIES = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo",
                "fonts-liberation2"]
NOT_DEPENDENCIES = ["desktop-file-utils"]


def run(*command, env=None):
    done = subprocess.run(command, capture_output=True, text=True, timeout=240, env=env)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} failed:\n{done.stdout}{done.stderr}")
    return done.stdout, done.stderr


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
        return run("dpkg-deb", "-f", self.deb, name)[0].strip()

    def packaged(self, path):
        return os.path.join(self.root, path)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "quov")
        self.assertEqual(self.field("Section"), "games")
        declared = {re.split(r"[ (]", item.strip())[0]
                    for item in self.field("Depends").split(",")}
        self.assertLessEqual(set(DEPENDENCIES), declared)
        self.assertFalse(set(NOT_DEPENDENCIES) & declared)

    def test_file_list(self):
        files = {}
        for line in run("dpkg-deb", "-c", self.deb)[0].splitlines():
            mode, _, _, _, _, path = line.split(None, 5)
            if mode.startswith("-"):
                files[path.removeprefix("./")] = "x" in mode
        self.assertEqual(files, expected_files())

    def test_install_to_a_prefix_keeps_bin(self):
        """`cmake --install --prefix ~/.local` puts the game on PATH, and
        leaves the package's own files out."""
        prefix = os.path.join(self.work, "prefix")
        cmake = os.path.join(os.path.dirname(CPACK), "cmake")
        run(cmake, "--install", BUILD_DIR, "--prefix", prefix)
        installed = set()
        for directory, _, names in os.walk(prefix):
            installed |= {os.path.relpath(os.path.join(directory, n), prefix) for n in names}
        packaged = {path.replace("usr/games/", "bin/").removeprefix("usr/")
                    for path in expected_files()}
        self.assertEqual(installed, packaged - {"share/doc/quov/copyright",
                                                "share/doc/quov/changelog.gz"})

    def test_lintian_reports_nothing(self):
        """No error and no warning; an informational tag that stays must be
        overridden, with its reason, so none is reported either."""
        done = subprocess.run(["lintian", "--info", "--pedantic", self.deb],
                              capture_output=True, text=True, timeout=240)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
        self.assertEqual(tags, [], done.stdout + done.stderr)

    def test_metadata_validates_without_a_remark(self):
        cases = [
            # name, command, all it may print
            ("appstreamcli", ["appstreamcli", "validate", "--no-net", "--pedantic",
                              self.packaged(f"usr/share/metainfo/{APP_ID}.metainfo.xml")],
             "✔ Validation was successful."),
            ("desktop-file-validate", ["desktop-file-validate",
                                       self.packaged(f"usr/share/applications/{APP_ID}.desktop")],
             ""),
        ]
        for name, command, output in cases:
            with self.subTest(name):
                stdout, stderr = run(*command)
                self.assertEqual((stdout + stderr).strip(), output)

    def test_manual_pages_render_without_warnings(self):
        env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MAN_KEEP_FORMATTING="")
        for page in MAN_PAGES:
            with self.subTest(page):
                stdout, stderr = run("man", "--warnings", "-l", self.packaged(page), env=env)
                self.assertEqual(stderr, "")
                self.assertIn("NAME", stdout)

    def test_metainfo_changelog_and_manual_pages_agree_with_the_package(self):
        metainfo = ElementTree.parse(self.packaged(f"usr/share/metainfo/{APP_ID}.metainfo.xml"))
        self.assertEqual(metainfo.findtext("id"), APP_ID)
        self.assertEqual(metainfo.findtext("launchable"), f"{APP_ID}.desktop")
        versions = {"metainfo": metainfo.find("releases/release").get("version")}
        with gzip.open(self.packaged("usr/share/doc/quov/changelog.gz"), "rt") as f:
            versions["changelog"] = re.match(r"quov \(([^)]*)\)", f.readline()).group(1)
        for page in MAN_PAGES:
            with gzip.open(self.packaged(page), "rt", encoding="utf-8") as f:
                versions[page] = re.search(r'^\.TH .* "Quov ([^"]*)"', f.read(), re.M).group(1)
        self.assertEqual(versions, dict.fromkeys(versions, self.field("Version")))

    def test_desktop_entry_names_packaged_files(self):
        entry = desktop_entry(self.packaged(f"usr/share/applications/{APP_ID}.desktop"))
        self.assertEqual(entry["Categories"], "Game;ArcadeGame;SportsGame;")
        for key in ("Keywords", "Name[ru]", "Comment[ru]"):
            self.assertTrue(entry.get(key), f"no {key}")
        program = entry["Exec"].split()[0]
        self.assertTrue(os.access(self.packaged(f"usr/games/{program}"), os.X_OK),
                        f"Exec={entry['Exec']} is not in the package")
        self.assertTrue(os.path.exists(
            self.packaged(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg")))

    def test_icons_have_their_size_and_an_alpha_channel(self):
        rgba, grey_alpha = 6, 4
        for size in ICON_SIZES:
            with self.subTest(size=size):
                with open(self.packaged(f"usr/share/icons/hicolor/{size}x{size}/apps/quov.png"),
                          "rb") as f:
                    header = f.read(26)
                self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack(">II", header[16:24]), (size, size))
                self.assertIn(header[25], (rgba, grey_alpha))

    def test_game_is_hardened_and_carries_no_comment(self):
        game = self.packaged("usr/games/quov")
        dynamic = run("readelf", "--dynamic", game)[0]
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW")
        self.assertRegex(dynamic, r"\(FLAGS_1\)\s+Flags:.*\bPIE\b")
        symbols = run("readelf", "--dyn-syms", "--wide", game)[0]
        self.assertRegex(symbols, r"__\w+_chk\b", "no fortified libc call")
        self.assertRegex(symbols, r"__stack_chk_fail\b")
        sections = run("readelf", "--section-headers", "--wide", game)[0]
        self.assertNotIn(".comment", sections)
        self.assertIn("GNU_RELRO", run("readelf", "--program-headers", "--wide", game)[0])


if __name__ == "__main__":
    CPACK = sys.argv.pop(1)
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    APP_ID = sys.argv.pop(1)
    unittest.main()
