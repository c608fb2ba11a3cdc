#pragma once
// One backup of a library from start to end, as the window's timer and juanxia-cli make it:
// one at a time per library (a lock beside its generations), the unfinished ones of earlier
// runs removed, a new generation begun, its records written, its documents snapshotted and
// copied, the generation completed and the old ones pruned.
//
// The window writes the records it holds in memory and copies on a worker thread
// (BackupJob.h); juanxia-cli backs up a library from its saved state: the record file as the
// last save left it (a save replaces it whole, so it is never read half written), and the
// documents it names.
#include "BackupCopy.h"
#include "LockFiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace backup {

// The lock of the backups of place's library: "<data folder>/.juanxia-backup-<L>.lock", the
// program's
// library lock with its rules (a lock left by a copy that died is taken over) and its message
// ("…不能备份！"). While it is held, no other backup of the library begins, removes an
// unfinished one or prunes. waitMsec: how long to wait for a holder that runs, or for a lock
// file naming no holder (being written, or left by a backup killed as it wrote it) to age.
LibraryLockAttempt lockBackups(const Place& place, int waitMsec = 0);
// The lock file of place's backups.
QString backupLockFile(const Place& place);

// Why a generation could not be begun.
struct Begun {
    enum class Failure { None, Folder };
    Failure failure = Failure::None;
    QString working; // the working folder of the new generation
};
// Makes the backup folder when it is missing, removes what unfinished backups of the library
// left, and begins a generation at time (BackupGenerations.h: startGeneration). Hold the lock.
Begun beginGeneration(const Place& place, const QDateTime& time);

// What a backup made.
struct Made {
    bool made = false;   // a complete generation was made
    QString folder;      // the complete generation's folder
    QString problem;     // why none was made, in one line
    CopyResult copy;     // what the copy did
    int documents = 0;   // the documents the records name
    QStringList missing; // those the library had no file for (the list records them)
};

// Makes a generation of the library whose saved record file is libraryFile, at time, keeping
// keep generations; blocks until it is complete or not made. The lock is taken here (waiting
// waitMsec for a running holder); a backup refused by it says so in problem.
Made backUpSavedLibrary(const Place& place, const QString& libraryFile, const QDateTime& time,
                        int keep, int waitMsec, const std::atomic<bool>* cancel = nullptr);

} // namespace backup
