#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

// Times a stretch of play: watches every event of the application for the
// timer that drives the ticks, stamps the start of each tick and, once the
// stretch is over, reports the intervals between ticks and the CPU time the
// whole process used meanwhile.
class RallyMeter : public QObject {
public:
    using Clock = std::chrono::steady_clock;

    // `isTickTimer` picks the ticking timer out of all the application's
    // objects; `onDone` runs once, from the tick that ends the stretch.
    RallyMeter(std::function<bool(const QObject*)> isTickTimer, Clock::duration stretch, std::function<void()> onDone);

    // Starts watching; the application object must exist.
    void start();

    // Prints the figures under `title`, with the game's goals beside them
    // when `withGoals`.
    void print(const std::string& title, bool withGoals) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(const QObject*)> isTickTimer_;
    Clock::duration stretch_;
    std::function<void()> onDone_;
    std::vector<Clock::time_point> ticks_;
    std::chrono::nanoseconds cpuStart_{};
    std::chrono::nanoseconds cpuEnd_{};
    bool done_ = false;
};
