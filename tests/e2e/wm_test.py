"""The game under a real window manager, which frames, focuses, maximises and
closes its windows: one run per window manager of WINDOW_MANAGERS.

    python3 wm_test.py <path to quov> <window manager> [-v] [TestCase[.test]...]

A window manager that is marked optional and is not installed, or is
installed without what it needs, skips the run (exit code 77) and says why.
"""

import glob
import os
import shutil
import sys
import time
import unittest
from typing import Callable, NamedTuple, Optional

sys.dont_write_bytecode = True
import game_test  # noqa: E402
from game_test import (  # noqa: E402
    ABOUT_BARE, ABOUT_TITLE, APPLICATION_TITLE, BALL_COLOURS, BALL_SERVE, CLIENT_HEIGHT,
    CLIENT_WIDTH, DEFAULT_OPTIONS, HAND_WRITTEN_OPTIONS, HAND_WRITTEN_STEP, KEY_A, KEY_O,
    KEY_RETURN, KEY_S, KEY_W, MAIN_TITLE, OUTER_HEIGHT, OUTER_WIDTH, PADDLE1_COLOURS,
    PADDLE2_COLOURS, PADDLE_SIZE, SETTINGS_EDIT1, SETTINGS_TITLE, STEP, GameTestCase, inside,
    shifted)
from xsession import SKIPPED, WindowManager, wait_for, wait_stable  # noqa: E402


def without_breeze():
    """kwin without its Breeze decoration falls back to none at all and
    announces zero frame extents: not the KDE desktop people run."""
    if glob.glob("/usr/lib/*/qt5/plugins/org.kde.kdecoration2/breezedecoration.so"):
        return None
    return "kwin_x11 is installed without kwin-style-breeze, its default decoration"


def in_a_session(*command):
    """Managers that read their settings over D-Bus; no accessibility bus."""
    return ["env", "NO_AT_BRIDGE=1", "dbus-run-session", "--", *command]


def mutter(attach_modal_dialogs):
    """Plain mutter leaves attach-modal-dialogs off; GNOME Shell turns it on.
    The setting goes through GLib's key-file backend in the manager's own
    configuration folder."""
    settings = ("[org/gnome/mutter]\\nattach-modal-dialogs="
                + ("true" if attach_modal_dialogs else "false") + "\\n")
    return ["sh", "-c", 'mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" && '
            f'printf "{settings}" > "$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" && '
            'exec env GSETTINGS_BACKEND=keyfile "$@"', "sh",
            *in_a_session("mutter", "--x11", "--sm-disable")]


class Manager(NamedTuple):
    command: list
    program: str
    # Not in the test tier of packages: skipped where it is not installed.
    optional: bool = True
    tiling: bool = False
    # Why an installed manager cannot give a fair run, or None.
    lacking: Callable[[], Optional[str]] = lambda: None
    # A manager may list _NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED and
    # still tell no frame before it has mapped the window, as fluxbox does.
    answers_frame_request: bool = True


# How each window manager is started, by the name of its test.
WINDOW_MANAGERS = {
    "openbox": Manager(["openbox", "--sm-disable"], "openbox", optional=False),
    # The compositor would keep screenshots of a window from showing what is
    # on the screen.
    "xfwm4": Manager(in_a_session("xfwm4", "--compositor=off", "--sm-client-disable"), "xfwm4",
                     optional=False),
    "kwin_x11": Manager(in_a_session("kwin_x11"), "kwin_x11", lacking=without_breeze),
    "mutter": Manager(mutter(False), "mutter"),
    "mutter_attached": Manager(mutter(True), "mutter"),
    "metacity": Manager(in_a_session("metacity", "--sm-disable", "--no-composite"), "metacity"),
    "icewm": Manager(["icewm"], "icewm", optional=False),
    # Its stock style has a wallpaper, which it sets through fbsetbg. Where
    # no program sets it, or the program fails, fbsetbg opens a message
    # window that takes the focus. An overlay with no background keeps
    # fluxbox from calling it; fluxbox copies its own overlay only where
    # there is none.
    "fluxbox": Manager(["sh", "-c", 'mkdir -p "$HOME/.fluxbox" && '
                        'echo "background: none" > "$HOME/.fluxbox/overlay" && exec fluxbox'],
                       "fluxbox", optional=False, answers_frame_request=False),
    # The stock configuration, put where i3 looks first, so that its
    # configuration wizard does not open a window of its own.
    "i3": Manager(["sh", "-c", 'mkdir -p "$XDG_CONFIG_HOME/i3" && '
                   'cp /etc/i3/config "$XDG_CONFIG_HOME/i3/config" && exec i3'], "i3",
                  optional=False, tiling=True),
}
WINDOW_MANAGER = None


