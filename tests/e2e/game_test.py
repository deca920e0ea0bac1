"""The game as a player meets it: a real X server, real key and pointer
events, real screenshots.

    python3 game_test.py <path to quov> [-v] [TestCase[.test]...]
"""

import glob
import os
import shutil
import socket
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True
from xsession import Game, Image, XClient, XServer, wait_for, wait_stable  # noqa: E402

GAME = None

# X keycodes of a PC keyboard: the positions, whatever the layout.
KEY_W, KEY_S, KEY_A, KEY_D = 25, 39, 38, 40
KEY_E, KEY_G, KEY_O = 26, 42, 32
KEY_SHIFT, KEY_SPACE = 50, 65
KEY_ESCAPE, KEY_RETURN = 9, 36
KEY_BACKSPACE, KEY_END = 22, 115
# "Иван" on the Russian layout: И, в, а, н sit on B, D, F, Y.
KEYS_IVAN = [(KEY_SHIFT, 56), (40,), (41,), (29,)]

CLIENT_WIDTH, CLIENT_HEIGHT = 742, 454
OUTER_WIDTH, OUTER_HEIGHT = CLIENT_WIDTH + 8, CLIENT_HEIGHT + 46
BAR_TOP = 413
STEP = 40
PADDLE_SIZE = (36, 48)
BALL_SERVE = (100, 125, 116, 155)
PADDLE1_COLOURS = [(0, 255, 0), (0, 128, 0)]
PADDLE2_COLOURS = [(96, 160, 192), (0, 128, 192)]
BALL_COLOURS = [(255, 0, 0)]
DEFAULT_OPTIONS = (b"[Options]\r\nname1=Player1\r\nname2=Player2\r\n"
                   b"speedball=5\r\nspeed=5\r\nscore=5\r\n")
# A file the game never writes itself: any rewrite shows.
HAND_WRITTEN_OPTIONS = (b"; kept by hand\r\n[Options]\r\nname2=Bob\r\nname1=Ann\r\n"
                        b"speedball=3\r\nspeed=7\r\nscore=2\r\n\r\n[Other]\r\nkey=value\r\n")
HAND_WRITTEN_STEP = 7 + 35
MAIN_TITLE = "Quov"
SPLASH_SIZE = (169, 49)
# Message windows carry the title made from the binary's name.
APPLICATION_TITLE = "quov"
SETTINGS_TITLE = "Настройки"
SETTINGS_EDIT1 = (184 + 75, 8 + 10)
SETTINGS_APPLY = (136 + 48, 208 + 12)
ABOUT_TITLE = "About"
ABOUT_SIZE = (370, 119)
ABOUT_PICTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                             "resources", "about.jpg")
# Points of the About screen: over the title, over the first text line, over
# the e-mail address, and a bare part of the picture.
ABOUT_OVER_TEXTS = [(172, 16), (100, 47), (250, 108)]
ABOUT_BARE = (20, 10)
# Rows between the second text line and the addresses, where only the picture
# shows.
ABOUT_BARE_ROWS = range(80, 100)
YELLOW = (255, 255, 0)
QT_WAYLAND_PLATFORM = "/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"


def shifted(box, dx, dy):
    return (box[0] + dx, box[1] + dy, box[2] + dx, box[3] + dy)


def inside(box, left, top, width, height):
    return (box is not None and box[0] >= left and box[1] >= top
            and box[2] <= left + width and box[3] <= top + height)


def dark_runs(flags, join):
    """(start, end) of each run of true flags; runs less than `join` apart
    count as one."""
    runs = []
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if runs and i - runs[-1][1] < join:
            runs[-1] = (runs[-1][0], i + 1)
        else:
            runs.append((i, i + 1))
    return runs


def is_dark(pixel):
    return sum(pixel) < 300


