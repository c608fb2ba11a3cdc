/*
 * Turns a spreadsheet day count into the text its number format code shows. tokenize splits the
 * code's first section into literal text and date or time fields, and settles each m as month or
 * minute by its neighbours. isDateFormat only asks whether any field came out. showDate splits the
 * count into a calendar day and a time of day rounded to the shown fraction, then writes the
 * tokens in order. builtInDateFormat supplies the code for a format a workbook names only by
 * number, for the other two to use.
 */
#include "SheetDates.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <vector>

namespace extract {
namespace {

// One piece of a format code: a field of the date or time, or text shown as it is.
struct Token {
    enum Kind { Text, Year, Month, Day, Hour, Minute, Second, Fraction, AmPm, AP } kind;
    // For a letter run this is its length; for AM/PM and A/P it is the letters taken (5 or 3); for
    // Fraction it is the count of zeros after the point.
    int width = 0;        // how many letters named the field
    bool elapsed = false; // [h]: hours counted from the epoch, not from midnight
    QString text;
};

// True only when the bracket holds a single letter h, m or s repeated, in any case: [h], [MM] and
// [ss] qualify, while [Red] or [hm] do not, and tokenize then drops that bracket with no token.
bool isElapsed(QStringView inner) {
    if (inner.isEmpty())
        return false;
    const QChar first = inner.front().toLower();
    if (first != u'h' && first != u'm' && first != u's')
        return false;
    for (const QChar c : inner)
        if (c.toLower() != first)
            return false;
    return true;
}

// The tokens of the code's first section (the one for positive numbers).
std::vector<Token> tokenize(QStringView code) {
    std::vector<Token> tokens;
    // Adjacent literal pieces merge into one Text token, so quoted text, escapes and stray
    // characters in a row become a single token.
    auto text = [&](QStringView t) {
        if (tokens.empty() || tokens.back().kind != Token::Text)
            tokens.push_back({Token::Text, 0, false, {}});
        tokens.back().text += t;
    };
    // Counts how many characters from i match letter, ignoring case; 0 when i is at or past the
    // end.
    auto run = [&](qsizetype i, QChar letter) {
        qsizetype n = 0;
        while (i + n < code.size() && code[i + n].toLower() == letter)
            ++n;
        return n;
    };
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i];
        const QChar lower = c.toLower();
        // Checked before any other case, but a ';' inside quotes or after a backslash is consumed
        // by those branches and never reaches this test.
        if (c == u';')
            break;
        if (c == u'"') {
            // A quote with no closing quote takes the rest of the code as text.
            const qsizetype close = code.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? code.size() : close;
            text(code.sliced(i + 1, end - i - 1));
            i = end + 1;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // A backslash shows the next character and an underscore shows one space; the
            // character after an asterisk is dropped. Each takes two characters, so a lone one at
            // the end shows nothing.
            if (i + 1 < code.size() && c != u'*')
                text(c == u'_' ? QStringView(u" ") : code.sliced(i + 1, 1));
            i += 2;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const qsizetype end = close < 0 ? code.size() : close;
            const QStringView inner = code.sliced(i + 1, end - i - 1);
            if (isElapsed(inner)) {
                const QChar f = inner.front().toLower();
                tokens.push_back({f == u'h'   ? Token::Hour
                                  : f == u'm' ? Token::Minute
                                              : Token::Second,
                                  static_cast<int>(inner.size()),
                                  true,
                                  {}});
            }
            // Any other bracket, such as a colour, is skipped without a token.
            i = end + 1;
        } else if (code.sliced(i).startsWith(u"AM/PM", Qt::CaseInsensitive)) {
            tokens.push_back({Token::AmPm, 5, false, {}});
            i += 5;
        } else if (code.sliced(i).startsWith(u"A/P", Qt::CaseInsensitive)) {
            tokens.push_back({Token::AP, 3, false, {}});
            i += 3;
        } else if (lower == u'y' || lower == u'm' || lower == u'd' || lower == u'h' ||
                   lower == u's') {
            // A whole run of one letter makes one field: "yyyy" is Year of width 4, and "mmm" is
            // Month of width 3.
            const qsizetype n = run(i, lower);
            const Token::Kind kind = lower == u'y'   ? Token::Year
                                     : lower == u'm' ? Token::Month
                                     : lower == u'd' ? Token::Day
                                     : lower == u'h' ? Token::Hour
                                                     : Token::Second;
            tokens.push_back({kind, static_cast<int>(n), false, {}});
            i += n;
        } else if (c == u'.' && !tokens.empty() && tokens.back().kind == Token::Second &&
                   run(i + 1, u'0') > 0) {
            const qsizetype n = run(i + 1, u'0');
            tokens.push_back({Token::Fraction, static_cast<int>(n), false, {}});
            i += 1 + n;
        } else {
            text(code.sliced(i, 1));
            ++i;
        }
    }
    // m is the minute where it follows an hour or comes before a second.
    int lastField = -1;
    // lastField is the index of the previous non-text token. "h:mm" turns its m into a minute
    // because an hour precedes it, and "mm:ss" because a second follows; in "yyyy-mm-dd" it stays
    // a month.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == Token::Text)
            continue;
        if (tokens[i].kind == Token::Month && !tokens[i].elapsed) {
            bool minute =
                lastField >= 0 && tokens[static_cast<size_t>(lastField)].kind == Token::Hour;
            // Only the first field after the m is looked at; the loop breaks at it whatever its
            // kind.
            for (size_t j = i + 1; j < tokens.size() && !minute; ++j) {
                if (tokens[j].kind == Token::Text)
                    continue;
                minute = tokens[j].kind == Token::Second;
                break;
            }
            if (minute)
                tokens[i].kind = Token::Minute;
        }
        lastField = static_cast<int>(i);
    }
    return tokens;
}

