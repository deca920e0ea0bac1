"""The game under a real window manager, which frames, focuses, maximises and
closes its windows: one run per window manager of WINDOW_MANAGERS.

    python3 wm_test.py <path to quov> <window manager> [-v] [TestCase[.test]...]

A window manager that is marked optional and is not installed skips the run
(exit code 77).
"""

import os
import shutil
import sys
import unittest

sys.dont_write_bytecode = True
import game_test  # noqa: E402
from game_test import (  # noqa: E402
    ABOUT_BARE, ABOUT_TITLE, APPLICATION_TITLE, BALL_COLOURS, BALL_SERVE, CLIENT_HEIGHT,
    CLIENT_WIDTH, DEFAULT_OPTIONS, HAND_WRITTEN_OPTIONS, HAND_WRITTEN_STEP, KEY_A, KEY_O,
    KEY_RETURN, KEY_S, KEY_W, OUTER_HEIGHT, OUTER_WIDTH, PADDLE1_COLOURS, PADDLE2_COLOURS,
    PADDLE_SIZE, SETTINGS_EDIT1, SETTINGS_TITLE, STEP, GameTestCase, inside, shifted)
from xsession import WindowManager, wait_for, wait_stable  # noqa: E402

# How each window manager (named as its program) is started, and whether it
# may be missing.
WINDOW_MANAGERS = {
    "openbox": (["openbox", "--sm-disable"], False),
    # xfwm4 reads its settings over D-Bus; the compositor would keep
    # screenshots of a window from showing what is on the screen.
    "xfwm4": (["env", "NO_AT_BRIDGE=1", "dbus-run-session", "--",
               "xfwm4", "--compositor=off", "--sm-client-disable"], False),
    "kwin_x11": (["env", "NO_AT_BRIDGE=1", "dbus-run-session", "--", "kwin_x11"], True),
}
WINDOW_MANAGER = None
SKIPPED = 77

KEY_R, KEY_F4, KEY_ALT = 27, 70, 64
# A target score of one, and a ball whose first rally from the serve reaches
# player 2's line: the first point wins.
QUICK_WIN_OPTIONS = DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=7").replace(
    b"score=5", b"score=1")
# A slow ball and a far target: no win comes while a test works the menus.
SLOW_OPTIONS = DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=1").replace(
    b"score=5", b"score=10")
# How far a frame may be from centred: what the window manager rounds.
CENTRING_SLACK = 2
MAXIMISED = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")


