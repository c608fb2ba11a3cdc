#include "IniFile.h"

#include "FileReplace.h"
#include "Gbk.h"

#include <QFile>
#include <QFileInfo>

namespace {

// A settings file is a few lines; anything far larger is not one and is left alone.
constexpr qint64 kMaxIniSize = 1 << 20;

struct Line {
    qsizetype begin = 0;    // first byte
    qsizetype end = 0;      // one past the last byte before the line end
    qsizetype nextLine = 0; // one past the line end
};

std::optional<QByteArray> readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIniSize)
        return std::nullopt;
    QByteArray bytes = file.read(kMaxIniSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > kMaxIniSize)
        return std::nullopt;
    return bytes;
}

QList<Line> splitLines(const QByteArray& text) {
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        qsizetype nl = text.indexOf('\n', pos);
        if (nl < 0) {
            line.end = line.nextLine = text.size();
        } else {
            line.end = nl > pos && text.at(nl - 1) == '\r' ? nl - 1 : nl;
            line.nextLine = nl + 1;
        }
        lines << line;
        pos = line.nextLine;
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && isBlank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && isBlank(v.back()))
        v.chop(1);
    return v;
}

bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArrayView content(const QByteArray& text, const Line& line) {
    return QByteArrayView(text).sliced(line.begin, line.end - line.begin);
}

// The section name of a header line "[name]", or nullopt for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    line = trimmed(line);
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed(line.sliced(1, close - 1));
}

// The position of '=' in a key line, or -1 for a comment, a blank line or a header.
qsizetype equalsSign(QByteArrayView line) {
    const QByteArrayView t = trimmed(line);
    if (t.isEmpty() || t.front() == ';' || t.front() == '#' || t.front() == '[')
        return -1;
    return line.indexOf('=');
}

// The lines of the first section called name: [first, last) after its header, or nullopt.
struct Section {
    qsizetype header = -1;
    qsizetype first = 0;
    qsizetype last = 0;
};
std::optional<Section> findSection(const QByteArray& text, const QList<Line>& lines,
                                   QByteArrayView name) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto found = sectionName(content(text, lines[i]));
        if (!found || !sameName(*found, name))
            continue;
        Section s{i, i + 1, i + 1};
        while (s.last < lines.size() && !sectionName(content(text, lines[s.last])))
            ++s.last;
        return s;
    }
    return std::nullopt;
}

// The line of key within the section, or -1.
qsizetype findKey(const QByteArray& text, const QList<Line>& lines, const Section& s,
                  QByteArrayView key) {
    for (qsizetype i = s.first; i < s.last; ++i) {
        const QByteArrayView line = content(text, lines[i]);
        const qsizetype eq = equalsSign(line);
        if (eq >= 0 && sameName(trimmed(line.first(eq)), key))
            return i;
    }
    return -1;
}

} // namespace

QList<std::optional<QString>> IniReadStrings(const QString& path, const QString& section,
                                             const QStringList& keys) {
    QList<std::optional<QString>> values(keys.size());
    const std::optional<QByteArray> text = readAll(path);
    if (!text)
        return values;
    const QList<Line> lines = splitLines(*text);
    const std::optional<Section> s = findSection(*text, lines, toGbk(section));
    if (!s)
        return values;
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const qsizetype i = findKey(*text, lines, *s, toGbk(keys[k]));
        if (i < 0)
            continue;
        const QByteArrayView line = content(*text, lines[i]);
        values[k] = fromGbk(trimmed(line.sliced(equalsSign(line) + 1)));
    }
    return values;
}

std::optional<QString> IniReadString(const QString& path, const QString& section,
                                     const QString& key) {
    return IniReadStrings(path, section, {key}).constFirst();
}

int IniReadInt(const QString& path, const QString& section, const QString& key, int fallback) {
    const std::optional<QString> value = IniReadString(path, section, key);
    bool ok = false;
    const int n = value ? value->toInt(&ok) : 0;
    return ok ? n : fallback;
}

bool IniWriteValues(const QString& path, const QString& section, const QList<IniValue>& values) {
    QByteArray text;
    if (QFileInfo::exists(path)) {
        std::optional<QByteArray> old = readAll(path);
        if (!old)
            return false;
        text = std::move(*old);
    }
    const QByteArray original = text;
    // New lines end the way the file's lines already do (the platform's CR LF in a new file).
    const QByteArray eol = text.contains("\r\n") || !text.contains('\n') ? "\r\n" : "\n";
    const QByteArray sectionBytes = toGbk(section);

    for (const IniValue& v : values) {
        const QByteArray key = toGbk(v.key);
        const QByteArray value = toGbk(v.value);
        QList<Line> lines = splitLines(text);
        std::optional<Section> s = findSection(text, lines, sectionBytes);
        if (!s) {
            if (!text.isEmpty() && !text.endsWith('\n'))
                text += eol;
            text += '[' + sectionBytes + ']' + eol;
            lines = splitLines(text);
            s = findSection(text, lines, sectionBytes);
        }
        const qsizetype at = findKey(text, lines, *s, key);
        if (at >= 0) {
            const Line& line = lines[at];
            const qsizetype from = line.begin + equalsSign(content(text, line)) + 1;
            text.replace(from, line.end - from, value);
            continue;
        }
        // After the section's last line that is not blank, so that a blank line before the
        // next section stays where it is.
        qsizetype after = s->header;
        for (qsizetype i = s->first; i < s->last; ++i)
            if (!trimmed(content(text, lines[i])).isEmpty())
                after = i;
        const Line& prev = lines[after];
        QByteArray insert = key + '=' + value + eol;
        qsizetype pos = prev.nextLine;
        if (prev.nextLine == prev.end) // the file's last line has no line end yet
            insert.prepend(eol);
        text.insert(pos, insert);
    }

    if (text == original && QFileInfo::exists(path))
        return true;
    return WriteFileAtomically(path, text);
}
