#pragma once
// The digest a backup keeps of each document file: BLAKE2b with 32 bytes of output
// (libsodium's generic hash), written as 64 hex digits. A strong hash, and on machines
// without SHA instructions about three times as fast as SHA-256, so that checking a backup
// costs little more than reading it.
#include <QByteArray>
#include <QString>

#include <atomic>

namespace backup {

// The digest (hex) and size of file, read to its end without following a link; false when
// it cannot be opened or read, or cancel was set while it was read.
bool fileDigest(const QString& file, QByteArray* hex, qint64* size,
                const std::atomic<bool>* cancel = nullptr);

// Whether text is a digest as fileDigest writes it.
bool isDigest(QByteArrayView text);

} // namespace backup
