#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <atomic>
#include <optional>

#ifdef Q_OS_WIN
#include "Gb18030Forms.h"

#include <qt_windows.h>
#endif

namespace {

bool isLead(uchar c) {
    return c >= 0x81 && c <= 0xFE;
}
bool isTrail(uchar c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
bool isDigit(uchar c) {
    return c >= 0x30 && c <= 0x39;
}

// Length of the character that starts at p, or 0 when the byte starts none.
qsizetype charLength(const uchar* p, qsizetype left) {
    if (p[0] < 0x80)
        return 1;
    if (p[0] == 0x80)
        return 1; // the euro sign of the Windows code page
    if (!isLead(p[0]) || left < 2)
        return 0;
    if (isTrail(p[1]))
        return 2;
    if (left >= 4 && isDigit(p[1]) && isLead(p[2]) && isDigit(p[3]))
        return 4;
    return 0;
}

#ifdef Q_OS_WIN
// Qt for Windows is built without ICU, and its converter then knows neither GBK nor GB18030:
// the two-byte codes go through the system's code page 936 (GBK), the four-byte forms
// through GB18030's tables. Code page 54936 (GB18030) is not used: not every system that runs
// Windows programs has it.
bool qtLacksGbk() {
    static const bool lacks = !QStringDecoder("GBK").isValid();
    return lacks;
}

QString decodeWithoutQt(const uchar* p, qsizetype n, bool& ok) {
    ok = false;
    if (n == 4) {
        const std::optional<char32_t> c = Gb18030FourByteChar(p);
        if (!c || *c == QChar::ReplacementCharacter)
            return QString();
        ok = true;
        return QStringView(QChar::fromUcs4(*c)).toString(); // a byte-order mark too
    }
    wchar_t wide[2];
    const int made = ::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS,
                                           reinterpret_cast<const char*>(p), int(n), wide, 2);
    if (made != 1 || wide[0] == QChar::ReplacementCharacter)
        return QString();
    ok = true;
    return QString(QChar(char16_t(wide[0])));
}

// The text in code page 936, or nothing when it holds a character the code page has no code
// for (no look-alike is put in its place).
std::optional<QByteArray> toCodePage936(QStringView text) {
    if (text.isEmpty())
        return QByteArray();
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    BOOL lacking = FALSE;
    const int size = ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()),
                                           nullptr, 0, nullptr, &lacking);
    if (size <= 0 || lacking)
        return std::nullopt;
    QByteArray out(size, Qt::Uninitialized);
    ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide, int(text.size()), out.data(), size,
                          nullptr, &lacking);
    if (lacking)
        return std::nullopt;
    return out;
}

QByteArray toGbkWithoutQt(const QString& text) {
    if (std::optional<QByteArray> whole = toCodePage936(text))
        return *whole;
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const QStringView c = QStringView(text).mid(i, pair ? 2 : 1);
        i += c.size();
        if (c.size() == 1 && c.at(0).isSurrogate())
            continue; // half a character: nothing to store
        if (std::optional<QByteArray> b = toCodePage936(c))
            out += *b;
        else
            out += Gb18030Form(pair ? QChar::surrogateToUcs4(c.at(0), c.at(1)) : c.at(0).unicode());
    }
    return out;
}
#endif

QString decodeChar(const uchar* p, qsizetype n, bool& ok) {
#ifdef Q_OS_WIN
    if (qtLacksGbk())
        return decodeWithoutQt(p, n, ok);
#endif
    static thread_local QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    static thread_local QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    QStringDecoder& d = n == 4 ? gb18030 : gbk;
    d.resetState();
    QString s = d.decode(QByteArrayView(reinterpret_cast<const char*>(p), n));
    // hasError() stays set once a converter has met one error, so the result itself tells.
    ok = !s.isEmpty() && !s.contains(QChar::ReplacementCharacter);
    return s;
}

QString decode(QByteArrayView bytes, bool escape) {
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII go straight through.
        qsizetype j = i;
        while (j < size && p[j] < 0x80)
            ++j;
        if (j > i) {
            out += QLatin1StringView(reinterpret_cast<const char*>(p + i), j - i);
            i = j;
            continue;
        }
        const qsizetype n = charLength(p + i, size - i);
        bool ok = false;
        QString c = n ? decodeChar(p + i, n, ok) : QString();
        if (ok) {
            out += c;
            i += n;
        } else {
            if (escape)
                out += QStringLiteral("\\x") +
                       QString::number(p[i], 16).toUpper().rightJustified(2, QLatin1Char('0'));
            else
                out += QChar::ReplacementCharacter;
            ++i;
        }
    }
    return out;
}

} // namespace

