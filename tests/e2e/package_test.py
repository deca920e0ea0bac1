"""The Debian packages as `make package` leaves them (dpkg-buildpackage's
source package, the game's package and its debug symbols), checked as a
Debian maintainer checks them: lintian, dpkg-deb, appstreamcli,
desktop-file-validate, man and readelf. As root, the game's package is
also installed with apt-get, started from its desktop entry under Xvfb and
purged again.

    python3 package_test.py <package folder> <build directory> <source folder>
                            <application id> [-v]

Exits with 77, the skip status, when the package folder holds no packages,
or packages of other sources than the checkout's.
"""

import glob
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

from xsession import XClient, XServer, wait_for

PACKAGES = None
BUILD_DIR = None
SOURCE_DIR = None
APP_ID = None

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
MAN_PAGES = ["usr/share/man/man6/quov.6.gz", "usr/share/man/man6/quov-launcher.6.gz"]
DOCS = ["usr/share/doc/quov/README.md", "usr/share/doc/quov/docs/options-file.md"]


def expected_files():
    """Every file the game's package installs, with whether it is executable."""
    files = {
        "usr/games/quov": True,
        "usr/games/quov-launcher": True,
        f"usr/share/applications/{APP_ID}.desktop": False,
        f"usr/share/metainfo/{APP_ID}.metainfo.xml": False,
        "usr/share/icons/hicolor/scalable/apps/quov.svg": False,
        "usr/share/doc/quov/docs/screenshot.png": False,
        "usr/share/doc/quov/copyright": False,
        "usr/share/doc/quov/changelog.gz": False,
    }
    files.update({page: False for page in MAN_PAGES + DOCS})
    files.update({f"usr/share/icons/hicolor/{n}x{n}/apps/quov.png": False for n in ICON_SIZES})
    return files


# The run-time libraries; the package needs no desktop tools to run.
DEPENDENCIES = ["libqt6widgets6", "libqt6gui6", "libqt6core6", "libjpeg62-turbo",
                "fonts-liberation2"]
NOT_DEPENDENCIES = ["desktop-file-utils"]


def run(*command, env=None, cwd=None):
    done = subprocess.run(command, capture_output=True, text=True, timeout=240, env=env,
                          cwd=cwd)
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


def build_id(elf):
    notes = run("readelf", "--notes", "--wide", elf)[0]
    return re.search(r"Build ID: ([0-9a-f]+)", notes).group(1)


def package_files(deb):
    """The regular files of a .deb, each with whether it is executable."""
    files = {}
    for line in run("dpkg-deb", "-c", deb)[0].splitlines():
        mode, _, _, _, _, path = line.split(None, 5)
        if mode.startswith("-"):
            files[path.removeprefix("./")] = "x" in mode
    return files


def the_packages():
    """dpkg-buildpackage's output in the package folder, by kind, or None
    when there is none."""
    changes = glob.glob(os.path.join(PACKAGES, "quov_*.changes"))
    if len(changes) != 1:
        return None
    version = re.match(r"quov_([^_]+)_", os.path.basename(changes[0])).group(1)
    arch = run("dpkg", "--print-architecture")[0].strip()
    names = {
        "changes": f"quov_{version}_{arch}.changes",
        "buildinfo": f"quov_{version}_{arch}.buildinfo",
        "dsc": f"quov_{version}.dsc",
        "tarball": f"quov_{version}.tar.xz",
        "deb": f"quov_{version}_{arch}.deb",
        "dbgsym": f"quov-dbgsym_{version}_{arch}.deb",
    }
    return version, {kind: os.path.join(PACKAGES, name) for kind, name in names.items()}


class PackageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.version, cls.files = the_packages()
        cls.deb = cls.files["deb"]
        cls.work = tempfile.mkdtemp(prefix="quov-package-")
        try:
            cls.root = os.path.join(cls.work, "root")
            for kind in ("deb", "dbgsym"):
                run("dpkg-deb", "-x", cls.files[kind], cls.root)
        except BaseException:
            shutil.rmtree(cls.work)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def field(self, name, deb=None):
        return run("dpkg-deb", "-f", deb or self.deb, name)[0].strip()

    def packaged(self, path):
        return os.path.join(self.root, path)

    def test_build_leaves_every_file_the_changes_file_lists(self):
        for kind, path in self.files.items():
            with self.subTest(kind):
                self.assertTrue(os.path.isfile(path), f"{path} is missing")
        # The .changes file names the other five with their sizes and sums;
        # dpkg-source checks the .dsc against its tarball the same way.
        with open(self.files["changes"], encoding="utf-8") as f:
            listed = re.findall(r"^ [0-9a-f]{64} (\d+) (\S+)$", f.read(), re.M)
        others = {os.path.basename(p) for k, p in self.files.items() if k != "changes"}
        self.assertEqual({name for _, name in listed}, others)
        for size, name in listed:
            with self.subTest(name):
                self.assertEqual(os.path.getsize(os.path.join(PACKAGES, name)), int(size))
        run("dpkg-source", "--no-copy", "--no-check", "-x", self.files["dsc"],
            os.path.join(self.work, "unpacked"))
        self.assertTrue(os.path.isfile(os.path.join(self.work, "unpacked/debian/control")))

    def test_lintian_reports_nothing_on_the_four_files(self):
        """No tag at all, informational and pedantic ones included, on the
        source package, the upload and both binary packages."""
        four = [self.files[kind] for kind in ("dsc", "changes", "deb", "dbgsym")]
        done = subprocess.run(["lintian", "--pedantic", "-I", *four],
                              capture_output=True, text=True, timeout=240)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        tags = [line for line in done.stdout.splitlines() if re.match(r"[EWIPCOX]: ", line)]
        self.assertEqual(tags, [], done.stdout + done.stderr)

    def test_control_fields(self):
        self.assertEqual(self.field("Package"), "quov")
        self.assertEqual(self.field("Section"), "games")
        self.assertEqual(self.field("Version"), self.version)
        declared = {re.split(r"[ (]", item.strip())[0]
                    for item in self.field("Depends").split(",")}
        self.assertLessEqual(set(DEPENDENCIES), declared)
        self.assertFalse(set(NOT_DEPENDENCIES) & declared)
        self.assertEqual(self.field("Suggests"), "xwayland")

    def test_file_list(self):
        self.assertEqual(package_files(self.deb), expected_files())

    def test_debug_symbols_hold_the_games_build_id(self):
        game_id = build_id(self.packaged("usr/games/quov"))
        self.assertEqual(self.field("Build-Ids", self.files["dbgsym"]), game_id)
        self.assertEqual(self.field("Depends", self.files["dbgsym"]),
                         f"quov (= {self.version})")
        debug = f"usr/lib/debug/.build-id/{game_id[:2]}/{game_id[2:]}.debug"
        self.assertIn(debug, package_files(self.files["dbgsym"]))
        self.assertEqual(build_id(self.packaged(debug)), game_id)
        sections = run("readelf", "--section-headers", "--wide", self.packaged(debug))[0]
        self.assertIn(".debug_info", sections)
        # The game itself is stripped: its symbols are only in quov-dbgsym.
        game_sections = run("readelf", "--section-headers", "--wide",
                            self.packaged("usr/games/quov"))[0]
        self.assertNotIn(".debug_info", game_sections)
        self.assertNotIn(".symtab", game_sections)

    def test_links_of_the_installed_docs_resolve(self):
        for page in DOCS:
            path = self.packaged(page)
            with open(path, encoding="utf-8") as f:
                targets = re.findall(r"\]\(([^)\s]+)\)", f.read())
            self.assertTrue(targets, f"{page} has no link")
            for target in targets:
                with self.subTest(page=page, target=target):
                    self.assertNotRegex(target, r"^[a-z]+:", "the project has no public pages")
                    linked = os.path.join(os.path.dirname(path), target.partition("#")[0])
                    self.assertTrue(os.path.exists(linked), f"{target} is not installed")

    def test_install_to_a_prefix_keeps_bin(self):
        """`cmake --install --prefix ~/.local` puts the game on PATH, and
        leaves the package's own files out."""
        prefix = os.path.join(self.work, "prefix")
        run("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        installed = set()
        for directory, _, names in os.walk(prefix):
            installed |= {os.path.relpath(os.path.join(directory, n), prefix) for n in names}
        packaged = {path.replace("usr/games/", "bin/").removeprefix("usr/")
                    for path in expected_files()}
        self.assertEqual(installed, packaged - {"share/doc/quov/copyright",
                                                "share/doc/quov/changelog.gz"})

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
        self.assertEqual(versions, dict.fromkeys(versions, self.version))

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


def installed(package):
    done = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package],
                          capture_output=True, text=True)
    return done.returncode == 0 and done.stdout.endswith(" installed")


