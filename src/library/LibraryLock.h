#pragma once
// The library locks this copy holds (see LockFiles.h for the lock itself and its rules).
#include <QString>

// Locks library name for this copy. True when this copy holds its lock afterwards (also when
// it already did, and when the folder takes no lock file at all); otherwise tells the user
// who holds it and returns false. action names what was refused ("打开", "删除", "更名").
bool LockLibrary(const QString& name, const QString& action);
// Releases the locks of every library but keep (of all of them when keep is empty).
void UnlockLibrariesBut(const QString& keep = QString());
// Releases the locks of every library but the one open in the library window.
void UnlockLibrariesButOpen();
// Whether this copy holds the lock of library name.
bool HoldsLibraryLock(const QString& name);
// The lock file of library name.
QString LibraryLockFile(const QString& name);
