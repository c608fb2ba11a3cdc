#pragma once
// The lock of a library in use: a lock file beside its library file ("<name>.xxk.lock"), so
// that no two copies of the program, nor the program and the command-line companion, change
// one library at the same time (also other users' copies, on a shared folder). A lock left by
// a copy that died on this computer is taken over (also when its file is read-only for this
// user), and so is what no running copy holds and no lock names: a lock file left empty or cut
// short, an empty folder, the lock of a take-over that was never finished. One left on another
// computer names that computer; one that cannot be read, or a folder with something in it,
// names the path to remove. Only the user can tell whether the copy there is gone.
#include <QLockFile>
#include <QString>
#include <memory>

// The lock file of the library whose record file is libraryFile.
QString LockFileOf(const QString& libraryFile);

struct LibraryLockAttempt {
    enum class State {
        Locked,    // lock holds the library for this process
        NotShared, // the folder takes no lock file (read-only, or a file system without the
                   // calls): no copy can share the library through it, so it is used as before
        Held,      // another copy holds it; message names it
        Unclear,   // no lock file naming a holder, and none that is provably left over: one
                   // that cannot be read, a folder with something in it, or one just made
                   // and not yet written (a moment later it may be taken over); message says
                   // what to remove
    };
    State state = State::NotShared;
    std::unique_ptr<QLockFile> lock;
    QString message;
    bool usable() const { return state == State::Locked || state == State::NotShared; }
};

// Removes the lock file lockFile, which lock could not lock, when it names this computer and
// no running copy holds it: QLockFile does not take over a lock that names a process that
// runs, and the process that made it may have died and its number been given again (Windows
// gives numbers again soon), even to the copy that asks. true when it was removed.
bool TakeAwayUnheldLock(const QString& lockFile, const QLockFile& lock);

// Tries to lock the library name (record file libraryFile) for this process. action names
// what the holder's lock refuses ("打开", "删除", "更名").
LibraryLockAttempt TryLockLibrary(const QString& libraryFile, const QString& name,
                                  const QString& action);
