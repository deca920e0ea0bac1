"""The options file as the game meets it from outside: killed at random
moments while it writes, two copies writing at once, huge files and files a
Windows editor saved as "Unicode". The writes are slowed from outside with
strace, so that a kill or a second copy finds them half way.

    python3 options_file_test.py <path to quov> [-v] [TestCase[.test]...]
"""

import os
import random
import re
import shutil
import signal
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
from xsession import Game, XClient, XServer, wait_for, wait_stable  # noqa: E402

GAME = None

KEY_D, KEY_O, KEY_S = 40, 32, 39
MAIN_TITLE = "Quov"
SETTINGS_TITLE = "Настройки"
APPLICATION_TITLE = "quov"
SPLASH_SIZE = (169, 49)
SETTINGS_APPLY = (136 + 48, 208 + 12)
CLIENT_HEIGHT = 454
BAR_TOP = 413
BAR_HEIGHT = 41
LIMIT = 1024 * 1024
DEFAULT_TEXT = ("[Options]\r\nname1=Player1\r\nname2=Player2\r\n"
                "speedball=5\r\nspeed=5\r\nscore=5\r\n")
DEFAULT_OPTIONS = DEFAULT_TEXT.encode()
# A file the game never writes itself, each of its values unlike the
# defaults, and its numbers beyond the sliders' range. After Defaults, and
# after Settings applied unchanged:
HAND_WRITTEN = (b"; kept by hand\r\n[Options]\r\nname2=Bob\r\nname1=Ann\r\n"
                b"speedball=30\r\nspeed=70\r\nscore=20\r\n\r\n[Other]\r\nkey=value\r\n")
HAND_WRITTEN_DEFAULTS = (b"; kept by hand\r\n[Options]\r\nname2=Player2\r\nname1=Player1\r\n"
                         b"speedball=5\r\nspeed=5\r\nscore=5\r\n\r\n[Other]\r\nkey=value\r\n")
HAND_WRITTEN_APPLIED = (b"; kept by hand\r\n[Options]\r\nname2=Bob\r\nname1=Ann\r\n"
                        b"speedball=5\r\nspeed=5\r\nscore=5\r\n\r\n[Other]\r\nkey=value\r\n")
TEMPORARY = re.compile(r"^\.Options\.ini\.[A-Za-z0-9]{6}$")
# The calls that put the options file on disk, each made to take this long.
SLOWED = "pwrite64,fsync,ftruncate,rename,renameat2,link,unlink"
SLOWED_US = 30000


# scripts/install-deps installs strace; where it is missing these tests say so.
needs_strace = unittest.skipUnless(shutil.which("strace"), "strace is not installed")


def slowed(calls=SLOWED, microseconds=SLOWED_US):
    """The strace command that runs the game with its file writes slowed."""
    return ["strace", "-qq", "-o", "/dev/null",
            "-e", f"inject={calls}:delay_enter={microseconds}"]


def traced_child(game):
    """The game's own process id under strace, if it runs."""
    try:
        with open(f"/proc/{game.process.pid}/task/{game.process.pid}/children") as f:
            pids = f.read().split()
    except OSError:
        return None
    return int(pids[0]) if pids else None


def traced_pid(game):
    """The game's own process id under strace, once strace has started it."""
    return wait_for(lambda: traced_child(game), "strace to start the game")


def stop(game):
    """Ends the game, under strace too: strace, told to end, would leave it
    running."""
    pid = traced_child(game) if game.traced else None
    if pid is not None:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    game.stop()


def lines_of(content):
    """The lines of a file's text, blanks at its end dropped: a rewrite in
    place may leave them there, and readers skip them."""
    return content.rstrip(b" ").splitlines(keepends=True)


def rewrite(path, content):
    """Rewrites the file in place, so that a second link stays one."""
    with open(path, "r+b") as f:
        f.truncate(0)
        f.write(content)


def temporaries(directory):
    return [name for name in os.listdir(directory) if TEMPORARY.match(name)]


def utf16le(text):
    return b"\xFF\xFE" + text.encode("utf-16-le")


