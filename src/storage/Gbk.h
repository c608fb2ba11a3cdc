#pragma once
// Stored texts are GBK byte strings; the interface and the file system see Unicode.
#include <QByteArray>
#include <QString>

// Decodes stored bytes for display. GB18030 four-byte forms are understood; a byte that
// starts no valid character shows as U+FFFD.
QString fromGbk(QByteArrayView bytes);
// Decodes like fromGbk, but shows each byte that starts no valid character as the four
// characters "\xNN", so that nothing is dropped.
QString fromGbkEscaped(QByteArrayView bytes);
// Encodes typed text for storage: GBK, and the GB18030 form for a character GBK lacks.
QByteArray toGbk(const QString& text);