KEY_R, KEY_F4, KEY_ALT = 27, 70, 64
# A target score of one, and a ball whose first rally from the serve reaches
# player 2's line: the first point wins.
QUICK_WIN_OPTIONS = DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=7").replace(
    b"score=5", b"score=1")
# Each modal window with a way of closing it that uses no key, the Settings
# dialog and the win last. Closing the dialog restarts play, and with quick
# win options the win then comes by itself a moment later, wherever the
# focus is: no other window comes between them. A release after the win
# would bring it back.
KEYLESS_CLOSES = [("rules", "close box"), ("about", "mouse"), ("settings", "close box"),
                  ("win", "close box")]
# A slow ball and a far target: no win comes while a test works the menus.
SLOW_OPTIONS = DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=1").replace(
    b"score=5", b"score=10")
# How long a test holds a window manager up: longer than the game looks for a
# frame once the manager has taken its window.
HELD_UP = 3
# How far a frame may be from centred: what the window manager rounds.
CENTRING_SLACK = 2
MAXIMISED = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")


def chosen_manager(managers, script):
    """Takes the game's path and the manager's name off the command line,
    `script <path to quov> <window manager> [-v] [TestCase[.test]...]`, and
    returns the name. Exits with 77, saying why, where the manager is not
    installed or lacks what it needs."""
    game_test.GAME = os.path.abspath(sys.argv.pop(1))
    name = sys.argv.pop(1)
    if name not in managers:
        sys.exit(f"{script}: no window manager {name!r} in the table; "
                 f"one of: {', '.join(managers)}")
    manager = managers[name]
    missing = manager.optional and not shutil.which(manager.program)
    reason = f"{manager.program} is not installed" if missing else manager.lacking()
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIPPED)
    return name