class Field:
    """A screenshot of the main window read in the field's coordinates."""

    def __init__(self, image, menu_height):
        self.image, self.menu_height = image, menu_height

    def find(self, colours, left=0, top=0, right=CLIENT_WIDTH, bottom=BAR_TOP):
        box = self.image.bounds(colours, left, top + self.menu_height, right,
                                bottom + self.menu_height)
        return None if box is None else shifted(box, 0, -self.menu_height)

    def pixel(self, x, y):
        return self.image.pixel(x, y + self.menu_height)

    def paddle1(self):
        return self.find(PADDLE1_COLOURS)

    def paddle2(self):
        return self.find(PADDLE2_COLOURS)

    def ball(self):
        return self.find(BALL_COLOURS)

    def bar_problems(self):
        """What is wrong with the score bar along the bottom, if anything."""
        width = self.image.width
        grey = [self.pixel(x, y) for y in range(BAR_TOP + 2, BAR_TOP + 39)
                for x in (2, 150, 250, width - 100, width - 3)]
        if not all(p[0] == p[1] == p[2] and p[0] >= 192 for p in grey):
            return "the bar is not light grey across the window's width"
        if any(self.pixel(x, BAR_TOP - 1) != (0, 0, 0) for x in (150, 250, width - 100)):
            return f"the field above row {BAR_TOP} is not black"
        return None


