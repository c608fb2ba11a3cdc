#pragma once
// Rot as a disk makes it: one bit of a file flipped in place, its size and modification time
// as they were, so that only reading its bytes again can tell.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>

inline bool RotOneBit(const QString& path) {
    const QDateTime time = QFileInfo(path).lastModified();
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.isEmpty())
        return false;
    bytes[0] = char(bytes[0] ^ 0x01);
    const bool ok = f.seek(0) && f.write(bytes) == bytes.size();
    f.setFileTime(time, QFileDevice::FileModificationTime);
    return ok;
}