class WindowManagerTestCase(GameTestCase):
    """Each test has its own X server with the window manager running on it.
    No test sets the input focus itself: the window manager gives it."""

    # The table the chosen manager is taken from.
    MANAGERS = WINDOW_MANAGERS

    def setUp(self):
        super().setUp()
        self.manager = self.MANAGERS[WINDOW_MANAGER]
        self.window_manager = WindowManager(self.manager.command, self.x)
        self.addCleanup(self.window_manager.stop)

    def skip_when_tiling(self, why):
        if self.manager.tiling:
            self.skipTest(f"a tiling window manager {why}")

    def wait_main_window(self):
        """A tiling manager gives the window any size: the menu bar's height
        is read from the window, as the first black row of the field under
        it, right of the menu titles and left of paddle 2."""
        self.main = self.settled(self.x.wait_window(MAIN_TITLE), "the main window",
                                 centred_on=self.desktop)

        def menu_height():
            shot = self.x.screenshot(self.main)
            column = self.main.width - 100
            return next((y for y in range(1, shot.height - 20)
                         if all(shot.pixel(column, y + dy) == (0, 0, 0) for dy in range(20))),
                        None)
        self.menu_height = wait_for(menu_height, "the field under the menu bar")
        wait_for(lambda: self.field().paddle1(), "the field to be drawn")

    def desktop(self):
        return (0, 0, self.server.width, self.server.height)

    def main_frame(self):
        return self.x.visible_frame(self.x.window(self.main.id))

    def off_centre(self, window, area):
        """How far the window's frame stands from centred on the area,
        across and down."""
        x, y, width, height = self.x.visible_frame(self.x.window(window.id))
        left, top, area_width, area_height = area
        return (abs(x - (left + (area_width - width) // 2)),
                abs(y - (top + (area_height - height) // 2)))

    def check_centred(self, window, area):
        """The window's frame centred on the area: the desktop for the main
        window and a message, the main window's frame for the dialog."""
        self.assertLessEqual(max(self.off_centre(window, area)), CENTRING_SLACK,
                             f"frame {self.x.visible_frame(self.x.window(window.id))} "
                             f"not centred on {area}")

    def settled(self, window, what, centred_on=None):
        """The window once the window manager and the game have stopped
        moving and sizing it. A window the game centres on an area, the
        `centred_on()` of a floating manager, first has to get there: the
        game moves it when the manager has announced its frame, which on a
        busy machine can be a while after the window shows."""
        if centred_on is not None and not self.manager.tiling:
            try:
                wait_for(lambda: max(self.off_centre(window, centred_on())) <= CENTRING_SLACK,
                         f"{what} to stand centred")
            except AssertionError as failure:
                now = self.x.window(window.id)
                raise AssertionError(f"{failure}: its frame {now and self.x.visible_frame(now)} "
                                     f"on {centred_on()}") from None

        def place():
            now = self.x.window(window.id)
            return now and (now.x, now.y, now.width, now.height, self.x.visible_frame(now))
        wait_stable(place, f"the place of {what}")
        return self.x.window(window.id)

    def end(self, game):
        """Kills the game of one subtest, and waits until the manager has
        let its main window go: the next subtest's game would otherwise find
        that one among the visible windows."""
        game.process.kill()
        game.process.wait()
        main = getattr(self, "main", None)
        if main is not None:
            wait_for(lambda: main.id not in [w.id for w in self.x.visible()],
                     "the ended game's main window to go")

    def wait_focus(self, window, what):
        try:
            wait_for(lambda: self.x.focused() == window.id, f"the focus on {what}")
        except AssertionError as failure:
            raise AssertionError(f"{failure} ({window!r}): {self.x.describe_focus()}; "
                                 f"visible: {self.x.visible()}; the manager's output: "
                                 f"{self.window_manager.log()[-2000:]!r}") from None

    def steers_at_once(self, step=STEP):
        """A release reaches paddle 1 with the focus where the window
        manager left it: down, or up when the paddle is low in the field."""
        self.wait_focus(self.main, "the main window")
        before = self.field().paddle1()
        keycode, dy = (KEY_S, step) if before[1] < 200 else (KEY_W, -step)
        self.x.tap(keycode)
        self.wait_paddle1(shifted(before, 0, dy), "paddle 1 to move on the next release")

    def steers_after_win(self, message):
        """The win message was closed by Enter, whose release resumed play:
        the same win is announced again. The next release steers and resumes
        play too, so the win is announced once more."""
        again = self.win_announced_again(message)
        self.steers_at_once()
        self.win_announced_again(again)

    def main_size(self):
        now = self.x.window(self.main.id)
        return now.width, now.height

    def win_announced_again(self, message):
        """A key release after a win resumes play with the score still at
        the target, so the next tick announces the same win. The new message
        is closed by its close box, which resumes nothing, and the main
        window has the focus back."""
        again = wait_for(lambda: next((w for w in self.x.visible(APPLICATION_TITLE)
                                       if w.id != message.id), None),
                         "the win announced again")
        self.close_modal(again, "close box")
        self.wait_focus(self.main, "the main window")
        return again

    def open_keyless(self, which):
        """Opens the next window of KEYLESS_CLOSES. Each but the win opens
        from the main window once it has the focus; the win may have come
        by itself since the Settings dialog closed, and then has it."""
        if which != "win":
            self.wait_focus(self.main, "the main window")
        return self.open_modal(which)

    def open_modal(self, which):
        """Opens the win announcement, the Settings dialog or the About
        screen from the keyboard and returns it. For the win, S starts play
        where it stands still; where play runs, the win may have come
        already."""
        before = self.x.visible()
        if which == "win":
            self.x.tap(KEY_S)
            return wait_for(lambda: next(iter(self.x.visible(APPLICATION_TITLE)), None),
                            "the win announcement")
        if which in ("rules", "settings"):
            self.x.with_alt(KEY_O)
            menu = self.popup(before)
            self.x.tap(KEY_R if which == "rules" else KEY_S)
            # The drop-down carries the application title too.
            wait_for(lambda: menu.id not in [w.id for w in self.x.visible()],
                     "the menu to close")
            # A message is centred on the desktop, the dialog on the main
            # window.
            title, area = ((APPLICATION_TITLE, self.desktop) if which == "rules"
                           else (SETTINGS_TITLE, self.main_frame))
            return self.settled(self.x.wait_window(title), f"the {which}", centred_on=area)
        if self.manager.tiling:
            # i3 keeps Alt+A for itself: About is the bar's third title, far
            # from where the screen opens.
            self.click_bar_title(2)
        else:
            # Away from where the screen opens, so that it opens under no
            # pointer.
            self.x.point(0, 0)
            self.x.with_alt(KEY_A)
        return self.settled(self.x.wait_window(ABOUT_TITLE), "the About screen",
                            centred_on=self.main_frame)

    def close_modal(self, modal, way):
        """Closes the modal window. Enter closes it as it goes down, and its
        release goes to whichever window has the focus then: it is let go
        once the focus is back on the main window, which takes it as any
        release, resuming play."""
        if way == "enter":
            self.x.key(KEY_RETURN, True)
        elif way == "close box":
            self.x.wm_close(modal)
        elif way == "close key":
            self.x.key(KEY_ALT, True)
            self.x.tap(KEY_F4)
            self.x.key(KEY_ALT, False)
        else:  # the mouse over the About picture
            self.x.point(modal.x + ABOUT_BARE[0], modal.y + ABOUT_BARE[1])
        wait_for(lambda: modal.id not in [w.id for w in self.x.visible()],
                 f"the modal window to close by {way}")
        if way == "enter":
            self.wait_focus(self.main, "the main window")
            self.x.key(KEY_RETURN, False)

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
        if not self.manager.tiling:
            self.check_centred(self.main, self.desktop())
        self.steers_at_once()

    def test_a_manager_that_takes_the_window_late_still_gets_it_centred(self):
        """On a busy machine a manager can take the window seconds after the
        game showed it; the game places it when the frame comes all the
        same."""
        self.skip_when_tiling("places the window itself")
        self.window_manager.pause()
        try:
            game = self.launch()
            # The window is made but waits for the manager to map it, for
            # longer than the game looks for a frame once it has one.
            wait_for(lambda: any(w.name == MAIN_TITLE for w in self.x.windows()),
                     "the main window to be made")
            time.sleep(HELD_UP)
        finally:
            self.window_manager.resume()
        self.game = game
        self.wait_main_window()
        self.check_centred(self.main, self.desktop())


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
                    self.end(game)

    def check_frozen(self, which, way):
        self.wait_focus(self.main, "the main window")
        modal = self.open_modal(which)

        def still():
            return self.main_size(), self.field_boxes()
        before = wait_stable(still, "the field behind the modal window")
        self.x.wm_state(self.main, True, *MAXIMISED)
        self.x.wm_state(self.main, True, "_NET_WM_STATE_FULLSCREEN")
        self.x.resize(self.main, CLIENT_WIDTH + 200, CLIENT_HEIGHT + 150)
        self.x.wm_close(self.main)
        self.assertEqual(wait_stable(still, "the main window", settle=1.0), before)
        self.assertIsNone(self.game.process.poll(), "the game ended")
        self.assertIn(modal.id, [w.id for w in self.x.visible()], "the modal window closed")

        self.close_modal(modal, way)
        if which == "win":
            self.steers_after_win(modal)
        else:
            self.steers_at_once()
        # A resize refused meanwhile is not applied once the limits are gone,
        # as mutter would apply the last one it held back.
        self.assertEqual(wait_stable(self.main_size, "the main window's size", settle=1.0),
                         before[0])


class FocusAfterModalTest(WindowManagerTestCase):

    def test_the_next_release_steers_after_each_way_of_closing(self):
        self.start(SLOW_OPTIONS)
        cases = [("rules", "enter"), ("rules", "close box"), ("rules", "close key"),
                 ("settings", "close box"), ("settings", "close key"),
                 ("about", "mouse"), ("about", "close key")]
        for which, way in cases:
            with self.subTest(modal=which, closed_by=way):
                if way == "close key":
                    self.skip_when_tiling("keeps Alt+F4 to itself, and i3 closes nothing with it")
                self.wait_focus(self.main, "the main window")
                modal = self.open_modal(which)
                self.wait_focus(modal, "the modal window")
                # i3 announces no frame extents: a floating window's frame
                # stands where the game put the window itself.
                centring = not self.manager.tiling
                if centring and way == "enter":
                    self.check_centred(modal, self.desktop())
                if centring and way == "close box":
                    self.check_centred(modal, self.main_frame())
                self.close_modal(modal, way)
                self.steers_at_once()


class MaximiseTest(WindowManagerTestCase):

    def test_maximise_and_restore_each_end_in_the_serve_layout_for_their_size(self):
        self.skip_when_tiling("sizes windows itself")
        self.start()
        for maximise in (True, False):
            with self.subTest(maximise=maximise):
                # A restore need not give the old size back: kwin now and then
                # restores to two thirds of the screen instead.
                before = self.main_size()
                self.x.wm_state(self.main, maximise, *MAXIMISED)
                wait_for(lambda: self.main_size() != before, "the size to change")
                self.main = self.settled(self.main, "the main window")
                self.assertTrue(self.in_serve_layout(self.main.width),
                                f"not the serve layout at {self.main}: {self.field_boxes()}")

    def test_a_drag_below_the_smallest_size_stops_there(self):
        self.skip_when_tiling("ignores the smallest size")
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
                if way == "close key":
                    self.skip_when_tiling("keeps Alt+F4 to itself, and i3 closes nothing with it")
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


class TransientTest(WindowManagerTestCase):
    """Each modal window names the main window as its owner, so that every
    manager keeps it above the main window and groups it with it."""

    def test_each_modal_window_is_transient_for_the_main_window(self):
        self.start(QUICK_WIN_OPTIONS)
        for which, way in KEYLESS_CLOSES:
            with self.subTest(modal=which):
                modal = self.open_keyless(which)
                self.assertEqual(self.x.transient_for(modal), self.main.id)
                self.close_modal(modal, way)

    def test_the_error_box_of_a_failed_start_belongs_to_no_window(self):
        """It opens before the main window is shown, where Qt would name its
        hidden client leader."""
        self.launch(DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=abc"))
        # Told from the splash screen by its type: i3 tiles the splash too.
        box = wait_for(lambda: next((w for w in self.x.visible(APPLICATION_TITLE)
                                     if "_NET_WM_WINDOW_TYPE_DIALOG"
                                     in self.x.atom_names(w.id, "_NET_WM_WINDOW_TYPE")), None),
                       "the error box")
        wait_for(lambda: self.x.transient_for(box) is None, "the error box to own nothing")
        self.x.close_box(box)
        self.wait_main_window()
        self.wait_focus(self.main, "the main window")


class RequestsDuringMessageTest(WindowManagerTestCase):
    """A maximise, full screen, minimise or move of the main window asked
    while the win message is open is undone: the place, the size and the
    state are back within a moment, the message stays on screen, and once
    Enter has closed it the main window is shown, focused and steers."""

    SIZED_STATES = {*MAXIMISED, "_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_HIDDEN"}

    def test_each_request_is_undone_and_the_game_steers_after_the_message(self):
        requests = {
            "maximise": lambda: self.x.wm_state(self.main, True, *MAXIMISED),
            "full screen": lambda: self.x.wm_state(self.main, True, "_NET_WM_STATE_FULLSCREEN"),
            "minimise": lambda: self.x.minimise(self.main),
            "move": lambda: self.x.move(self.main, 0, 0),
        }
        for request, send in requests.items():
            with self.subTest(request=request):
                game = self.start(QUICK_WIN_OPTIONS)
                try:
                    self.check_undone(send)
                finally:
                    self.end(game)

    def as_it_stands(self):
        """The window's own place rather than its frame's: openbox draws the
        frame of a window of fixed size anew without its bottom grip once
        it has left full screen."""
        main = self.x.window(self.main.id)
        return (main.viewable, self.x.iconic(main), (main.x, main.y, main.width, main.height),
                self.x.atom_names(main.id, "_NET_WM_STATE") & self.SIZED_STATES)

    def check_undone(self, send):
        self.wait_focus(self.main, "the main window")
        message = self.open_modal("win")
        before = wait_stable(self.as_it_stands, "the main window behind the message")
        self.assertEqual(before[:2], (True, False), "the main window is not shown")
        send()
        wait_for(lambda: self.as_it_stands() == before, "the main window to be back as it was")
        self.assertEqual(wait_stable(self.as_it_stands, "the main window", settle=1.0), before)
        wait_for(lambda: message.id in [w.id for w in self.x.visible()],
                 "the message on screen")

        self.close_modal(message, "enter")
        main = self.x.window(self.main.id)
        self.assertTrue(main.viewable and not self.x.iconic(main), "the main window is not shown")
        self.steers_after_win(message)


class MessageActionsTest(WindowManagerTestCase):
    """The message window offers no minimise and no maximise, and comes back
    at once when a manager minimises it all the same."""

    def test_the_message_declares_no_minimise_and_comes_back_from_one(self):
        self.start(QUICK_WIN_OPTIONS)
        self.wait_focus(self.main, "the main window")
        message = self.open_modal("win")
        minimise, maximise = 8, 16  # MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE
        functions = self.x.motif_functions(message)
        self.assertIsNotNone(functions, "the message leaves every function to the manager")
        self.assertFalse(functions & (minimise | maximise), f"functions {functions:#x}")

        self.x.minimise(message)
        wait_for(lambda: (self.x.window(message.id).viewable
                          and not self.x.iconic(self.x.window(message.id))),
                 "the message to be shown again")
        self.wait_focus(message, "the message")
        self.close_modal(message, "enter")
        self.steers_after_win(message)


class TilingTest(WindowManagerTestCase):
    """Under a tiling manager the main window takes whatever tile it is
    given, and the field follows the tile, also when it changes while a
    modal window is open."""

    def test_the_field_is_laid_out_for_a_tile_given_during_the_about_screen(self):
        if not self.manager.tiling:
            self.skipTest("only a tiling window manager re-tiles the main window")
        # Beside another window the main window gets a tile narrower than
        # its smallest size, and the field is laid out for that size, its
        # right part cut off; alone it gets the whole screen.
        bystander = self.x.open_bystander("another program")
        self.start()
        half = self.main.width
        self.wait_focus(self.main, "the main window")
        about = self.open_modal("about")
        self.x.close_bystander(bystander)
        wait_for(lambda: self.x.window(self.main.id).width > half, "the main window re-tiled")
        self.close_modal(about, "mouse")
        self.main = self.settled(self.main, "the main window")
        self.assertGreater(self.main.width, CLIENT_WIDTH)
        self.wait_focus(self.main, "the main window")
        wait_for(lambda: self.in_serve_layout(self.main.width),
                 f"the serve layout for {self.main.width} pixels across")
        self.steers_at_once()


if __name__ == "__main__":
    WINDOW_MANAGER = chosen_manager(WINDOW_MANAGERS, "wm_test.py")
    unittest.main()