class GameTestCase(unittest.TestCase):
    """Each test has its own X server and its own game directory."""

    # The server's screen, width and height; empty for the harness's own.
    SCREEN = ()

    def setUp(self):
        self.server = XServer(*self.SCREEN)
        self.addCleanup(self.server.stop)
        self.x = XClient(self.server)
        self.addCleanup(self.x.close)

    def launch(self, options=None, environment=None):
        game = Game(GAME, self.server, options, environment=environment)
        self.addCleanup(game.stop)
        self.addCleanup(self.report_output, game)
        return game

    @staticmethod
    def report_output(game):
        output = game.log()
        if output:
            sys.stderr.write(f"--- game output ---\n{output}")

    def start(self, options=None):
        """Starts the game and waits until its main window shows the field."""
        self.game = self.launch(options)
        self.wait_main_window()
        return self.game

    def wait_main_window(self):
        self.main = self.x.wait_window(MAIN_TITLE)
        self.menu_height = self.main.height - CLIENT_HEIGHT
        wait_for(lambda: self.field().paddle1(), "the field to be drawn")

    def field(self):
        return Field(self.x.screenshot(self.main), self.menu_height)

    def release(self, *keycodes):
        self.x.focus(self.main)
        self.x.tap(*keycodes)

    def wait_paddle1(self, box, what):
        wait_for(lambda: self.field().paddle1() == box, what)

    def popup(self, known):
        """Waits for a pop-up window that was not among `known`."""
        ids = {w.id for w in known}
        return wait_for(lambda: next((w for w in self.x.visible() if w.id not in ids), None),
                        "a pop-up window")

    def click_bar_title(self, index):
        """Clicks the title of the menu bar at `index`, found by its text."""
        shot = self.x.screenshot(self.main)
        columns = [any(is_dark(shot.pixel(x, y)) for y in range(self.menu_height))
                   for x in range(shot.width)]
        left, right = dark_runs(columns, join=8)[index]
        self.x.click(self.main.x + (left + right) // 2, self.main.y + self.menu_height // 2)

    def choose_with_mouse(self, menu_index, item_index):
        """Clicks a menu title on the bar, then an item of its drop-down."""
        before = self.x.visible()
        self.click_bar_title(menu_index)
        menu = self.popup(before)

        def items():
            picture = self.x.screenshot(menu)
            rows = dark_runs([any(is_dark(picture.pixel(x, y)) for x in range(picture.width))
                              for y in range(picture.height)], join=4)
            return rows if len(rows) > item_index else None

        top, bottom = wait_for(items, "the drop-down's items")[item_index]
        self.x.click(menu.x + menu.width // 2, menu.y + (top + bottom) // 2)
        wait_for(lambda: menu.id not in [w.id for w in self.x.visible()], "the menu to close")


class StartUpTest(GameTestCase):

    def test_first_start_writes_defaults_and_shows_the_serve_layout(self):
        self.start()
        self.assertEqual(self.game.options(), DEFAULT_OPTIONS)
        self.assertEqual(self.main.width, CLIENT_WIDTH)
        self.assertEqual((self.main.x, self.main.y),
                         ((self.server.width - OUTER_WIDTH) // 2,
                          (self.server.height - OUTER_HEIGHT) // 2), "not centred on the screen")
        self.assertTrue(0 < self.menu_height < 60, f"menu bar {self.menu_height} pixels high")
        field = self.field()
        self.assertTrue(inside(field.paddle1(), 0, 5, *PADDLE_SIZE),
                        f"paddle 1's greens at {field.paddle1()}")
        self.assertTrue(inside(field.paddle2(), OUTER_WIDTH - 45, 5, *PADDLE_SIZE),
                        f"paddle 2's blues at {field.paddle2()}")
        self.assertEqual(field.ball(), BALL_SERVE)
        self.assertIsNone(field.bar_problems())

    def test_a_place_chosen_after_framing_stays_when_the_frame_changes(self):
        """The game moves its window when a window manager announces the
        frame it drew, but a place the player or the manager chose once the
        window was framed stays. The test plays the manager: it announces
        no frame at first, as some managers do, moves the window, then
        announces the frame it draws."""
        self.start()

        def place():
            now = self.x.window(self.main.id)
            return now.x, now.y
        # With no frame the window itself is centred.
        self.x.announce_frame(self.main, 0, 0, 0, 0)
        wait_for(lambda: place() == ((self.server.width - self.main.width) // 2,
                                     (self.server.height - self.main.height) // 2),
                 "the window centred without a frame")
        self.x.move(self.main, 40, 30)
        wait_for(lambda: place() == (40, 30), "the window to move")
        self.x.announce_frame(self.main, 4, 4, 30, 4)
        self.assertEqual(wait_stable(place, "the window's place", settle=1.0), (40, 30))

    @unittest.skipUnless(glob.glob(QT_WAYLAND_PLATFORM), "Qt's Wayland platform is not installed")
    def test_a_wayland_desktop_still_gets_the_x11_window(self):
        # A Wayland display that takes connections and answers nothing: Qt,
        # left to itself, would choose it and wait there for ever.
        directory = tempfile.mkdtemp(prefix="quov-wayland-")
        self.addCleanup(os.rmdir, directory)
        listener = socket.socket(socket.AF_UNIX)
        self.addCleanup(listener.close)
        listener.bind(os.path.join(directory, "wayland-0"))
        self.addCleanup(os.unlink, os.path.join(directory, "wayland-0"))
        listener.listen(4)
        self.game = self.launch(environment={
            "WAYLAND_DISPLAY": os.path.join(directory, "wayland-0"),
            "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": None})
        self.wait_main_window()
        # The key handling of X11: a release steers.
        before = self.field().paddle1()
        self.release(KEY_S)
        self.wait_paddle1(shifted(before, 0, STEP), "paddle 1 to move")


class PaddleTest(GameTestCase):

    MOVES = [(KEY_S, "S", 0, STEP), (KEY_D, "D", STEP, 0),
             (KEY_W, "W", 0, -STEP), (KEY_A, "A", -STEP, 0)]

    def test_each_release_moves_one_step_on_every_layout(self):
        self.start()
        for layout in ("us", "ru"):
            self.server.run("setxkbmap", "-display", self.server.display, layout)
            for keycode, name, dx, dy in self.MOVES:
                with self.subTest(layout=layout, key=name):
                    before = self.field().paddle1()
                    self.release(keycode)
                    self.wait_paddle1(shifted(before, dx, dy),
                                      f"the {name} position to move paddle 1 by ({dx}, {dy})")

    def test_key_held_for_a_second_moves_one_step(self):
        self.start()
        before = self.field().paddle1()
        self.x.focus(self.main)
        self.x.key(KEY_S, True)
        time.sleep(1.0)
        self.x.key(KEY_S, False)
        self.wait_paddle1(shifted(before, 0, STEP), "paddle 1 to move on the release")
        after = wait_stable(lambda: self.field().paddle1(), "paddle 1")
        self.assertEqual(after, shifted(before, 0, STEP))


class PlayTest(GameTestCase):

    def test_ball_waits_for_a_key_release_then_moves(self):
        self.start()
        self.assertEqual(wait_stable(lambda: self.field().ball(), "the ball", settle=0.5),
                         BALL_SERVE)
        self.release(KEY_SPACE)
        box = wait_for(lambda: (lambda b: b if b != BALL_SERVE else None)(self.field().ball()),
                       "the ball to move")
        self.assertGreater(box[0], BALL_SERVE[0], "the ball moves right first")
        self.assertGreater(box[1], BALL_SERVE[1], "the ball moves down first")

    def test_shrinking_snaps_back_and_lays_out_anew(self):
        self.start()
        serve_paddle1 = self.field().paddle1()
        serve_paddle2 = self.field().paddle2()
        self.release(KEY_S)
        self.wait_paddle1(shifted(serve_paddle1, 0, STEP), "paddle 1 to move")
        self.choose_with_mouse(0, 1)
        paused = wait_stable(lambda: self.field().ball(), "the paused ball")
        self.assertNotEqual(paused, BALL_SERVE)

        self.x.resize(self.main, 600, 400)
        wanted = (CLIENT_WIDTH, CLIENT_HEIGHT + self.menu_height)
        wait_for(lambda: (self.x.window(self.main.id).width,
                          self.x.window(self.main.id).height) == wanted,
                 f"the window to snap back to {wanted}")
        wait_for(lambda: self.field().ball() == BALL_SERVE, "the ball at its serve position")
        field = self.field()
        self.assertEqual(field.paddle1(), serve_paddle1)
        self.assertEqual(field.paddle2(), serve_paddle2)
        self.assertIsNone(field.bar_problems())


class WaysOutTest(GameTestCase):

    def exit_from_keyboard(self):
        before = self.x.visible()
        self.x.focus(self.main)
        self.x.with_alt(KEY_G)
        self.popup(before)
        self.x.tap(KEY_E)

    def close_main_window(self):
        self.x.close_box(self.main)

    def test_both_ways_end_with_code_zero_and_leave_the_file_alone(self):
        for way in (self.exit_from_keyboard, self.close_main_window):
            with self.subTest(way=way.__name__):
                game = self.start(HAND_WRITTEN_OPTIONS)
                before = self.field().paddle1()
                self.release(KEY_S)
                self.wait_paddle1(shifted(before, 0, HAND_WRITTEN_STEP), "play to start")
                way()
                self.assertEqual(game.wait_exit(), 0)
                self.assertEqual(game.options(), HAND_WRITTEN_OPTIONS)


class AboutTest(GameTestCase):

    def test_shows_the_flames_over_a_running_match_until_the_mouse_moves_over_them(self):
        self.start()
        paddle1 = self.field().paddle1()
        # Away from where the screen opens, so that it opens under no pointer.
        self.x.point(self.main.x + 20, self.main.y + self.main.height - 60)
        self.release(KEY_SPACE)
        before = self.x.visible()
        self.x.with_alt(KEY_A)
        about = self.popup(before)
        self.assertEqual(about.name, ABOUT_TITLE)
        self.assertEqual((about.width, about.height), ABOUT_SIZE)
        self.assertFalse(self.x.decorated(about), "the About screen asks for a frame")
        self.assertEqual((about.x, about.y),
                         (self.main.x + (OUTER_WIDTH - ABOUT_SIZE[0]) // 2,
                          self.main.y + (OUTER_HEIGHT - ABOUT_SIZE[1]) // 2),
                         "not centred on the main window")

        shot = self.x.screenshot(about)
        picture = self.server.run("convert", ABOUT_PICTURE, "-depth", "8", "ppm:-")
        flames = Image.from_ppm(picture)
        for y in ABOUT_BARE_ROWS:
            for x in range(ABOUT_SIZE[0]):
                self.assertEqual(shot.pixel(x, y), flames.pixel(x, y),
                                 f"the picture is not shown as it is at {x}, {y}")
        self.assertIsNotNone(shot.bounds([YELLOW], 144, 0, ABOUT_SIZE[0], 40),
                             "no yellow title")

        def ball_moved(first=self.field().ball()):
            now = self.field().ball()
            return now is not None and now != first
        wait_for(ball_moved, "the ball to move behind the About screen")

        def about_open():
            return about.id in [w.id for w in self.x.visible()]
        self.x.focus(about)
        self.x.tap(KEY_ESCAPE)
        self.x.tap(KEY_RETURN)
        for x, y in ABOUT_OVER_TEXTS:
            self.x.point(about.x + x, about.y + y)
        time.sleep(0.3)
        self.assertTrue(about_open(), "a key or a movement over a text closed the screen")
        self.x.point(about.x + ABOUT_BARE[0], about.y + ABOUT_BARE[1])
        wait_for(lambda: not about_open(), "the About screen to close")

        # The main window has the focus back, so the players' keys reach it.
        wait_for(lambda: self.x.focused() == self.main.id, "the focus back on the main window")
        self.x.tap(KEY_S)
        self.wait_paddle1(shifted(paddle1, 0, STEP), "paddle 1 to move after the screen closed")


class BadOptionsTest(GameTestCase):

    def test_non_numeric_speed_shows_the_error_box_before_the_main_window(self):
        options = DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=abc")
        game = self.launch(options)
        box = wait_for(lambda: next((w for w in self.x.visible(APPLICATION_TITLE)
                                     if (w.width, w.height) != SPLASH_SIZE), None),
                       "the error box")
        self.assertEqual(self.x.visible(MAIN_TITLE), [], "the main window came first")
        self.assertTrue(any((w.width, w.height) == SPLASH_SIZE for w in self.x.visible()),
                        "the splash screen is not up behind the error box")
        self.x.close_box(box)
        self.wait_main_window()
        self.assertNotIn(box.id, [w.id for w in self.x.visible()])
        self.assertEqual(game.options(), options)

    def test_a_renamed_binary_names_its_error_box(self):
        # The title comes from the file's own name, whatever links lead to it.
        directory = tempfile.mkdtemp(prefix="quov-renamed-")
        self.addCleanup(shutil.rmtree, directory)
        renamed = os.path.join(directory, "ТЕННИС")
        shutil.copy(GAME, renamed)
        game = Game(renamed, self.server, DEFAULT_OPTIONS.replace(b"score=5", b"score=x"))
        self.addCleanup(game.stop)
        self.x.wait_window("Теннис")


class SettingsTest(GameTestCase):

    def test_applied_name_is_written_in_its_line_as_utf8(self):
        game = self.start()
        self.x.focus(self.main)
        self.x.with_alt(KEY_O)
        self.x.tap(KEY_S)
        dialog = self.x.wait_window(SETTINGS_TITLE)
        self.x.focus(dialog)
        self.x.click(dialog.x + SETTINGS_EDIT1[0], dialog.y + SETTINGS_EDIT1[1])
        self.x.tap(KEY_END)
        for _ in range(len("Player1")):
            self.x.tap(KEY_BACKSPACE)
        self.server.run("setxkbmap", "-display", self.server.display, "ru")
        for keys in KEYS_IVAN:
            self.x.tap(*keys)
        self.x.click(dialog.x + SETTINGS_APPLY[0], dialog.y + SETTINGS_APPLY[1])
        wait_for(lambda: not self.x.visible(SETTINGS_TITLE), "the dialog to close")
        wanted = DEFAULT_OPTIONS.replace(b"name1=Player1", "name1=Иван".encode("utf-8"))
        wait_for(lambda: game.options() == wanted, f"the options file to read {wanted!r}")


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    unittest.main()