class WindowManagerTestCase(GameTestCase):
    """Each test has its own X server with the window manager running on it.
    No test sets the input focus itself: the window manager gives it."""

    def setUp(self):
        super().setUp()
        command, _ = WINDOW_MANAGERS[WINDOW_MANAGER]
        self.window_manager = WindowManager(command, self.x)
        self.addCleanup(self.window_manager.stop)

    def wait_main_window(self):
        super().wait_main_window()
        self.main = self.settled(self.main, "the main window")

    def settled(self, window, what):
        """The window once the window manager and the game have stopped
        moving and sizing it."""
        def place():
            now = self.x.window(window.id)
            return now and (now.x, now.y, now.width, now.height, now.frame)
        wait_stable(place, 10, f"the place of {what}")
        return self.x.window(window.id)

    def wait_focus(self, window, what):
        wait_for(lambda: self.x.focused() == window.id, 5, f"the focus on {what}")

    def steers_at_once(self, step=STEP):
        """A release reaches paddle 1 with the focus where the window
        manager left it: down, or up when the paddle is low in the field."""
        self.wait_focus(self.main, "the main window")
        before = self.field().paddle1()
        keycode, dy = (KEY_S, step) if before[1] < 200 else (KEY_W, -step)
        self.x.tap(keycode)
        self.wait_paddle1(shifted(before, 0, dy), "paddle 1 to move on the next release")

    def open_modal(self, which):
        """Opens the win announcement, the Settings dialog or the About
        screen from the keyboard and returns it."""
        before = self.x.visible()
        if which == "win":
            self.x.tap(KEY_S)
            return wait_for(lambda: next(iter(self.x.visible(APPLICATION_TITLE)), None), 15,
                            "the win announcement")
        if which == "rules":
            self.x.with_alt(KEY_O)
            self.popup(before)
            self.x.tap(KEY_R)
            return self.settled(self.x.wait_window(APPLICATION_TITLE), "the rules")
        if which == "settings":
            self.x.with_alt(KEY_O)
            self.popup(before)
            self.x.tap(KEY_S)
            return self.settled(self.x.wait_window(SETTINGS_TITLE), "the dialog")
        # Away from where the screen opens, so that it opens under no pointer.
        self.x.point(0, 0)
        self.x.with_alt(KEY_A)
        return self.settled(self.x.wait_window(ABOUT_TITLE), "the About screen")

    def close_modal(self, modal, way):
        if way == "enter":
            self.x.tap(KEY_RETURN)
        elif way == "close box":
            self.x.wm_close(modal)
        elif way == "close key":
            self.x.key(KEY_ALT, True)
            self.x.tap(KEY_F4)
            self.x.key(KEY_ALT, False)
        else:  # the mouse over the About picture
            self.x.point(modal.x + ABOUT_BARE[0], modal.y + ABOUT_BARE[1])
        wait_for(lambda: modal.id not in [w.id for w in self.x.visible()], 5,
                 f"the modal window to close by {way}")

    def field_boxes(self):
        field = self.field()
        width = self.x.window(self.main.id).width
        return (field.find(PADDLE1_COLOURS, right=width), field.find(PADDLE2_COLOURS, right=width),
                field.find(BALL_COLOURS, right=width))

    def in_serve_layout(self, client_width):
        """Whether the field shows the serve layout of this client width."""
        paddle1, paddle2, ball = self.field_boxes()
        outer_width = client_width + OUTER_WIDTH - CLIENT_WIDTH
        return (inside(paddle1, 0, 5, *PADDLE_SIZE)
                and inside(paddle2, outer_width - 45, 5, *PADDLE_SIZE) and ball == BALL_SERVE)


class StartUpTest(WindowManagerTestCase):

    def test_main_window_is_centred_has_the_focus_and_steers_without_a_click(self):
        self.start()
        FocusAfterModalTest.check_centred(self, self.main, (0, 0, self.server.width,
                                                            self.server.height))
        self.steers_at_once()


class FrozenTest(WindowManagerTestCase):
    """Nothing the window manager is asked while a modal window is open
    changes the main window or moves the field."""

    def test_no_request_changes_the_main_window_while_a_modal_window_is_open(self):
        for which, way in (("win", "enter"), ("settings", "close box"), ("about", "mouse")):
            with self.subTest(modal=which):
                game = self.start(QUICK_WIN_OPTIONS)
                try:
                    self.check_frozen(which, way)
                finally:
                    game.process.kill()
                    game.process.wait()

    def check_frozen(self, which, way):
        self.wait_focus(self.main, "the main window")
        modal = self.open_modal(which)

        def still():
            main = self.x.window(self.main.id)
            return (main.width, main.height), self.field_boxes()
        before = wait_stable(still, 5, "the field behind the modal window")
        self.x.wm_state(self.main, True, *MAXIMISED)
        self.x.wm_state(self.main, True, "_NET_WM_STATE_FULLSCREEN")
        self.x.resize(self.main, CLIENT_WIDTH + 200, CLIENT_HEIGHT + 150)
        self.x.wm_close(self.main)
        self.assertEqual(wait_stable(still, 5, "the main window", settle=1.0), before)
        self.assertIsNone(self.game.process.poll(), "the game ended")
        self.assertIn(modal.id, [w.id for w in self.x.visible()], "the modal window closed")

        self.close_modal(modal, way)
        self.steers_at_once()


