"""The options file on a machine shared with other users: links they plant,
locks they hold, leftovers they leave, and what a save must keep of a file
(its ACL, extended attributes, attribute flags, owner) or of where it stands
(a file mounted on its own, as a container's file volume is).

Every test needs root and the user nobody; the planted link also needs
fs.protected_symlinks, which it sets and puts back, and the mounted file a
bind mount. Where the machine lacks them the tests are skipped, and a run in
which every test was skipped exits with 77.

    python3 shared_machine_test.py <path to quov> [-v] [TestCase[.test]...]
"""

import array
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
import options_file_test  # noqa: E402
from options_file_test import (HAND_WRITTEN, HAND_WRITTEN_DEFAULTS, OptionsFileTestCase,  # noqa: E402
                               SimultaneousAppliesTestCase, needs_strace, slowed, temporaries)
from xsession import change_setting, run_tests, wait_for  # noqa: E402

NOBODY = 65534
PROTECTED_SYMLINKS = "/proc/sys/fs/protected_symlinks"
FS_IOC_GETFLAGS = 0x80086601
# The holder runs as nobody, who may not reach a Python of root's own.
SYSTEM_PYTHON = "/usr/bin/python3"
LOCK_FAILURES = ("EAGAIN", "EWOULDBLOCK", "EACCES")

needs_root = unittest.skipUnless(os.geteuid() == 0 and shutil.which("setpriv"),
                                 "needs root, and setpriv to act as nobody")


def as_nobody(*command):
    return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]


def run_as_nobody(*command):
    subprocess.run(as_nobody(*command), check=True, capture_output=True)


def cannot_run(prefix, binary):
    """Why the binary cannot run under the prefix that changes the user, or
    None when it can."""
    done = subprocess.run([*prefix, binary, "--version"], capture_output=True)
    return done.returncode and (done.stderr.decode(errors="replace").strip()
                                or f"exit status {done.returncode}")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_file(path, content):
    with open(path, "wb") as f:
        f.write(content)


def attributes_of(path):
    """Everything of a file that a save must keep: mode, owner, group, every
    extended attribute (the ACL among them) and the attribute flags."""
    info = os.stat(path)
    attributes = {name: os.getxattr(path, name) for name in os.listxattr(path)}
    flags = array.array("i", [0])
    with open(path, "rb") as f:
        try:
            fcntl.ioctl(f.fileno(), FS_IOC_GETFLAGS, flags)
        except OSError:
            flags[0] = -1
    return {"mode": oct(info.st_mode), "owner": (info.st_uid, info.st_gid), "xattrs": attributes,
            "flags": flags[0]}


class SharedMachineTestCase(OptionsFileTestCase):

    def game_for(self, prefix):
        """The game's binary, or one that the user `prefix` runs as can
        reach. A clone in a folder only its owner may enter is out of that
        user's reach; then a copy in a folder of the test's own that
        everybody may enter runs instead, since the binary links only the
        system's libraries. It keeps its name, which titles the messages.
        Skipped when even the copy cannot run."""
        game = options_file_test.GAME
        why = cannot_run(prefix, game)
        if not why:
            return game
        directory = self.folder(0o755)
        copy = os.path.join(directory, os.path.basename(game))
        shutil.copy(game, copy)
        why_not_the_copy = cannot_run(prefix, copy)
        if why_not_the_copy:
            self.skipTest(f"{' '.join(prefix)} cannot run {game} ({why}), "
                          f"nor a copy in {directory} ({why_not_the_copy})")
        return copy

    def folder(self, mode=0o755):
        directory = super().folder()
        os.chmod(directory, mode)
        return directory

    def file(self, path, content, mode=0o644, owner=(0, 0)):
        write_file(path, content)
        os.chown(path, *owner)
        os.chmod(path, mode)

    def start_without_errors(self, directory):
        game = self.launch(directory=directory)
        return game, self.main_window_of(game)

    def restore_defaults_without_errors(self, window):
        self.restore_defaults(window)
        self.assertEqual(self.error_boxes(), [], "Defaults reported an error")

    def closed_error_box(self, what):
        box = wait_for(lambda: next(iter(self.error_boxes()), None), what)
        self.close(box)


