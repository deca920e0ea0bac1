#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>

// Drives chained modal windows the way a person does. Each step waits until a
// modal window other than the one the previous step acted on is active and
// exposed, then acts on it once. A watchdog closes stray modal windows after
// the steps are used up or the deadline passes, so a test never hangs.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget* modal)>;

    explicit ModalDriver(int deadlineMs = 10000);
    ~ModalDriver() override;

    // Queue an action for the next modal window that appears (a window shown
    // anew, or another window than the one the previous step acted on).
    void then(Step step);
    // Queue a further action on the modal window the previous step acted on,
    // while it is still open.
    void thenSame(Step step);
    // How many queued steps have run.
    int stepsRun() const { return stepsRun_; }
    // True when every queued step has run.
    bool done() const { return steps_.empty(); }
    // The texts of the modal windows seen, in order (window title + text of
    // a message box, or the title alone).
    const QStringList& seen() const { return seen_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void poll();

    struct Queued {
        Step step;
        bool sameWindow;
    };
    std::deque<Queued> steps_;
    QTimer timer_;
    QPointer<QWidget> lastActedOn_;
    int stepsRun_ = 0;
    int elapsedMs_ = 0;
    int deadlineMs_;
    QStringList seen_;
};

// Small helpers for acting on a modal window.
namespace modal {
// The text shown by a message box, or an empty text for other windows.
QString text(QWidget* modal);
// Clicks the push button whose text (without "&") is `label`.
void clickButton(QWidget* modal, const QString& label);
// Asks the window to close as the desktop's close box does.
void closeBox(QWidget* modal);
}  // namespace modal