class FocusAfterModalTest(WindowManagerTestCase):

    def test_the_next_release_steers_after_each_way_of_closing(self):
        self.start(SLOW_OPTIONS)
        cases = [("rules", "enter"), ("rules", "close box"), ("rules", "close key"),
                 ("settings", "close box"), ("settings", "close key"),
                 ("about", "mouse"), ("about", "close key")]
        for which, way in cases:
            with self.subTest(modal=which, closed_by=way):
                self.wait_focus(self.main, "the main window")
                modal = self.open_modal(which)
                self.wait_focus(modal, "the modal window")
                if way == "enter":
                    self.check_centred(modal, (0, 0, self.server.width, self.server.height))
                if way == "close box":
                    self.check_centred(modal, self.x.window(self.main.id).frame)
                self.close_modal(modal, way)
                self.steers_at_once()

    def check_centred(self, modal, area):
        """The modal window's frame centred on the area: the desktop for a
        message, the main window's frame for the dialog."""
        x, y, width, height = modal.frame
        left, top, area_width, area_height = area
        self.assertLessEqual(abs(x - (left + (area_width - width) // 2)), CENTRING_SLACK,
                             f"frame {modal.frame} not centred across {area}")
        self.assertLessEqual(abs(y - (top + (area_height - height) // 2)), CENTRING_SLACK,
                             f"frame {modal.frame} not centred down {area}")


class MaximiseTest(WindowManagerTestCase):

    def test_maximise_and_restore_each_end_in_the_serve_layout_for_their_size(self):
        self.start()
        for maximise in (True, False):
            with self.subTest(maximise=maximise):
                self.x.wm_state(self.main, maximise, *MAXIMISED)
                wait_for(lambda: (self.x.window(self.main.id).width > CLIENT_WIDTH) == maximise,
                         5, "the size to change")
                self.main = self.settled(self.main, "the main window")
                self.assertTrue(self.in_serve_layout(self.main.width),
                                f"not the serve layout at {self.main}: {self.field_boxes()}")

    def test_a_drag_below_the_smallest_size_stops_there(self):
        self.start()
        self.x.resize(self.main, 600, 400)
        main = self.settled(self.main, "the main window")
        self.assertEqual((main.width + OUTER_WIDTH - CLIENT_WIDTH,
                          main.height - self.menu_height + OUTER_HEIGHT - CLIENT_HEIGHT),
                         (OUTER_WIDTH, OUTER_HEIGHT))


class WaysOutTest(WindowManagerTestCase):

    def test_close_box_and_close_key_end_the_game_and_leave_the_file_alone(self):
        for way in ("close box", "close key"):
            with self.subTest(way=way):
                game = self.start(HAND_WRITTEN_OPTIONS)
                self.steers_at_once(HAND_WRITTEN_STEP)
                self.close_modal(self.main, way)
                self.assertEqual(game.wait_exit(), 0)
                self.assertEqual(game.options(), HAND_WRITTEN_OPTIONS)

    def test_the_dialogs_close_box_writes_nothing(self):
        game = self.start(HAND_WRITTEN_OPTIONS)
        written = os.stat(game.options_path).st_mtime_ns
        dialog = self.open_modal("settings")
        self.x.click(dialog.x + SETTINGS_EDIT1[0], dialog.y + SETTINGS_EDIT1[1])
        self.x.tap(KEY_W)
        self.close_modal(dialog, "close box")
        self.steers_at_once(HAND_WRITTEN_STEP)
        self.assertEqual(game.options(), HAND_WRITTEN_OPTIONS)
        self.assertEqual(os.stat(game.options_path).st_mtime_ns, written)


if __name__ == "__main__":
    game_test.GAME = os.path.abspath(sys.argv.pop(1))
    WINDOW_MANAGER = sys.argv.pop(1)
    if WINDOW_MANAGERS[WINDOW_MANAGER][1] and not shutil.which(WINDOW_MANAGER):
        print(f"{WINDOW_MANAGER} is not installed")
        sys.exit(SKIPPED)
    unittest.main()
