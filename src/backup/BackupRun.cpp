/*
 * Makes a backup of a saved library in one synchronous call, and gives the pieces a backup needs.
 * It holds a per-library backup lock, makes a fresh generation folder, copies the record file into
 * it and checks it, then snapshots and copies the documents the copied records name. It turns each
 * failure into a translated problem text in Made.
 */
#include "BackupRun.h"

#include "DocFiles.h"
#include "FileUtils.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace backup {

namespace {
// The lock is that of a library file of this name, where no library's files are.
QString lockedName(const Place& place) {
    // A name in the data folder, so the lock never collides with a real library's lock.
    return place.dataFolder + QStringLiteral(".juanxia-backup-") + place.library;
}
} // namespace

QString backupLockFile(const Place& place) {
    return LockFileOf(lockedName(place));
}

// Retries every 100 ms while the lock is held or unclear, until waitMsec elapses. With waitMsec
// 1000 that is about ten attempts; with 0 the deadline is already expired, so there is one
// attempt.
LibraryLockAttempt lockBackups(const Place& place, int waitMsec) {
    const QString action = QCoreApplication::translate("BackupRun", "备份",
                                                       "what a library being backed up cannot be");
    const QDeadlineTimer deadline(waitMsec);
    for (;;) {
        LibraryLockAttempt attempt = TryLockLibrary(lockedName(place), place.library, action);
        // A lock file that names no holder is either being written or was left by a backup
        // killed as it made it; nobody holding it, it goes once old enough to tell.
        const bool mayClear = attempt.state == LibraryLockAttempt::State::Held ||
                              attempt.state == LibraryLockAttempt::State::Unclear;
        if (!mayClear || deadline.hasExpired())
            return attempt;
        QThread::msleep(100);
    }
}

Begun beginGeneration(const Place& place, const QDateTime& time) {
    Begun begun;
    if (!QDir().mkpath(place.backupFolder)) {
        begun.failure = Begun::Failure::Folder;
        return begun;
    }
    // Clears generations left unfinished before starting a new one; backUpSavedLibrary calls this
    // only after taking the backup lock.
    removeUnfinished(place);
    begun.working = startGeneration(place, time);
    if (begun.working.isEmpty())
        begun.failure = Begun::Failure::Folder;
    return begun;
}

Made backUpSavedLibrary(const Place& place, const QString& libraryFile, const QDateTime& time,
                        int keep, int waitMsec, const std::atomic<bool>* cancel) {
    Made made;
    const LibraryLockAttempt lock = lockBackups(place, waitMsec);
    if (!lock.usable()) {
        made.problem = lock.message;
        return made;
    }
    const Begun begun = beginGeneration(place, time);
    if (begun.failure != Begun::Failure::None) {
        made.problem = QCoreApplication::translate("BackupRun", "无法建立文件夹 %1")
                           .arg(QDir::toNativeSeparators(place.backupFolder));
        return made;
    }
    // The saved records, copied whole, and read back from the copy: the documents the backup
    // takes are those the copied records name.
    const QString records = recordFileIn(begun.working, place.library);
    QString why;
    TCodeList list;
    // The copy, not the live file, is read from here on, so the records and the document list
    // agree even if the library is saved meanwhile.
    if (!CopyDocumentFile(libraryFile, records, CopyMode::Replace, &why)) {
        made.problem = QDir::toNativeSeparators(libraryFile) + QStringLiteral(": ") + why;
    } else if (const LoadResult loaded = CheckStoredFile(records, &list); !loaded) {
        made.problem = QCoreApplication::translate("BackupRun", "信息库文件 %1 无法读取")
                           .arg(QDir::toNativeSeparators(libraryFile));
    }
    if (!made.problem.isEmpty()) {
        // On a failed copy or check, the partial generation folder is removed so that no
        // incomplete generation remains.
        DeleteFolderTree(QDir::cleanPath(begun.working));
        return made;
    }
    const Snapshot snapshot = takeSnapshot(place, begun.working, list, time, keep, true);
    // Unlike BackupJob, the document copy runs on the calling thread.
    made.copy = finishSnapshot(snapshot, cancel);
    made.documents = int(snapshot.manifest.documents.size());
    made.made = made.copy.complete;
    if (made.made) {
        made.folder = place.backupFolder + completedName(begun.working) + QLatin1Char('/');
        Manifest written;
        // If the list cannot be read back, missing stays empty.
        if (readList(made.folder, &written))
            for (const DocumentStamp& d : written.documents)
                if (d.missing())
                    made.missing << d.fileName;
    } else if (made.copy.failed > 0)
        made.problem = QCoreApplication::translate("BackupRun", "%1 个文档未能复制，如 %2")
                           .arg(made.copy.failed)
                           .arg(made.copy.firstError);
    else if (made.copy.cancelled)
        made.problem = QCoreApplication::translate("BackupRun", "已取消");
    else
        made.problem = made.copy.problem;
    return made;
}

} // namespace backup