@needs_root
class PlantedLinkTest(SharedMachineTestCase):
    """A link another user planted in a sticky world-writable folder, such as
    /tmp, is followed only as the kernel would follow it."""

    def setUp(self):
        super().setUp()
        try:
            self.addCleanup(change_setting(PROTECTED_SYMLINKS, "1"))
        except OSError as e:
            self.skipTest(f"cannot set fs.protected_symlinks: {e}")
        self.secret = self.folder(0o700)

    def test_a_planted_link_is_not_followed(self):
        victim = os.path.join(self.secret, "victim.conf")
        self.file(victim, b"secret\n", 0o600)
        for target in (victim, os.path.join(self.secret, "missing.conf")):
            with self.subTest(target=os.path.basename(target)):
                sticky = self.folder(0o1777)
                link = os.path.join(sticky, "Options.ini")
                run_as_nobody("ln", "-s", target, link)
                self.assertNotEqual(subprocess.run(["cat", link], capture_output=True).returncode, 0,
                                    "the kernel followed the planted link")
                game = self.launch(directory=sticky)
                # As for a file the game may not read: the start-up error,
                # then the window, and Defaults fails.
                self.closed_error_box("the start-up error box")
                window = self.main_window_of(game)
                self.restore_defaults(window)
                self.closed_error_box("the error box of the failed write")
                game.stop()
                self.assertEqual(sorted(os.listdir(self.secret)), ["victim.conf"])
                self.assertEqual(read_file(victim), b"secret\n")
                self.assertEqual(os.readlink(link), target)

    def test_the_players_own_link_stays_a_link_and_its_target_gets_the_text(self):
        sticky = self.folder(0o1777)
        link = os.path.join(sticky, "Options.ini")
        target = os.path.join(self.secret, "own.ini")
        self.file(target, HAND_WRITTEN, 0o600)
        os.symlink(target, link)
        _, window = self.start_without_errors(sticky)
        self.restore_defaults_without_errors(window)
        wait_for(lambda: read_file(target) == HAND_WRITTEN_DEFAULTS, "the target to get the defaults")
        self.assertEqual(os.readlink(link), target)


