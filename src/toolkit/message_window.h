#pragma once

#include <functional>
#include <string>

class QWidget;

namespace toolkit {

// The message window: modal, centred on the screen, the application title as
// caption, no icon, one "OK" button that Enter and Esc also press. "\r\n" is a
// line break; the text is shown as typed, never as rich text. Timer ticks carry
// on while it is open.
void showMessage(const std::string& text);

// The error box: as the message window, with the error icon, and a full stop
// appended by the usual rule.
void showErrorBox(const std::string& message);

// Takes the message windows and error boxes in place of the modal boxes:
// the kind and the text as the box would show it (an error with its full
// stop, "\r\n" still the line break). Nothing modal opens and the focus is
// not moved.
enum class MessageKind { Message, Error };
using MessagePresenter = std::function<void(MessageKind kind, const std::string& text)>;

// Sends every message window and error box to the presenter while it lives,
// then restores what was there before, so that nothing outlives its scope.
class ScopedMessagePresenter {
public:
    explicit ScopedMessagePresenter(MessagePresenter presenter);
    ~ScopedMessagePresenter();
    ScopedMessagePresenter(const ScopedMessagePresenter&) = delete;
    ScopedMessagePresenter& operator=(const ScopedMessagePresenter&) = delete;

private:
    MessagePresenter previous_;
};

}  // namespace toolkit
