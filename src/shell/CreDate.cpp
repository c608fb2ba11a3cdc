#include "CreDate.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;
// About 27 million years either side of the epoch is more than QDate can hold anyway.
constexpr double kMaxDays = 1.0e10;
} // namespace

double ToCreDate(const QDateTime& local) {
    const QDateTime t = local.toLocalTime();
    const double days = double(kEpoch.daysTo(t.date()));
    const double fraction = t.time().msecsSinceStartOfDay() / kMsecsPerDay;
    // Before the epoch the time of day counts away from zero, as the stored format has it.
    return days < 0 ? days - fraction : days + fraction;
}

QDateTime FromCreDate(double days) {
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return {};
    const double whole = std::trunc(days);
    qint64 msecs = qint64(std::llround(std::fabs(days - whole) * kMsecsPerDay));
    qint64 dayCount = qint64(whole);
    if (msecs >= qint64(kMsecsPerDay)) { // rounding reached the next day
        msecs = 0;
        dayCount += days < 0 ? -1 : 1;
    }
    const QDate date = kEpoch.addDays(dayCount);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

double NowCreDate() {
    return ToCreDate(QDateTime::currentDateTime());
}

QString FormatCreDate(double days, const QLocale& locale) {
    const QDateTime t = FromCreDate(days);
    if (!t.isValid())
        return {};
    QString text = locale.toString(t.date(), QLocale::ShortFormat);
    if (t.time() != QTime(0, 0)) {
        // The long time format without its time zone.
        QString format = locale.timeFormat(QLocale::LongFormat);
        format.remove(QLatin1Char('t'));
        text += QLatin1Char(' ') + locale.toString(t.time(), format.trimmed());
    }
    return text;
}
