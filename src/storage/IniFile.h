#pragma once
// The settings file: a profile (INI) file of "[section]" headers and "key=value" lines, its
// text in the GBK code page. Reading and writing work on the file's bytes, so a write changes
// only the values of the keys it is given: comments, blank lines, line ends, other keys and
// sections, and bytes that are not valid GBK all stay exactly as they were. Section and key
// names compare without regard to ASCII letter case; where a section or key occurs twice the
// first one counts. Lines beginning with ';' or '#' are comments.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct IniValue {
    QString key;
    QString value;
};

// The value of key in section with the blanks around it removed; nullopt when the file, the
// section or the key is missing, or the file cannot be read.
std::optional<QString> IniReadString(const QString& path, const QString& section,
                                     const QString& key);

// The values of keys in section as IniReadString gives them, from one read of the file.
QList<std::optional<QString>> IniReadStrings(const QString& path, const QString& section,
                                             const QStringList& keys);

// The value of key read as a decimal integer; fallback when it is missing or no number.
int IniReadInt(const QString& path, const QString& section, const QString& key, int fallback);

// Sets each key of section to its value and writes the file atomically (written beside,
// flushed, renamed over it), so a failed write leaves the previous file whole. A key missing
// from the section is added after the section's last line; a missing section is added at the
// end of the file; a missing file is created. False when the file cannot be read or written.
bool IniWriteValues(const QString& path, const QString& section, const QList<IniValue>& values);

inline bool IniWriteInt(const QString& path, const QString& section, const QString& key,
                        int value) {
    return IniWriteValues(path, section, {{key, QString::number(value)}});
}