// Pads with zeros to at least width and never cuts: padded(5, 2) is "05", padded(2024, 2) is
// "2024".
QString padded(qint64 value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

} // namespace

// Several ids share one code; any id not in the switch gives an empty string.
QString builtInDateFormat(unsigned id) {
    switch (id) {
    case 14:
        return u"yyyy/m/d"_qs;
    case 15:
        return u"d-mmm-yy"_qs;
    case 16:
        return u"d-mmm"_qs;
    case 17:
        return u"mmm-yy"_qs;
    case 18:
        return u"h:mm AM/PM"_qs;
    case 19:
        return u"h:mm:ss AM/PM"_qs;
    case 20:
        return u"h:mm"_qs;
    case 21:
        return u"h:mm:ss"_qs;
    case 22:
        return u"yyyy/m/d h:mm"_qs;
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
        return u"yyyy\"年\"m\"月\""_qs;
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
        return u"m\"月\"d\"日\""_qs;
    case 30:
        return u"m-d-yy"_qs;
    case 31:
        return u"yyyy\"年\"m\"月\"d\"日\""_qs;
    case 32:
    case 34:
    case 55:
        return u"h\"时\"mm\"分\""_qs;
    case 33:
    case 35:
    case 56:
        return u"h\"时\"mm\"分\"ss\"秒\""_qs;
    case 45:
        return u"mm:ss"_qs;
    case 46:
        return u"[h]:mm:ss"_qs;
    case 47:
        return u"mm:ss.0"_qs;
    default:
        return {};
    }
}

// Any field counts, AM/PM or A/P alone included. Quoted letters are text, and skipped brackets
// leave nothing, so "[Red]0.00" is not a date.
bool isDateFormat(QStringView code) {
    for (const Token& t : tokenize(code))
        if (t.kind != Token::Text)
            return true;
    return false;
}

