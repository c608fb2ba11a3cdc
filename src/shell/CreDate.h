#pragma once
// Creation dates of ledger entries are stored as day counts from 1899-12-30 in local time,
// with the time of day as the fraction.
#include <QDateTime>
#include <QLocale>
#include <QString>

double ToCreDate(const QDateTime& local);
// An invalid QDateTime when days is not a finite date Qt can show.
QDateTime FromCreDate(double days);
double NowCreDate();
// The date in the locale's short format followed by the time, which is left out when it
// is exactly midnight; empty for a value that is no date.
QString FormatCreDate(double days, const QLocale& locale = QLocale());
