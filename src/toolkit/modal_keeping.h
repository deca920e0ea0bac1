#pragma once

#include <memory>

class QObject;
class QWidget;

namespace toolkit {

// One modal window of the game open, for as long as the session lives:
// message windows, error boxes and every ModalWindow open inside one. The
// first session freezes the main window (modal_freeze.h), the last releases
// it, shown and not minimised; each gives the keyboard focus back as it
// ends. Meanwhile the modal window is transient for the window it opens over
// (modalOwner) and is shown again whenever a window manager minimises it.
class ModalSession {
public:
    explicit ModalSession(QWidget& modal);
    ~ModalSession();
    ModalSession(const ModalSession&) = delete;
    ModalSession& operator=(const ModalSession&) = delete;

private:
    std::unique_ptr<QObject> keeper_;
};

// The window a modal window opening now belongs to: the modal window active
// now, else the main window once it is shown, else none (the error box of a
// failed start-up, before the main window has appeared).
QWidget* modalOwner();

}  // namespace toolkit
