#pragma once

#include <QDialog>
#include <QMainWindow>
#include <cstdint>

namespace platform {

// The main window. Its outer size is defined the same on every window
// manager: the client area (the field below the menu bar) plus 8 pixels across
// and 46 down. FormResize runs, guarded, on every change of size and once
// before the window is first drawn.
class TMainForm : public QMainWindow {
public:
    TMainForm();
    ~TMainForm() override;

    int32_t Width() const;
    int32_t Height() const;
    // Ask for a new outer width or height; the left and top edges stay.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    // Sets the client area's size and the smallest outer size the window
    // may take; call once the menu bar is in place.
    void SetClientSize(int width, int height, int minimumOuterWidth, int minimumOuterHeight);

protected:
    virtual void FormResize() {}
    void resizeEvent(QResizeEvent* event) override;
    // Closing the main window is always granted and ends the message loop.
    void closeEvent(QCloseEvent* event) override;

private:
    int MenuBarHeight() const;
};

// A window shown modally over the main window. FormShow runs, guarded, before
// the window becomes visible; no key closes it and nothing is a default
// button. Its place is chosen at the first showing only.
class TModalForm : public QDialog {
public:
    TModalForm();

    // Shows the window modally and returns when it has been closed.
    void ShowModal();

protected:
    virtual void FormShow() {}
    // Where the window goes at its first showing.
    virtual QPoint FirstShowPosition() const;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool shownBefore_ = false;
};

}  // namespace platform