class OptionsFileTestCase(unittest.TestCase):
    """Each test has its own X server."""

    def setUp(self):
        self.server = XServer()
        self.addCleanup(self.server.stop)
        self.x = XClient(self.server)
        self.addCleanup(self.x.close)

    def launch(self, options=None, directory=None, prefix=(), binary=None):
        game = Game(binary or GAME, self.server, options, directory=directory, prefix=prefix)
        game.traced = bool(prefix)
        self.addCleanup(stop, game)
        return game

    def folder(self):
        """A game folder of the test's own, removed at its end."""
        directory = tempfile.mkdtemp(prefix="quov-e2e-")
        self.addCleanup(shutil.rmtree, directory, True)
        return directory

    def error_boxes(self):
        return [w for w in self.x.visible(APPLICATION_TITLE) if (w.width, w.height) != SPLASH_SIZE]

    def main_window_of(self, game, known=()):
        """The game's main window, not among `known`; fails when an error box
        comes instead, as it would at start-up."""
        def shown():
            if game.process.poll() is not None:
                raise AssertionError(f"the game exited with {game.process.returncode}")
            boxes = self.error_boxes()
            if boxes:
                raise AssertionError(f"an error box at start-up: {boxes}")
            return next((w for w in self.x.visible(MAIN_TITLE) if w.id not in known), None)
        return wait_for(shown, "the main window")

    def command(self, window, menu_key, item_key):
        """A menu command from the keyboard: Alt and the menu's letter, then
        the item's once the menu is open; returns when it has closed."""
        known = {w.id for w in self.x.visible()}
        self.x.focus(window)
        self.x.with_alt(menu_key)
        menu = wait_for(lambda: next((w for w in self.x.visible() if w.id not in known), None),
                        "the menu to open")
        self.x.tap(item_key)
        wait_for(lambda: menu.id not in {w.id for w in self.x.visible()}, "the menu to close")

    def restore_defaults(self, window):
        self.command(window, KEY_O, KEY_D)

    def open_settings(self, window):
        self.command(window, KEY_O, KEY_S)
        return wait_for(lambda: next((w for w in self.x.visible(SETTINGS_TITLE)), None),
                        "the Settings dialog")

    def close(self, window):
        self.x.close_box(window)
        wait_for(lambda: window.id not in {w.id for w in self.x.visible()}, f"{window} to close")

    def apply(self, dialog):
        self.x.click(dialog.x + SETTINGS_APPLY[0], dialog.y + SETTINGS_APPLY[1])

    def assert_old_or_new(self, content, old, new, what):
        """Every line whole: each is a line of the old file or of the new one,
        and each key at most once."""
        allowed = set(lines_of(old)) | set(lines_of(new))
        lines = lines_of(content)
        self.assertTrue(all(line in allowed for line in lines), f"{what}: a damaged line in {content!r}")
        keys = [line.split(b"=")[0] for line in lines if b"=" in line]
        self.assertEqual(len(keys), len(set(keys)), f"{what}: a key twice in {content!r}")

    def assert_next_start_is_clean(self, directory, wanted):
        """Starts the game again: it comes up without an error box, and its
        next write leaves no temporary behind."""
        game = self.launch(directory=directory)
        try:
            self.restore_defaults(self.main_window_of(game))
            # A temporary of the write itself comes and goes; a dead writer's
            # would stay.
            wait_for(lambda: not temporaries(directory) and lines_of(game.options()) == lines_of(wanted),
                     f"the file to read {wanted!r} with no temporary beside it")
        finally:
            game.stop()


@needs_strace
class KilledWritesTest(OptionsFileTestCase):
    """SIGKILL at seeded random moments while the file is written."""

    ROUNDS = 8

    def test_killed_first_start_leaves_no_file_or_the_whole_one(self):
        noise = random.Random(13)
        seen = {"no file": 0, "whole file": 0}
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                directory = self.folder()
                game = self.launch(directory=directory, prefix=slowed())
                time.sleep(noise.uniform(0.0, 1.0))
                os.kill(traced_pid(game), signal.SIGKILL)
                stop(game)
                path = os.path.join(directory, "Options.ini")
                if os.path.exists(path):
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), DEFAULT_OPTIONS, "a part of the first file")
                    seen["whole file"] += 1
                else:
                    seen["no file"] += 1
                self.assert_next_start_is_clean(directory, DEFAULT_OPTIONS)
        sys.stderr.write(f"first starts killed: {seen}\n")

    def test_a_first_start_syncs_at_most_twice(self):
        directory = self.folder()
        log = os.path.join(directory, "syncs.log")
        game = self.launch(directory=directory, prefix=[
            "strace", "-f", "-qq", "-o", log, "-e", "trace=fsync,fdatasync,sync,syncfs,sync_file_range,msync"])
        self.main_window_of(game)
        self.assertEqual(game.options(), DEFAULT_OPTIONS)
        stop(game)
        with open(log) as f:
            syncs = [line for line in f if "sync" in line]
        self.assertLessEqual(len(syncs), 2, "".join(syncs))

    def killed_commands(self, in_place, command, new):
        noise = random.Random(1300 + 2 * in_place + (new == HAND_WRITTEN_APPLIED))
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                directory = self.folder()
                game = self.launch(HAND_WRITTEN, directory=directory, prefix=slowed())
                try:
                    if in_place:
                        os.link(game.options_path, os.path.join(directory, "backup.ini"))
                    command(self.main_window_of(game))
                    time.sleep(noise.uniform(0.0, 0.7))
                    os.kill(traced_pid(game), signal.SIGKILL)
                finally:
                    stop(game)
                self.assert_old_or_new(game.options(), HAND_WRITTEN, new, f"round {round_}")
                if in_place:
                    self.assertEqual(os.stat(game.options_path).st_nlink, 2, "the file lost its second link")
                self.assert_next_start_is_clean(directory, HAND_WRITTEN_DEFAULTS)

    def settings_applied(self, window):
        self.apply(self.open_settings(window))

    def test_killed_defaults_on_the_rename_path(self):
        self.killed_commands(False, self.restore_defaults, HAND_WRITTEN_DEFAULTS)

    def test_killed_defaults_in_place(self):
        self.killed_commands(True, self.restore_defaults, HAND_WRITTEN_DEFAULTS)

    def test_killed_settings_on_the_rename_path(self):
        self.killed_commands(False, self.settings_applied, HAND_WRITTEN_APPLIED)

    def test_killed_settings_in_place(self):
        self.killed_commands(True, self.settings_applied, HAND_WRITTEN_APPLIED)


