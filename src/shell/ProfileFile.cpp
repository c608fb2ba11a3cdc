/*
 * Finds one key's value in INI-style bytes with a single forward scan. The scan tracks whether the
 * current line lies inside the wanted section, and the first matching key in file order wins.
 * ReadProfileFile only loads the bytes and passes them on.
 */
#include "ProfileFile.h"

#include "Gbk.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// 1 MiB; bytes beyond this are never read.
constexpr qint64 kMaxProfileBytes = 1 << 20;

QByteArrayView trimmed(QByteArrayView v) {
    return v.trimmed();
}

QString decodeValue(QByteArrayView bytes) {
    // The decode is strict and stateless: any invalid sequence makes the whole value fall back to
    // GBK, not only the bad part.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromGbk(bytes);
}

bool sameName(QByteArrayView bytes, const QString& name) {
    return decodeValue(bytes).compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

QString ReadProfileString(QByteArrayView content, const QString& section, const QString& key,
                          const QString& fallback) {
    // A UTF-8 byte order mark would otherwise stick to the first line and hide a section header
    // there.
    if (content.startsWith("\xEF\xBB\xBF"))
        content = content.sliced(3);
    bool inSection = false;
    while (!content.isEmpty()) {
        const qsizetype end = content.indexOf('\n');
        // Trimming also drops the '\r' of lines that end in CRLF.
        QByteArrayView line = trimmed(end < 0 ? content : content.first(end));
        content = end < 0 ? QByteArrayView() : content.sliced(end + 1);
        if (line.isEmpty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            // A header without ']' sets inSection to false, so keys are skipped until the next
            // valid header. A repeated section name re-enters the section.
            inSection = close > 0 && sameName(trimmed(line.sliced(1, close - 1)), section);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // The eq <= 0 test skips lines without '=' and lines that start with it, since those have
        // no key.
        if (!inSection || eq <= 0 || !sameName(trimmed(line.first(eq)), key))
            continue;
        QByteArrayView value = trimmed(line.sliced(eq + 1));
        // Quotes are stripped only when both ends carry the same mark: "\"a b\"" gives a b, while
        // "\"a'" stays as it is.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        return decodeValue(value);
    }
    return fallback;
}

QString ReadProfileFile(const QString& path, const QString& section, const QString& key,
                        const QString& fallback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    return ReadProfileString(file.read(kMaxProfileBytes), section, key, fallback);
}
