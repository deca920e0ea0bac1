#pragma once

class QMenuBar;

namespace toolkit {

// The access letters of a menu bar and its menus go by the key's position,
// as steering does, under a layout of another alphabet. In an open menu a key
// that types a letter outside the Latin alphabet (the Russian "ы") chooses as
// the letter a US layout puts at its place (S) would; a Latin letter keeps
// choosing by itself. On the bar's window, Alt with such a key opens the
// bar's menu of that letter, or runs its command. Qt matches the bar's
// Alt keys in the keymap's Latin group itself, so only a keymap without one
// (Russian alone) leaves them here. Key releases are left alone; so is every
// other window. Call once the bar has its menus.
void chooseMenuLettersByPosition(QMenuBar& bar);

}  // namespace toolkit
