#pragma once
// The one place where time enters the library window: the current date and time, and the
// periodic timer of the timed backup. The program uses the system clock; tests install a
// clock of their own that they move forward by hand, so that "every ten minutes" is checked
// without waiting.
#include <QDateTime>
#include <QObject>

// A repeating timer: after start() it emits timeout() every interval() milliseconds until
// stop().
class IntervalTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void setInterval(int msec) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // A stopped timer owned by parent.
    virtual IntervalTimer* createTimer(QObject* parent) = 0;
};

// The clock in force: the installed one, or the system clock.
Clock& appClock();
// Installs c (not owned); nullptr goes back to the system clock.
void setAppClock(Clock* c);