def apt_get(*arguments):
    """apt-get without questions, waiting for a lock another install holds."""
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    run("apt-get", "-q", "-y", "-o", "DPkg::Lock::Timeout=240", *arguments,
        env=env, cwd=PACKAGES)


@unittest.skipUnless(os.geteuid() == 0, "installing the package needs root: not tried")
class InstalledPackageTest(unittest.TestCase):
    """The package installed as a user installs it, played from its desktop
    entry and purged, leaving nothing of it behind."""

    @classmethod
    def setUpClass(cls):
        if installed("quov"):
            raise unittest.SkipTest("quov is installed on this machine already: "
                                    "not installed and purged again here")
        cls.version, cls.files = the_packages()
        cls.listed = set(package_files(cls.files["deb"]))
        apt_get("install", "--no-install-recommends", "./" + os.path.basename(cls.files["deb"]))
        cls.addClassCleanup(cls.purge)

    @classmethod
    def purge(cls):
        if installed("quov"):
            apt_get("purge", "quov")

    def test_starts_from_its_desktop_entry_and_leaves_nothing_when_purged(self):
        self.assertTrue(installed("quov"))
        home = tempfile.mkdtemp(prefix="quov-home-")
        self.addCleanup(shutil.rmtree, home)
        entry = desktop_entry(f"/usr/share/applications/{APP_ID}.desktop")
        server = XServer()
        self.addCleanup(server.stop)
        env = server.environment()
        # The desktop's environment: PATH as Debian's login shells set it,
        # the game's folder beneath a scratch home.
        env.update(HOME=home, PATH="/usr/local/bin:/usr/bin:/bin:/usr/games")
        env.pop("XDG_DATA_HOME", None)
        game = subprocess.Popen(entry["Exec"].split(), env=env, cwd="/",
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.addCleanup(lambda: game.poll() is None and game.kill())
        x = XClient(server)
        self.addCleanup(x.close)
        window = x.wait_window("Quov")
        options = os.path.join(home, ".local/share/quov/Options.ini")
        wait_for(lambda: os.path.isfile(options), "the options file in the game's folder")
        x.close_box(window)
        _, errors = game.communicate(timeout=60)
        self.assertEqual(game.returncode, 0, errors)

        self.purge()
        self.assertFalse(installed("quov"))
        left = {path for path in self.listed if os.path.lexists("/" + path)}
        self.assertEqual(left, set(), "files of the purged package are still there")
        self.assertEqual(subprocess.run(["dpkg-query", "-W", "quov"],
                                        capture_output=True).returncode, 1,
                         "dpkg still knows the package")

    def test_autopkgtest_passes_against_the_installed_package(self):
        """The source package's own test, run by autopkgtest on this machine
        (its null runner) against the installed package."""
        scratch = tempfile.mkdtemp(prefix="quov-autopkgtest-")
        self.addCleanup(shutil.rmtree, scratch)
        output = os.path.join(scratch, "output")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        done = subprocess.run(["autopkgtest", "--no-built-binaries", "--output-dir", output,
                               SOURCE_DIR, "--", "null"],
                              capture_output=True, text=True, timeout=240, env=env)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        with open(os.path.join(output, "summary"), encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["version-and-headless-start", "PASS"])
        with open(os.path.join(output, "version-and-headless-start-stdout"),
                  encoding="utf-8") as f:
            self.assertIn(f"quov {self.version}", f.read())

if __name__ == "__main__":
    PACKAGES = os.path.abspath(sys.argv.pop(1))
    BUILD_DIR = os.path.abspath(sys.argv.pop(1))
    SOURCE_DIR = os.path.abspath(sys.argv.pop(1))
    APP_ID = sys.argv.pop(1)
    if the_packages() is None:
        print(f"no packages in {PACKAGES}: make package builds them; skipped")
        sys.exit(77)
    state = run(os.path.join(SOURCE_DIR, "scripts/build-package"), "--state")[0]
    with open(os.path.join(PACKAGES, "source-state"), encoding="utf-8") as f:
        if f.read() != state:
            print(f"the packages in {PACKAGES} are of other sources than the checkout's:"
                  " make package builds them anew; skipped")
            sys.exit(77)
    unittest.main()
