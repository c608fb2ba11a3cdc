#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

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

QString decodeChar(const uchar* p, qsizetype n, bool& ok) {
    static thread_local QStringDecoder gbk("GBK", QStringDecoder::Flag::Stateless);
    static thread_local QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    QStringDecoder& d = n == 4 ? gb18030 : gbk;
    d.resetState();
    QString s = d.decode(QByteArrayView(reinterpret_cast<const char*>(p), n));
    ok = !d.hasError() && !s.contains(QChar::ReplacementCharacter);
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

QString fromGbk(QByteArrayView bytes) {
    static thread_local QStringDecoder whole("GBK", QStringDecoder::Flag::Stateless);
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<uchar>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    whole.resetState();
    QString s = whole.decode(bytes);
    if (!whole.hasError() && !s.contains(QChar::ReplacementCharacter))
        return s;
    return decode(bytes, false);
}

QString fromGbkEscaped(QByteArrayView bytes) {
    return decode(bytes, true);
}

QByteArray toGbk(const QString& text) {
    static thread_local QStringEncoder gbk("GBK", QStringEncoder::Flag::Stateless);
    static thread_local QStringEncoder gb18030("GB18030", QStringEncoder::Flag::Stateless);
    QByteArray out;
    out.reserve(text.size() * 2);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, n);
        if (n == 1 && c.at(0).unicode() < 0x80) {
            out += char(c.at(0).unicode());
        } else {
            gbk.resetState();
            QByteArray b = gbk.encode(c);
            if (gbk.hasError() || b.isEmpty() || (b == "?" && c != u"?")) {
                gb18030.resetState();
                b = gb18030.encode(c);
            }
            out += b;
        }
        i += n;
    }
    return out;
}