QString showDate(double serial, QStringView code, bool date1904) {
    // Written as a negation so that NaN, for which both comparisons are false, is turned away as
    // well.
    if (!(serial >= 0 && serial < 2958466))
        return {};
    const std::vector<Token> tokens = tokenize(code);
    int fractionDigits = 0;
    bool twelveHours = false;
    // Digits are capped at 3 because QTime keeps milliseconds. One AM/PM or A/P anywhere switches
    // every hour that is not elapsed to the 12-hour clock.
    for (const Token& t : tokens) {
        if (t.kind == Token::Fraction)
            fractionDigits = std::max(fractionDigits, std::min(t.width, 3));
        twelveHours = twelveHours || t.kind == Token::AmPm || t.kind == Token::AP;
    }
    // The time of day, rounded to what the format shows of it.
    qint64 unit = 1000;
    // unit is the rounding step in milliseconds: 1000 with no fraction shown, 100 for one digit, 1
    // for three.
    for (int i = 0; i < fractionDigits; ++i)
        unit /= 10;
    qint64 days = static_cast<qint64>(std::floor(serial));
    // Example: 45000.75 gives days 45000 and 0.75 × 86,400,000 = 64,800,000 ms, rounded to whole
    // seconds, which is 18:00:00.
    qint64 ms = std::llround((serial - static_cast<double>(days)) * 86400000.0 /
                             static_cast<double>(unit)) *
                unit;
    // Rounding can reach a whole day: 0.999999 gives 86,399,913.6 ms, which rounds to 86,400,000,
    // so the date moves on to the next day at 00:00:00.
    if (ms >= 86400000) {
        ++days;
        ms -= 86400000;
    }
    // The 1900 count takes 1900 for a leap year: its days before 1 March are one off.
    const QDate epoch = date1904    ? QDate(1904, 1, 1)
                        : days < 60 ? QDate(1899, 12, 31)
                                    : QDate(1899, 12, 30);
    // In the 1900 count, serial 1 is 1900-01-01, both 59 and 60 are 1900-02-28, and 61 is
    // 1900-03-01; with date1904, serial 0 is 1904-01-01.
    const QDate date = epoch.addDays(days);
    // ms is below 86,400,000 here, so it fits an int and stays within the day.
    const QTime time = QTime(0, 0).addMSecs(static_cast<int>(ms));
    QString out;
    for (const Token& t : tokens) {
        switch (t.kind) {
        case Token::Text:
            out += t.text;
            break;
        case Token::Year:
            // One or two letters give the year mod 100, zero-padded (2005 becomes "05"); three or
            // more give four digits.
            out += t.width <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            break;
        case Token::Month:
            // Widths 1 and 2 give the number, 3 "Jan", 4 "January" and 5 or more "J". Names come
            // from the C locale, so they are English on any system.
            if (t.width <= 2)
                out += padded(date.month(), t.width);
            else if (t.width == 3)
                out += QLocale::c().monthName(date.month(), QLocale::ShortFormat);
            else if (t.width == 4)
                out += QLocale::c().monthName(date.month(), QLocale::LongFormat);
            else
                out += QLocale::c().monthName(date.month(), QLocale::ShortFormat).left(1);
            break;
        case Token::Day:
            // Three letters give the short weekday name, and four or more the long one.
            if (t.width <= 2)
                out += padded(date.day(), t.width);
            else
                out += QLocale::c().dayName(date.dayOfWeek(), t.width == 3 ? QLocale::ShortFormat
                                                                           : QLocale::LongFormat);
            break;
        case Token::Hour: {
            // An elapsed hour counts whole days too, so 1.25 with "[h]:mm" shows "30:00". The
            // 12-hour map turns 0 into 12 and 13 into 1. Padding stops at two digits, but larger
            // numbers are shown whole.
            qint64 hour = t.elapsed ? days * 24 + time.hour() : time.hour();
            if (twelveHours && !t.elapsed)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += padded(hour, std::min(t.width, 2));
            break;
        }
        case Token::Minute:
            out +=
                padded(t.elapsed ? (days * 24 + time.hour()) * 60 + time.minute() : time.minute(),
                       std::min(t.width, 2));
            break;
        case Token::Second:
            out += padded(t.elapsed ? ((days * 24 + time.hour()) * 60 + time.minute()) * 60 +
                                          time.second()
                                    : time.second(),
                          std::min(t.width, 2));
            break;
        case Token::Fraction:
            // Milliseconds are padded to three digits and then cut to the width: 120 ms with ".00"
            // shows ".12".
            out += u'.' + padded(time.msec(), 3).left(t.width);
            break;
        case Token::AmPm:
            // Uses the hour of the day, even next to an elapsed hour.
            out += time.hour() < 12 ? u"AM"_qs : u"PM"_qs;
            break;
        case Token::AP:
            out += time.hour() < 12 ? u"A"_qs : u"P"_qs;
            break;
        }
    }
    return out;
}

} // namespace extract
