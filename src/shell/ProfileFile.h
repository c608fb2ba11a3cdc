#pragma once
// Reading one value from a profile (INI-format) file the way the program's settings and the
// update server's version file are written: "[Section]" lines and "Key=Value" lines, names
// compared without regard to letter case, blanks around names and values ignored, a value in
// a pair of quotes taken without them, lines starting with ';' skipped.
#include <QByteArray>
#include <QString>

// The value of key in section of content, or fallback when either is missing. Values in
// UTF-8 are read as such; any other bytes as GBK.
QString ReadProfileString(QByteArrayView content, const QString& section, const QString& key,
                          const QString& fallback);

// The same for the file at path; fallback when it cannot be read. Only the first 1 MiB is
// looked at: no profile this program reads is anywhere near that size.
QString ReadProfileFile(const QString& path, const QString& section, const QString& key,
                        const QString& fallback);
