/*
 * Turns the timer events that pass through an application-wide event filter into timing figures.
 * Once start() has hooked the filter in, eventFilter() stamps each matching event until one comes
 * a full stretch after the first, then unhooks itself and calls the completion callback. print()
 * works out its figures from the stored stamps and two CPU readings. It belongs after that
 * callback, because the second reading is taken just before it.
 */
#include "rally_meter.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr double kTickMs = 20.0;
constexpr double kTicksPerSecondGoal = 1000.0 / kTickMs;
constexpr double kP99ToleranceMs = 2.0;

std::chrono::nanoseconds processCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

double milliseconds(std::chrono::nanoseconds span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// The value below which `share` of the sorted values lie (nearest rank).
double percentile(const std::vector<double>& sorted, double share)
{
    // Needs at least one value, which print() ensures by requiring two ticks. With 250 values and
    // a share of 0.99, 247.5 rounds up to rank 248, index 247; below 100 values that share gives
    // the largest.
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

double median(const std::vector<double>& sorted)
{
    const size_t n = sorted.size();
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

}  // namespace

RallyMeter::RallyMeter(std::function<bool(const QObject*)> isTickTimer, Clock::duration stretch,
                       std::function<void()> onDone)
    : isTickTimer_(std::move(isTickTimer)), stretch_(stretch), onDone_(std::move(onDone))
{
    // Room for every tick of the stretch and then some: no allocation while
    // the ticks are being timed.
    const auto expected = std::chrono::duration<double, std::milli>(stretch).count() / kTickMs;
    ticks_.reserve(static_cast<size_t>(expected * 2) + 16);
}

void RallyMeter::start()
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool RallyMeter::eventFilter(QObject* watched, QEvent* event)
{
    if (done_ || event->type() != QEvent::Timer || !isTickTimer_(watched))
        return false;
    const Clock::time_point now = Clock::now();
    // The filter runs before the timer gets its event, so the CPU span includes the first tick's
    // work and leaves out the last one's: as many ticks of work as intervals.
    if (ticks_.empty())
        cpuStart_ = processCpuTime();
    ticks_.push_back(now);
    if (now - ticks_.front() >= stretch_) {
        cpuEnd_ = processCpuTime();
        // Set before the callback, so that timer events arriving while it runs are not stamped.
        done_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        onDone_();
    }
    // False lets the event through to the timer, so play goes on while it is measured.
    return false;
}

void RallyMeter::print(const std::string& title, bool withGoals) const
{
    if (ticks_.size() < 2) {
        std::printf("%s: fewer than two ticks arrived, no figures\n", title.c_str());
        return;
    }
    std::vector<double> intervals;
    intervals.reserve(ticks_.size() - 1);
    for (size_t i = 1; i < ticks_.size(); ++i)
        intervals.push_back(milliseconds(ticks_[i] - ticks_[i - 1]));
    std::sort(intervals.begin(), intervals.end());

    const double playSeconds = milliseconds(ticks_.back() - ticks_.front()) / 1000.0;
    // Counts intervals, not stamps: 501 ticks over 10 s make 500 intervals, 50 per second.
    const double ticksPerSecond = static_cast<double>(intervals.size()) / playSeconds;
    const double p99 = percentile(intervals, 0.99);
    const double cpuPerSecond = milliseconds(cpuEnd_ - cpuStart_) / playSeconds;

    std::printf("%s: %.1f s of play, %zu ticks\n", title.c_str(), playSeconds, ticks_.size());
    std::printf("  ticks per second            %8.2f", ticksPerSecond);
    if (withGoals)
        std::printf("      goal %.1f                 %s", kTicksPerSecondGoal,
                    verdict(std::fabs(ticksPerSecond - kTicksPerSecondGoal) < 0.05));
    std::printf("\n  tick interval, median       %8.2f ms\n", median(intervals));
    std::printf("  tick interval, 99th pct     %8.2f ms", p99);
    if (withGoals)
        std::printf("   goal %.1f to %.1f ms       %s", kTickMs - kP99ToleranceMs, kTickMs + kP99ToleranceMs,
                    verdict(std::fabs(p99 - kTickMs) <= kP99ToleranceMs));
    std::printf("\n  tick interval, largest      %8.2f ms\n", intervals.back());
    std::printf("  CPU time per second of play %8.2f ms", cpuPerSecond);
    if (withGoals)
        std::printf("   goal at most 1.2 x the reference window's");
    std::printf("\n");
    std::fflush(stdout);
}
