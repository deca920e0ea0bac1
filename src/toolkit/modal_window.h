#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>

namespace toolkit {

class FramedMainWindow;

// A window shown modally over the main window, inside a modal session
// (modal_keeping.h). prepareToShow runs, guarded, before the window becomes
// visible; no key closes it and nothing is a default button. Its place is
// chosen at the first showing only: its frame centred on the main window's.
class ModalWindow : public QDialog {
public:
    explicit ModalWindow(const FramedMainWindow& mainWindow);

    // Shows the window modally and returns when it has been closed.
    void showModal();

protected:
    virtual void prepareToShow() {}
    void keyPressEvent(QKeyEvent* event) override;

    const FramedMainWindow& mainWindow() const { return mainWindow_; }

private:
    const FramedMainWindow& mainWindow_;
    bool shownBefore_ = false;
};

}  // namespace toolkit
