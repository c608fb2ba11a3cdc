#pragma once
// The stored file: a 4-byte little-endian length N, then the object stream compressed as one
// zlib stream. Libraries, the ledger and backups are all kept this way.
#include "ObjectList.h"

#include <QString>

enum class LoadStatus {
    Loaded,  // the body was read (a partly damaged body keeps what could be read)
    Missing, // no such file; the list is untouched
    Refused, // the header password was refused or the prompt cancelled; the body is not read
    Damaged, // the header or the top list's attribute section cannot be read
};

struct LoadResult {
    LoadStatus status = LoadStatus::Missing;
    QString detail; // what was wrong, for Damaged
    explicit operator bool() const { return status == LoadStatus::Loaded; }
};

// Writes list atomically: the new file is written beside the old one, flushed and renamed
// over it. On any failure the previous file is untouched and the result is false.
bool SaveToFile(const tcxlist& list, const QString& fileName, qint32 progressTotal,
                bool showProgress);

// Fills an empty list from fileName, asking through the prompter for the header password
// when the file carries one. A file that begins like a compressed container and does not
// inflate to its length is Damaged (it is never read as a raw stream, whose header password
// would then be arbitrary bytes).
LoadResult LoadFromFile(tcxlist& list, const QString& fileName, bool showProgress);

// Whether fileName holds a stored file that loads (Loaded, Missing or Damaged), without
// asking for its header password and without showing anything. With read (an empty list),
// what was read is kept in it.
LoadResult CheckStoredFile(const QString& fileName, tcxlist* read = nullptr);

// The container without the file: exposed for tools, tests and benchmarks.
QByteArray compressStream(const QByteArray& stream);
// Inflates the stream behind the length prefix; false when the data is not a whole container.
bool inflateContainer(QByteArrayView file, QByteArray& stream);
// Loads a list from the bytes of a stored file (the body of LoadFromFile).
LoadResult loadFromBytes(tcxlist& list, QByteArrayView file, bool showProgress);

// A stream or file larger than this is not taken from outside.
constexpr qsizetype kMaxStreamSize = qsizetype(512) << 20;
