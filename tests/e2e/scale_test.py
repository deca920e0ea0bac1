"""The game at the scales players' desktops set, on a screen just big enough
for the largest, under a window manager: one run per manager of MANAGERS.

    python3 scale_test.py <path to quov> <window manager> [-v]

A scale is set as desktops set it: Xft.dpi among the X resources, or
QT_SCALE_FACTOR in the environment. Every size and place here is in the
server's device pixels. A manager that is marked optional and is not
installed, or lacks what it needs, skips the run (exit code 77).
"""

import sys
import unittest

sys.dont_write_bytecode = True
import wm_test  # noqa: E402
from game_test import CLIENT_WIDTH, MAIN_TITLE  # noqa: E402
from wm_test import (  # noqa: E402
    KEYLESS_CLOSES, QUICK_WIN_OPTIONS, WINDOW_MANAGERS, Manager, WindowManagerTestCase,
    in_a_session)
from xsession import wait_stable  # noqa: E402

# Room for the main window at twice its size, with a frame.
SCREEN = (2560, 1600)
# (name, device-pixel ratio, X resources, environment)
SCALES = [
    ("Xft.dpi 144", 1.5, "Xft.dpi:\t144\n", {}),
    ("Xft.dpi 192", 2.0, "Xft.dpi:\t192\n", {}),
    ("QT_SCALE_FACTOR 1.25", 1.25, "", {"QT_SCALE_FACTOR": "1.25"}),
]

# xfwm4 with the theme its packages give large screens, set where xfconf
# reads it, in the manager's own configuration folder.
XFWM4_SETTINGS = ('<?xml version="1.0" encoding="UTF-8"?>\\n'
                  '<channel name="xfwm4" version="1.0">'
                  '<property name="general" type="empty">'
                  '<property name="theme" type="string" value="Default-xhdpi"/>'
                  '</property></channel>\\n')
MANAGERS = {
    "openbox": WINDOW_MANAGERS["openbox"],
    "xfwm4": Manager(["sh", "-c", 'folder="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml" && '
                      f'mkdir -p "$folder" && printf \'{XFWM4_SETTINGS}\' > "$folder/xfwm4.xml" && '
                      'exec "$@"', "sh",
                      *in_a_session("xfwm4", "--compositor=off", "--sm-client-disable")],
                     "xfwm4", optional=False),
    "kwin_x11": WINDOW_MANAGERS["kwin_x11"],
    "fluxbox": WINDOW_MANAGERS["fluxbox"],
    "icewm": WINDOW_MANAGERS["icewm"],
}

# The About screen's address line: the labels' top, the row below a label of
# 17 rows, which cuts the descenders, and where the e-mail label begins, in
# logical pixels.
ADDRESS_TOP, BELOW_SHORT_LABEL, EMAIL_LEFT = 100, 117, 176
# The picture's green stays below this in the address rows; the yellow text
# is above it wherever it covers most of a pixel.
INK_GREEN = 243


def device(logical, ratio):
    """A logical length in device pixels, rounded as Qt rounds."""
    return int(logical * ratio + 0.5)


class ScaleTest(WindowManagerTestCase):
    """One X server and one window manager; the game started anew at each
    scale."""

    SCREEN = SCREEN
    MANAGERS = MANAGERS

    def test_modals_keep_the_main_window_and_every_frame_is_centred_at_each_scale(self):
        for name, ratio, resources, environment in SCALES:
            with self.subTest(scale=name):
                self.x.set_resources(resources)
                self.game = self.launch(QUICK_WIN_OPTIONS, environment)
                try:
                    self.check_scale(ratio)
                finally:
                    self.end(self.game)

    def check_scale(self, ratio):
        # Where the main window first shows is where it stays, under a
        # manager that tells its frame before the window is shown.
        _, first = self.x.first_shown_place(MAIN_TITLE)
        self.wait_main_window()
        self.assertEqual(self.main.width, device(CLIENT_WIDTH, ratio), "not at the scale")
        if self.manager.answers_frame_request and "_NET_REQUEST_FRAME_EXTENTS" in self.x.supported():
            self.assertEqual(first, (self.main.x, self.main.y),
                             "the main window moved after it first showed")
        shown = self.main_size()
        for which, way in KEYLESS_CLOSES:
            modal = self.open_keyless(which)
            if which == "win":
                modal = self.settled(modal, "the win message", centred_on=self.desktop)
            if which == "about":
                with self.subTest(check="the address line"):
                    self.check_address_line(modal, ratio)
            self.close_modal(modal, way)
            self.assertEqual(wait_stable(self.main_size, "the main window's size"), shown,
                             f"the main window's size after the {which}")

    def check_address_line(self, about, ratio):
        """The URL's descenders (q, p, g) are drawn whole: the yellow ink
        reaches below the rows of a 17-row label, where the picture would
        otherwise show."""
        shot = self.x.screenshot(about)
        top, right = device(ADDRESS_TOP, ratio), device(EMAIL_LEFT, ratio)
        ink = [y for y in range(top, shot.height)
               if any(shot.pixel(x, y)[0] >= INK_GREEN and shot.pixel(x, y)[1] >= INK_GREEN
                      for x in range(right))]
        self.assertTrue(ink, "no address line")
        # The text drawn whole reaches the row where a 17-row label ends at
        # this scale before Qt rounds it, 117 x 1.5 = 175.5 at 150%, where
        # Qt's rounding gives such a label a 26th row, which holds it.
        self.assertGreaterEqual(ink[-1], int(BELOW_SHORT_LABEL * ratio),
                                f"the address line's ink ends at row {ink[-1]} of {shot.height}: "
                                "its descenders are cut")


if __name__ == "__main__":
    wm_test.WINDOW_MANAGER = wm_test.chosen_manager(MANAGERS, "scale_test.py")
    unittest.main()
