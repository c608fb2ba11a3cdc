#pragma once
// Dates and times in spreadsheet cells: a cell holds a day count (days since the workbook's
// epoch, the time of day as the fraction) and its number format says whether, and how, the
// sheet shows it as a date.
#include <QString>
#include <QStringView>

namespace extract {

// The format code of a built-in number format that shows a date or a time (the formats a
// workbook names by number only); empty for every other one. Formats that depend on the
// reader's language are given as a Chinese system shows them.
QString builtInDateFormat(unsigned id);
// Whether a format code shows a date or a time: one of y, m, d, h, s outside quoted text,
// escaped characters and bracketed colours and locales.
bool isDateFormat(QStringView code);
// The day count as the format code shows it; empty when it is no day the calendar has
// (negative, or past the year 9999). date1904: the workbook counts from 1904-01-01.
QString showDate(double serial, QStringView code, bool date1904);

} // namespace extract
