#pragma once
// Helpers around replacing a file by one written beside it (QSaveFile).
#include <QByteArrayView>
#include <QString>

#include <functional>

// Removes what an interrupted save of fileName left beside it for ever: regular files named
// fileName + "." + six letters or digits (the names QSaveFile gives its temporaries) whose
// first bytes isOurs recognises. Other files of such names are left alone.
void RemoveStaleTemporaries(const QString& fileName,
                            const std::function<bool(QByteArrayView head)>& isOurs);

// Flushes the folder that holds fileName to disk, so that a file renamed into it is still
// there after a power loss. Best effort: some file systems cannot flush a folder.
void SyncFolderOf(const QString& fileName);
