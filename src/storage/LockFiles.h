#pragma once
// The lock of a library in use: a lock file beside its library file ("<name>.xxk.lock"), so
// that no two copies of the program, nor the program and the command-line companion, change
// one library at the same time (also other users' copies, on a shared folder). A lock left
// by a copy that died on this computer is taken over; one left on another computer names
// that computer, and only the user can tell whether the copy there is gone.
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
        Held,      // another copy holds it; message says who and what was refused
    };
    State state = State::NotShared;
    std::unique_ptr<QLockFile> lock;
    QString message;
    bool usable() const { return state != State::Held; }
};

// Tries to lock the library name (record file libraryFile) for this process. action names
// what the holder's lock refuses ("打开", "删除", "更名").
LibraryLockAttempt TryLockLibrary(const QString& libraryFile, const QString& name,
                                  const QString& action);
