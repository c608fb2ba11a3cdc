/*
 * Supplies the system-backed Clock and IntervalTimer, and the switch between it and an installed
 * clock. The system clock is built on first use and stays; appClock returns the installed one
 * while it is set.
 */
#include "Clock.h"

#include <QTimer>

namespace {

class SystemTimer final : public IntervalTimer {
public:
    // timer_ is a child of this object, and its timeout is forwarded as the interface's signal.
    explicit SystemTimer(QObject* parent) : IntervalTimer(parent), timer_(this) {
        connect(&timer_, &QTimer::timeout, this, &IntervalTimer::timeout);
    }
    void setInterval(int msec) override { timer_.setInterval(msec); }
    int interval() const override { return timer_.interval(); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    IntervalTimer* createTimer(QObject* parent) override { return new SystemTimer(parent); }
};

Clock* installed = nullptr;

} // namespace

Clock& appClock() {
    static SystemClock system;
    return installed ? *installed : system;
}

void setAppClock(Clock* c) {
    installed = c;
}
