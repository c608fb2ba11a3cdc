#pragma once
// A clock that stands still until the test moves it (for tests that link the library
// window). Its timers fire, in order of their due time, as the test advances the clock past
// them; nothing ever waits.
#include "Clock.h"

#include <QPointer>
#include <vector>

class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2024, 3, 1), QTime(9, 0)))
        : now_(start) {
        setAppClock(this);
    }
    ~ManualClock() override { setAppClock(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    QDateTime now() const override { return now_; }
    IntervalTimer* createTimer(QObject* parent) override {
        auto* timer = new Timer(*this, parent);
        timers_.push_back(timer);
        return timer;
    }

    // Moves the clock forward by msec, firing every timer that falls due on the way.
    void advance(qint64 msec) {
        const QDateTime end = now_.addMSecs(msec);
        for (;;) {
            Timer* next = nullptr;
            for (const QPointer<Timer>& t : timers_)
                if (t && t->active_ && t->due_ <= end && (!next || t->due_ < next->due_))
                    next = t;
            if (!next)
                break;
            now_ = next->due_;
            next->due_ = now_.addMSecs(qMax(next->interval_, 1));
            emit next->timeout();
        }
        now_ = end;
    }

private:
    class Timer final : public IntervalTimer {
    public:
        Timer(ManualClock& clock, QObject* parent) : IntervalTimer(parent), clock_(clock) {}
        void setInterval(int msec) override { interval_ = msec; }
        int interval() const override { return interval_; }
        void start() override {
            active_ = true;
            due_ = clock_.now_.addMSecs(qMax(interval_, 1));
        }
        void stop() override { active_ = false; }
        bool isActive() const override { return active_; }

        ManualClock& clock_;
        int interval_ = 0;
        bool active_ = false;
        QDateTime due_;
    };

    QDateTime now_;
    std::vector<QPointer<Timer>> timers_;
};
