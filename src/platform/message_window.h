#pragma once

#include <string>

class QWidget;

namespace platform {

// The message window: modal, centred on the screen, the application title as
// caption, no icon, one "OK" button that Enter and Esc also press. "\r\n" is a
// line break; the text is shown as typed, never as rich text. Timer ticks go
// on while it is open.
void ShowMessage(const std::string& text);

// The error box: as the message window, with the error icon, and a full stop
// appended by the usual rule.
void ShowErrorBox(const std::string& message);

// Gives the keyboard focus back once a modal window has closed: to the modal
// window still open below it (a win announced over the Settings dialog or the
// Rules message), otherwise to the main window. Without a window manager
// nothing else does, and the next key presses would be lost.
void ReturnFocusAfterModal();

}  // namespace platform