namespace {

constexpr int kTrails = 0xFE - 0x40 + 1;
constexpr char16_t kUnknown = 0;        // not looked up yet
constexpr char16_t kConverter = 0xFFFF; // the converter must decide (no GBK code gives U+FFFF)
// The character of each two-byte code (lead 0x81..0xFE, trail 0x40..0xFE), taken from the
// converter itself the first time the code is met, so both always agree. Filled as codes come
// (a process that decodes a few names does not pay for the 24,000 codes); threads that meet a
// code at once store the same character.
using PairTable = std::array<std::atomic<char16_t>, size_t((0xFE - 0x81 + 1) * kTrails)>;
PairTable pairs{};

char16_t pairChar(uchar lead, uchar trail) {
    std::atomic<char16_t>& slot = pairs[size_t((lead - 0x81) * kTrails + trail - 0x40)];
    char16_t u = slot.load(std::memory_order_relaxed);
    if (u == kUnknown) {
        const uchar pair[2] = {lead, trail};
        bool ok = false;
        const QString c = trail == 0x7F ? QString() : decodeChar(pair, 2, ok);
        u = ok && c.size() == 1 && !c.at(0).isSurrogate() && c.at(0).unicode() != kConverter
                ? c.at(0).unicode()
                : kConverter;
        slot.store(u, std::memory_order_relaxed);
    }
    return u;
}

// Character by character, by the code's own structure: the converter alone would map stray
// bytes to private-use characters or drop an incomplete one at the end.
QString slowFromGbk(QByteArrayView bytes) {
    return decode(bytes, false);
}

} // namespace

QString fromGbk(QByteArrayView bytes) {
    // Names are decoded by the hundred thousand when a library opens: ASCII and two-byte
    // characters go through the table; anything else through the converter.
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    QString out(size, Qt::Uninitialized);
    auto* o = reinterpret_cast<char16_t*>(out.data());
    qsizetype i = 0;
    qsizetype k = 0;
    while (i < size) {
        const uchar c = p[i];
        if (c < 0x80) {
            o[k++] = c;
            ++i;
            continue;
        }
        if (c >= 0x81 && c <= 0xFE && i + 1 < size && p[i + 1] >= 0x40 && p[i + 1] <= 0xFE) {
            if (const char16_t u = pairChar(c, p[i + 1]); u != kConverter) {
                o[k++] = u;
                i += 2;
                continue;
            }
        }
        return slowFromGbk(bytes); // four-byte forms, the euro byte, damaged bytes
    }
    out.truncate(k);
    return out;
}

QString fromGbkEscaped(QByteArrayView bytes) {
    return decode(bytes, true);
}

QByteArray toGbk(const QString& text) {
#ifdef Q_OS_WIN
    if (qtLacksGbk())
        return toGbkWithoutQt(text);
#endif
    // Making an encoder costs more than encoding a name, so each thread keeps one until it
    // meets a character outside GBK.
    static thread_local std::optional<QStringEncoder> gbk;
    // Most text is all GBK: one call encodes it whole. Only text with a character outside
    // GBK goes character by character, those characters in their four-byte form.
    if (!gbk)
        gbk.emplace("GBK", QStringEncoder::Flag::Stateless);
    QByteArray whole = gbk->encode(text);
    if (!gbk->hasError())
        return whole;
    gbk.reset(); // its error flag never clears
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, n);
        i += n;
        if (n == 1 && c.at(0).unicode() < 0x80) {
            out += char(c.at(0).unicode());
            continue;
        }
        if (!gbk)
            gbk.emplace("GBK", QStringEncoder::Flag::Stateless);
        QByteArray b = gbk->encode(c);
        if (gbk->hasError() || b.isEmpty()) {
            gbk.reset(); // its error flag never clears
            QStringEncoder gb18030("GB18030", QStringEncoder::Flag::Stateless);
            b = gb18030.encode(c);
        }
        out += b;
    }
    return out;
}
