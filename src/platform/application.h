#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "platform/handler_guard.h"

namespace platform {

class TMainForm;

// The application object: created first, it owns the long-lived windows.
// CreateForm builds a window, sets its reference and then runs its creation
// handler; the first window so created is the main window, which Run shows
// centred on the desktop before running the message loop.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Nothing is attached to the initialisation step.
    void Initialize() {}

    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        reference = form.get();
        forms_.push_back(std::move(form));
        if constexpr (requires { reference->FormCreate(); })
            Guarded([reference] { reference->FormCreate(); });
        reference->winId();
    }

    // Shows the main window and dispatches messages until the loop ends.
    int Run();
    // Destroys the windows, the last created first.
    void DestroyForms();

private:
    QApplication app_;
    std::vector<std::unique_ptr<QWidget>> forms_;
};

// The caption of every message window and error box.
const std::string& ApplicationTitle();
// The main window, or null before it exists and after it is destroyed: the
// first main-window form constructed registers itself.
QWidget* MainForm();
void RegisterMainForm(QWidget* form);
void UnregisterMainForm(QWidget* form);
// Where a window of `size` stands centred on `area`: each coordinate divided
// with truncation and raised to 0 if negative.
QPoint CentredIn(const QRect& area, QSize size);
// Centred on the whole desktop, as measured from its origin.
QPoint CentredOnDesktop(QSize size);
// Centred on the main window's outer rectangle: its position with its outer
// size.
QPoint CentredOnMainForm(QSize size);

}  // namespace platform
