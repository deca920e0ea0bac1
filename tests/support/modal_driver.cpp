/*
 * Works through a queue of steps on the modal windows of a running Qt application. A timer polls
 * for the active modal window; poll() either runs the next step on it, waits, or closes it as a
 * stray. lastActedOn_ keeps a step from hitting the same window twice, and is cleared when that
 * window is hidden or shown anew. The timer needs a running event loop, such as the one a modal
 * window's exec() starts.
 */
#include "modal_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
constexpr int kPollMs = 10;
}

ModalDriver::ModalDriver(int deadlineMs) : deadlineMs_(deadlineMs)
{
    timer_.setInterval(kPollMs);
    QObject::connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
    timer_.start();
    // A window shown anew counts as a new window, even when the one shown
    // before was the same object and no poll saw it hidden in between.
    QApplication::instance()->installEventFilter(this);
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched == lastActedOn_)
        lastActedOn_ = nullptr;
    return QObject::eventFilter(watched, event);
}

ModalDriver::~ModalDriver() = default;

void ModalDriver::then(Step step)
{
    steps_.push_back({std::move(step), false});
}

void ModalDriver::thenSame(Step step)
{
    steps_.push_back({std::move(step), true});
}

void ModalDriver::poll()
{
    // Counts polls, not clock time: 10000 ms means 1000 polls, and late ticks stretch the
    // deadline.
    elapsedMs_ += kPollMs;
    if (lastActedOn_ && !lastActedOn_->isVisible())
        lastActedOn_ = nullptr;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !modal->windowHandle() || !modal->windowHandle()->isExposed())
        return;
    const bool pastDeadline = elapsedMs_ >= deadlineMs_;
    if (!steps_.empty() && !pastDeadline) {
        if (modal == lastActedOn_ && !steps_.front().sameWindow)
            return;
        // The step is taken off the queue and all state updated before it runs, because it may
        // open another modal window whose event loop calls poll() again from inside step().
        Step step = std::move(steps_.front().step);
        steps_.pop_front();
        lastActedOn_ = modal;
        QString shown = modal->windowTitle();
        const QString body = modal::text(modal);
        if (!body.isEmpty())
            shown += QStringLiteral(": ") + body;
        seen_ << shown;
        ++stepsRun_;
        step(modal);
        return;
    }
    // The window the last step acted on gets until the deadline to close.
    if (modal == lastActedOn_ && !pastDeadline)
        return;
    seen_ << QStringLiteral("stray: ") + modal->windowTitle();
    // Before the deadline this window is now left to close by itself; after it, each poll asks
    // again.
    lastActedOn_ = modal;
    modal->close();
}

namespace modal {

QString text(QWidget* modal)
{
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        return box->text();
    return {};
}

void clickButton(QWidget* modal, const QString& label)
{
    for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
        if (button->text().remove(QLatin1Char('&')) == label) {
            button->click();
            // The click may have closed the window, so the loop must not go on over its buttons.
            return;
        }
    }
    ADD_FAILURE() << "no button " << label.toStdString() << " in " << modal->windowTitle().toStdString();
}

void closeBox(QWidget* modal)
{
    modal->close();
}

}  // namespace modal
