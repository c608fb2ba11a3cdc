#pragma once
// Helpers around replacing a file by one written beside it (QSaveFile).
#include <QByteArrayView>
#include <QString>

#include <functional>

class QSaveFile;

// Ends the write of file: flushes what is still buffered and renames the file into place only
// when every byte reached it. A full disk shows only at that flush for a file smaller than
// the write buffer, and a commit after a failed flush would still move the short file into
// place. On failure the temporary is removed, the target stays as it was, and the result is
// false.
bool CommitWhole(QSaveFile& file);

// Writes data to fileName beside it and renames it over fileName only when all of it was
// written (CommitWhole). False, with the previous file untouched, on any failure.
bool WriteFileAtomically(const QString& fileName, QByteArrayView data);

// Removes what an interrupted save of fileName left beside it for ever: regular files named
// fileName + "." + six letters or digits (the names QSaveFile gives its temporaries) whose
// first bytes isOurs recognises. Other files of such names are left alone.
void RemoveStaleTemporaries(const QString& fileName,
                            const std::function<bool(QByteArrayView head)>& isOurs);

// Flushes the folder that holds fileName to disk, so that a file renamed into it is still
// there after a power loss. Best effort: some file systems cannot flush a folder.
void SyncFolderOf(const QString& fileName);
