"""What a screen reader finds of the game over AT-SPI, as Orca would: a
session bus of its own with the accessibility bus (at-spi2-core) on it, and
the Python AT-SPI bindings walking the game's windows.

    /usr/bin/python3 accessibility_test.py <path to quov> [-v] [TestCase[.test]...]

It runs with the system's Python, where the bindings are.
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
import game_test  # noqa: E402
from game_test import (  # noqa: E402
    ABOUT_BARE, ABOUT_TITLE, APPLICATION_TITLE, DEFAULT_OPTIONS, KEY_S, MAIN_TITLE,
    SETTINGS_TITLE, GameTestCase)
from xsession import SessionBus, wait_for  # noqa: E402

# The first rally from the serve reaches player 2's line, and player 1 scores
# on each tick the ball lies past it: three points in a row win.
TARGET = 3
POINTS_OPTIONS = DEFAULT_OPTIONS.replace(b"speedball=5", b"speedball=7").replace(
    b"score=5", f"score={TARGET}".encode())
NAME_CHANGED = "object:property-change:accessible-name"
SETTINGS_LABELS = {"Имя первого игрока:": "text", "Имя второго игрока:": "text",
                   "Скорость мяча:": "slider", "Скорость игроков:": "slider",
                   "До скольки играть:": "slider"}
ABOUT_TEXTS = ["Quov", "Это небольшая игрушка - компьютерный теннис. ",
               "Подробности и правила игры в меню Options.", "  URL: quov.example.org",
               "E-mail: quov@example.org"]
MENU_CAPTIONS = {"Game", "Restart", "Pause", "Continue", "Exit", "Options", "Rules", "Settings",
                 "Defaults", "About"}

# One session bus for the whole run: the bindings keep the accessibility bus
# they first find. They find it through this session bus, never a display's.
bus = None
pyatspi = GLib = Gio = None


def setUpModule():
    global bus, pyatspi, GLib, Gio
    bus = SessionBus()
    os.environ.pop("DISPLAY", None)
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    os.environ.update(bus.environment())
    from gi.repository import Gio, GLib  # noqa: F811
    import pyatspi  # noqa: F811


def tearDownModule():
    bus.stop()


def session():
    return Gio.DBusConnection.new_for_address_sync(
        bus.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def switch_accessibility(enabled):
    """What a desktop does when its accessibility setting or a screen reader
    is switched on: the accessibility bus's status property. The first call
    starts the bus."""
    connection = session()
    connection.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                         GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled",
                                                GLib.Variant("b", enabled))),
                         None, Gio.DBusCallFlags.NONE, 30000, None)
    connection.close_sync(None)


def pump():
    """Delivers the AT-SPI events that have arrived."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def related(accessible, relation):
    return [r.getTarget(0) for r in accessible.getRelationSet()
            if r.getRelationType() == relation]


class AccessibilityTest(GameTestCase):

    def launch_readable(self, options, environment=None):
        """Starts the game, waits for its main window, and returns the game's
        application as the accessibility bus shows it."""
        self.game = self.launch(options, {**bus.environment(), **(environment or {})})
        self.wait_main_window()
        desktop = pyatspi.Registry.getDesktop(0)

        def application():
            pump()
            return next((a for a in children(desktop)
                         if a is not None and a.get_process_id() == self.game.process.pid), None)
        return wait_for(application, "the game on the accessibility bus")

    def window(self, application, title):
        return wait_for(lambda: next((w for w in children(application) if w.name == title), None),
                        f"the window {title!r} on the accessibility bus")

    def test_always_on_by_the_environment_shows_the_main_window(self):
        switch_accessibility(False)
        application = self.launch_readable(DEFAULT_OPTIONS,
                                           {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"})
        main = self.window(application, MAIN_TITLE)
        self.assertIn("Player1", [d.name for d in descendants(main)])

    def test_a_reader_walks_every_window_and_hears_each_point(self):
        spoken = []
        pyatspi.Registry.registerEventListener(spoken.append, NAME_CHANGED)
        self.addCleanup(pyatspi.Registry.deregisterEventListener, spoken.append, NAME_CHANGED)
        switch_accessibility(True)
        application = self.launch_readable(POINTS_OPTIONS)

        main = self.window(application, MAIN_TITLE)
        labels = [d for d in descendants(main) if d.getRoleName() == "label"]
        # The ball's glyph first, a picture; then the score bar's texts.
        self.assertEqual([label.name for label in labels],
                         ["", "0", "0", ":", "Player1", "Player2"])
        named = {d.name for d in descendants(main) if d.name} - MENU_CAPTIONS
        self.assertEqual(named, {"0", ":", "Player1", "Player2"}, "a picture has a name")
        score1, score2 = labels[1], labels[2]

        self.check_settings(application)
        self.check_about(application)

        # A release starts play; the points come one per tick up to the win.
        pump()
        del spoken[:]
        self.x.focus(self.main)
        self.x.tap(KEY_S)
        self.x.wait_window(APPLICATION_TITLE)
        # A call into the game is answered after every event it sent before.
        score1.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pump()
        self.assertEqual(score1.name, str(TARGET))
        self.assertEqual(sum(1 for e in spoken if e.source == score1), TARGET)
        self.assertEqual(sum(1 for e in spoken if e.source == score2), 0)

    def check_settings(self, application):
        self.choose_with_mouse(1, 1)
        dialog = self.window(application, SETTINGS_TITLE)
        inside = list(descendants(dialog))
        for text, role in SETTINGS_LABELS.items():
            with self.subTest(label=text):
                label = next(d for d in inside if d.getRoleName() == "label" and d.name == text)
                controls = related(label, pyatspi.RELATION_LABEL_FOR)
                self.assertEqual(len(controls), 1, "the label names no one control")
                control = controls[0]
                self.assertEqual((control.getRoleName(), control.name), (role, text))
                self.assertEqual(related(control, pyatspi.RELATION_LABELLED_BY), [label])
        self.assertEqual(sorted(d.getRoleName() for d in inside),
                         sorted(["label"] * 5 + ["text"] * 2 + ["slider"] * 3 + ["push button"]))
        self.x.close_box(self.x.wait_window(SETTINGS_TITLE))
        wait_for(lambda: not self.x.visible(SETTINGS_TITLE), "the dialog to close")

    def check_about(self, application):
        self.click_bar_title(2)
        about = self.window(application, ABOUT_TITLE)
        picture, *texts = children(about)
        self.assertEqual(picture.name, "")
        self.assertEqual([(t.getRoleName(), t.name) for t in texts],
                         [("label", text) for text in ABOUT_TEXTS])
        shown = self.x.wait_window(ABOUT_TITLE)
        self.x.point(shown.x + ABOUT_BARE[0], shown.y + ABOUT_BARE[1])
        wait_for(lambda: not self.x.visible(ABOUT_TITLE), "the About screen to close")


if __name__ == "__main__":
    game_test.GAME = os.path.abspath(sys.argv.pop(1))
    unittest.main()