class SimultaneousAppliesTestCase(OptionsFileTestCase):
    """Two copies of the game in one folder apply their settings at once."""

    ROUNDS = 6
    # What each copy's dialog shows, and so writes back.
    FIRST = b"[Options]\r\nname1=Ann\r\nname2=Bob\r\nspeedball=3\r\nspeed=7\r\nscore=2\r\n"
    SECOND = b"[Options]\r\nname1=Dorothea\r\nname2=Eve\r\nspeedball=9\r\nspeed=1\r\nscore=10\r\n"
    # Neither copy's values, so that both change every line.
    THIRD = b"[Options]\r\nname1=Cid\r\nname2=Dee\r\nspeedball=4\r\nspeed=6\r\nscore=8\r\n"
    TABS_TO_APPLY = 4
    KEY_TAB, KEY_RETURN = 23, 36

    def applied_at_once(self, in_place, prepare=None, second_prefix=None, second_binary=None):
        """`prepare(directory, path)` sets the folder up before the copies
        start; `second_prefix` runs the second copy, slowed by default, and
        `second_binary` is its program, the game's own by default."""
        for round_ in range(self.ROUNDS):
            with self.subTest(round=round_):
                directory = self.folder()
                path = os.path.join(directory, "Options.ini")
                with open(path, "wb") as f:
                    f.write(self.FIRST)
                if in_place:
                    os.link(path, os.path.join(directory, "backup.ini"))
                if prepare is not None:
                    prepare(directory, path)
                first = self.launch(directory=directory, prefix=slowed())
                second = None
                try:
                    first_window = self.main_window_of(first)
                    # Slowed unlike the first, so that the two do not keep in
                    # step and a read falls between the other's writes.
                    second = self.launch(directory=directory, prefix=second_prefix or slowed(
                        microseconds=SLOWED_US * 3 // 2 + 1000), binary=second_binary)
                    second_window = self.main_window_of(second, known={first_window.id})

                    dialogs = []
                    for window, content in ((first_window, self.FIRST), (second_window, self.SECOND)):
                        rewrite(path, content)
                        known = {d.id for d in dialogs}
                        self.command(window, KEY_O, KEY_S)
                        dialog = wait_for(lambda: next((w for w in self.x.visible(SETTINGS_TITLE)
                                                        if w.id not in known), None), "the dialog")
                        self.x.focus(dialog)
                        for _ in range(self.TABS_TO_APPLY):
                            self.x.tap(self.KEY_TAB)
                        dialogs.append(dialog)
                    rewrite(path, self.THIRD)
                    for dialog in dialogs:
                        self.x.focus(dialog)
                        self.x.tap(self.KEY_RETURN)
                    wait_for(lambda: not self.x.visible(SETTINGS_TITLE), "both dialogs to close")

                    with open(path, "rb") as f:
                        content = f.read()
                    self.assert_old_or_new(content, self.FIRST, self.SECOND, f"round {round_}")
                    self.assertEqual(len(lines_of(content)), len(lines_of(self.FIRST)),
                                     f"a line missing from {content!r}")
                    self.assertEqual(self.error_boxes(), [], "a load after the dialog failed")
                    if in_place:
                        self.assertEqual(os.stat(path).st_nlink, 2)
                finally:
                    stop(first)
                    if second is not None:
                        stop(second)


@needs_strace
class TwoCopiesTest(SimultaneousAppliesTestCase):

    def test_every_line_stays_whole_on_the_rename_path(self):
        self.applied_at_once(False)

    def test_every_line_stays_whole_in_place(self):
        self.applied_at_once(True)


@needs_strace
class HugeFileTest(OptionsFileTestCase):
    """Files far larger than an options file can be."""

    MEMORY_LIMIT_KIB = 100 * 1024

    def make_sparse(self, path):
        with open(path, "wb") as f:
            f.write(DEFAULT_OPTIONS)
            f.truncate(4 << 30)

    def make_dense(self, path):
        with open(path, "wb") as f:
            f.write(DEFAULT_OPTIONS)
            block = b";" * (1 << 20)
            for _ in range(200):
                f.write(block)
            # On disk before it is measured: until the kernel writes it back,
            # the file system may still change how many blocks it holds.
            f.flush()
            os.fsync(f.fileno())

    @staticmethod
    def bytes_read(log, path):
        """What the traced reads took from the file at `path`."""
        opened = set()
        total = 0
        with open(log) as f:
            for line in f:
                if line.startswith("openat(") and f'"{path}"' in line:
                    result = line.rsplit("= ", 1)[1].split()[0]
                    if result.isdigit():
                        opened.add(result)
                elif line.startswith("read("):
                    fd = line[len("read("):].split(",", 1)[0]
                    result = line.rsplit("= ", 1)[1].split()[0]
                    if fd in opened and result.isdigit():
                        total += int(result)
                elif line.startswith("close("):
                    opened.discard(line[len("close("):].split(")", 1)[0])
        return total

    @staticmethod
    def resident_kib(pid):
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise AssertionError("no VmRSS")

    def test_the_game_reads_at_most_the_limit_and_defaults_change_nothing(self):
        for make in (self.make_sparse, self.make_dense):
            with self.subTest(file=make.__name__):
                directory = self.folder()
                path = os.path.join(directory, "Options.ini")
                make(path)
                before = os.stat(path)
                log = os.path.join(directory, "reads.log")
                game = self.launch(directory=directory, prefix=[
                    "strace", "-qq", "-o", log, "-e", "trace=openat,read,close", "-e", "signal=none"])
                # Too large to be an options file, it reads as none: the
                # start-up load finds no ball speed and says so.
                box = wait_for(lambda: next(iter(self.error_boxes()), None), "the start-up error box")
                self.close(box)
                window = self.main_window_of(game)
                self.assertLess(self.resident_kib(traced_pid(game)), self.MEMORY_LIMIT_KIB)

                self.restore_defaults(window)
                box = wait_for(lambda: next(iter(self.error_boxes()), None),
                               "the error box of the failed write")
                self.close(box)
                after = os.stat(path)
                self.assertEqual((after.st_ino, after.st_size, after.st_mtime_ns, after.st_blocks),
                                 (before.st_ino, before.st_size, before.st_mtime_ns, before.st_blocks))
                self.assertEqual(temporaries(directory), [])
                stop(game)
                self.assertLessEqual(self.bytes_read(log, path), LIMIT)


class WindowsUnicodeTest(OptionsFileTestCase):
    """A file saved as "Unicode" by a Windows editor: UTF-16LE with its mark."""

    TEXT = ("[Options]\r\nname1=Игорь\r\nname2=Пётр\r\n"
            "speedball=5\r\nspeed=5\r\nscore=5\r\n")

    def shown(self, options):
        """The score bar and the Settings dialog of a game over the file."""
        game = self.launch(options)
        window = self.main_window_of(game)
        menu_height = window.height - CLIENT_HEIGHT
        rows = slice((menu_height + BAR_TOP) * window.width * 3, (menu_height + BAR_TOP + BAR_HEIGHT) * window.width * 3)
        # Once drawn, a picture stays as it is: nothing moves before a key.
        bar = wait_stable(lambda: self.x.screenshot(window).rgb[rows], "the score bar")
        dialog = self.open_settings(window)
        shot = wait_stable(lambda: self.x.screenshot(dialog).rgb, "the dialog")
        self.close(dialog)
        return game, window, bar, shot

    def test_names_show_as_from_utf8_and_defaults_keep_the_file_utf16(self):
        utf8_game, _, utf8_bar, utf8_dialog = self.shown(self.TEXT.encode())
        utf8_game.stop()
        game, window, bar, dialog = self.shown(utf16le(self.TEXT))
        self.assertTrue(bar == utf8_bar, "the score bar differs from the one of a UTF-8 file")
        self.assertTrue(dialog == utf8_dialog, "the dialog differs from the one of a UTF-8 file")

        self.restore_defaults(window)
        wanted = utf16le(DEFAULT_TEXT)
        wait_for(lambda: game.options() == wanted, f"the file to read {wanted!r}")


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    unittest.main()
