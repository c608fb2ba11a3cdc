#pragma once
// A library in use is locked by a lock file beside its library file ("<name>.xxk.lock"), so
// that another copy of the program (another user's, on a shared folder) cannot open, delete
// or rename it at the same time. A lock left by a copy that died on this computer is taken
// over (also when its file is read-only for this user), and so is what no running copy
// holds and no lock names: a lock file left empty or cut short, an empty folder. One left on
// another computer names that computer; one that cannot be read, or a folder with something
// in it, names the path to remove. Only the user can tell whether the copy there is gone.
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