@needs_root
class OthersLockTest(SharedMachineTestCase):
    """Another user, who may read the folder and the file but not write the
    file, holds every lock that reading allows."""

    HOLDER = """
import fcntl, glob, os, struct, sys, time
directory = sys.argv[1]
held = [os.open(directory, os.O_RDONLY)]
held.append(os.open(os.path.join(directory, "Options.ini"), os.O_RDONLY))
for path in glob.glob(os.path.join(directory, ".Options.ini*")):
    try:
        held.append(os.open(path, os.O_RDONLY))
    except OSError:
        pass
for fd in held:
    fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
fcntl.lockf(held[1], fcntl.LOCK_SH | fcntl.LOCK_NB)
print("held", flush=True)
time.sleep(600)
"""

    @needs_strace
    def test_another_users_lock_costs_nothing(self):
        directory = self.folder(0o755)
        self.file(os.path.join(directory, "Options.ini"), HAND_WRITTEN)
        # Once the game has written the file, whatever it keeps beside it
        # is there for the holder to try too.
        _, window = self.start_without_errors(directory)
        self.restore_defaults_without_errors(window)
        self.close(window)
        self.file(os.path.join(directory, "Options.ini"), HAND_WRITTEN)

        holder = subprocess.Popen(as_nobody(SYSTEM_PYTHON, "-c", self.HOLDER, directory),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        if holder.stdout.readline() != b"held\n":
            self.fail(f"the holder took no lock: {holder.communicate()[1].decode(errors='replace')}")

        log = os.path.join(tempfile.mkdtemp(prefix="quov-locks-"), "locks.log")
        self.addCleanup(shutil.rmtree, os.path.dirname(log))
        game = self.launch(directory=directory, prefix=[
            "strace", "-f", "-qq", "-o", log, "-e", "trace=flock,fcntl", "-e", "signal=none"])
        self.restore_defaults_without_errors(self.main_window_of(game))
        wait_for(lambda: game.options() == HAND_WRITTEN_DEFAULTS, "the defaults to be saved")
        options_file_test.stop(game)
        with open(log) as f:
            waits = [line for line in f if ("flock(" in line or "SETLK" in line)
                     and any(error in line for error in LOCK_FAILURES)]
        self.assertEqual(waits, [], "the game waited for another user's lock")


@needs_root
class AttributesTest(SharedMachineTestCase):
    """What a save keeps of the file besides its text."""

    def test_a_save_keeps_acl_extended_attributes_flags_mode_and_owner(self):
        cases = (
            ("an ACL that lets nobody write, a group of its own", (0, 1000), 0o644,
             [["setfacl", "-m", f"u:{NOBODY}:rw"], ["chattr", "+dA"]]),
            ("nobody's file", (NOBODY, NOBODY), 0o640, [["chattr", "+d"]]),
        )
        if not shutil.which("setfacl"):
            self.skipTest("setfacl (acl) is not installed")
        for what, owner, mode, commands in cases:
            with self.subTest(what):
                directory = self.folder()
                path = os.path.join(directory, "Options.ini")
                self.file(path, HAND_WRITTEN, mode, owner)
                os.setxattr(path, "user.quov.note", b"kept by hand")
                for command in commands:
                    subprocess.run([*command, path], check=True)
                before = attributes_of(path)

                game, window = self.start_without_errors(directory)
                try:
                    self.restore_defaults_without_errors(window)
                    wait_for(lambda: game.options() == HAND_WRITTEN_DEFAULTS, "the defaults to be saved")
                finally:
                    game.stop()
                self.assertEqual(attributes_of(path), before)


@needs_root
@needs_strace
class DifferentRightsTest(SimultaneousAppliesTestCase, SharedMachineTestCase):
    """Two copies in one folder, one run by root and one by the file's owner,
    nobody, who may not list the folder; as in TwoCopiesTest, both apply
    their settings at once, their writes slowed, and no line is lost."""

    def test_copies_with_different_rights_take_turns(self):
        nobody = slowed(microseconds=options_file_test.SLOWED_US * 3 // 2 + 1000) + ["-u", "nobody"]

        def prepare(directory, path):
            os.chmod(directory, 0o711)
            os.chown(path, NOBODY, NOBODY)

        self.applied_at_once(False, prepare=prepare, second_prefix=nobody,
                             second_binary=self.game_for(nobody))


@needs_root
class MountedFileTest(SharedMachineTestCase):
    """The file mounted on its own, as `docker run -v file:file` does."""

    def test_a_mounted_file_is_saved_in_place(self):
        directory = self.folder()
        source = os.path.join(self.folder(), "volume.ini")
        self.file(source, HAND_WRITTEN)
        path = os.path.join(directory, "Options.ini")
        self.file(path, b"")
        mounted = subprocess.run(["mount", "--bind", source, path], capture_output=True)
        if mounted.returncode != 0:
            self.skipTest(f"a bind mount is refused: {mounted.stderr.decode(errors='replace').strip()}")
        self.addCleanup(subprocess.run, ["umount", path])

        game, window = self.start_without_errors(directory)
        self.restore_defaults_without_errors(window)
        wait_for(lambda: game.options() == HAND_WRITTEN_DEFAULTS, "the defaults to be saved")
        self.assertEqual(read_file(source), HAND_WRITTEN_DEFAULTS)
        self.assertEqual(temporaries(directory), [])


@needs_root
class LeftoversTest(SharedMachineTestCase):
    """Run by root in a sticky folder, which does not stop root, the game
    removes only its own dead writers' temporaries."""

    def test_other_users_files_named_like_temporaries_are_kept(self):
        directory = self.folder(0o1777)
        self.file(os.path.join(directory, "Options.ini"), HAND_WRITTEN)
        others = os.path.join(directory, ".Options.ini.Ab12Cd")
        run_as_nobody("sh", "-c", f"echo mine > {others}")
        self.file(os.path.join(directory, ".Options.ini.Zz98Yy"), b"dead writer's")

        game, window = self.start_without_errors(directory)
        self.restore_defaults_without_errors(window)
        wait_for(lambda: game.options() == HAND_WRITTEN_DEFAULTS, "the defaults to be saved")
        self.assertEqual(temporaries(directory), [os.path.basename(others)])
        self.assertEqual(read_file(others), b"mine\n")


if __name__ == "__main__":
    options_file_test.GAME = os.path.abspath(sys.argv.pop(1))
    run_tests()
