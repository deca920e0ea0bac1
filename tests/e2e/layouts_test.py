"""The game under Russian keyboard layouts, with openbox framing and focusing
its windows: every access letter of the menu bar and of both menus goes by
its key's position, and the Settings dialog stores a name typed in Russian.

    python3 layouts_test.py <path to quov> [-v] [TestCase[.test]...]
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True
import game_test  # noqa: E402
import wm_test  # noqa: E402
from game_test import (  # noqa: E402
    APPLICATION_TITLE, DEFAULT_OPTIONS, KEY_D, KEY_E, KEY_G, KEY_O,
    KEY_S, KEYS_IVAN, SETTINGS_APPLY, SETTINGS_TITLE)
from wm_test import KEY_R, SLOW_OPTIONS, WindowManagerTestCase  # noqa: E402
from xsession import wait_for, wait_stable  # noqa: E402

KEY_P, KEY_C, KEY_TAB = 33, 54, 23
# The layouts, and the group locked among them: the Russian one, beside a
# Latin group or alone.
LAYOUTS = [("us,ru", 1), ("ru", 0)]


class MenuLettersTest(WindowManagerTestCase):

    def test_every_letter_works_by_its_position_under_each_russian_layout(self):
        for layouts, group in LAYOUTS:
            with self.subTest(layouts=layouts, group=group):
                self.x.keyboard_layouts(layouts, group)
                self.start(SLOW_OPTIONS)
                self.check_game_menu()
                self.check_options_and_about()
                self.check_defaults_and_exit()

    def open_menu(self, keycode):
        """Opens a menu of the bar with Alt and its letter."""
        self.wait_focus(self.main, "the main window")
        before = self.x.visible()
        self.x.with_alt(keycode)
        return self.popup(before)

    def choose(self, menu_key, item_key):
        """Opens a menu and presses an item's letter, which chooses it as it
        goes down; the key stays down, since its release resumes play."""
        menu = self.open_menu(menu_key)
        self.x.key(item_key, True)
        wait_for(lambda: menu.id not in [w.id for w in self.x.visible()], "the menu to close")

    def ball(self):
        return self.field().ball()

    def check_game_menu(self):
        serve = self.field().paddle1()
        self.steers_at_once()
        # Restart puts the paddles back where they serve.
        self.choose(KEY_G, KEY_R)
        self.wait_paddle1(serve, "Restart to put paddle 1 back")
        self.x.key(KEY_R, False)
        # Pause stops the ball while P is down; its release resumes play.
        moving = self.ball()
        wait_for(lambda: self.ball() != moving, "the ball to move")
        self.choose(KEY_G, KEY_P)
        paused = wait_stable(self.ball, "the paused ball")
        self.x.key(KEY_P, False)
        wait_for(lambda: self.ball() != paused, "the ball to move on P's release")
        # Continue moves the ball paused by the mouse while C is down.
        self.choose_with_mouse(0, 1)
        paused = wait_stable(self.ball, "the ball paused by the mouse")
        self.choose(KEY_G, KEY_C)
        wait_for(lambda: self.ball() != paused, "Continue to move the ball")
        self.x.key(KEY_C, False)

    def check_options_and_about(self):
        self.choose(KEY_O, KEY_R)
        rules = self.x.wait_window(APPLICATION_TITLE)
        self.x.key(KEY_R, False)
        self.close_modal(rules, "close box")

        about = self.open_modal("about")
        self.close_modal(about, "mouse")

        self.choose(KEY_O, KEY_S)
        dialog = self.settled(self.x.wait_window(SETTINGS_TITLE), "the Settings dialog",
                              centred_on=self.main_frame)
        self.x.key(KEY_S, False)
        self.wait_focus(dialog, "the Settings dialog")
        # The ball speed has the focus at the first showing; Tab selects the
        # first name, which the typing replaces. (A click would not do: the
        # window manager may hold it back while the keys already arrive.)
        self.x.tap(KEY_TAB)
        self.x.tap(KEY_TAB)
        for keys in KEYS_IVAN:
            self.x.tap(*keys)
        self.x.click(dialog.x + SETTINGS_APPLY[0], dialog.y + SETTINGS_APPLY[1])
        wanted = SLOW_OPTIONS.replace(b"name1=Player1", "name1=Иван".encode())
        wait_for(lambda: self.game.options() == wanted, f"the options file to read {wanted!r}")

    def check_defaults_and_exit(self):
        # D stays down while Exit is chosen: its release would resume play,
        # and the defaults' fast ball could bring a win first.
        self.choose(KEY_O, KEY_D)
        wait_for(lambda: self.game.options() == DEFAULT_OPTIONS, "the defaults in the file")
        self.choose(KEY_G, KEY_E)
        self.assertEqual(self.game.wait_exit(), 0)
        self.x.key(KEY_E, False)
        self.x.key(KEY_D, False)


if __name__ == "__main__":
    game_test.GAME = os.path.abspath(sys.argv.pop(1))
    wm_test.WINDOW_MANAGER = "openbox"
    unittest.main()
