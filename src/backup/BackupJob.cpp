/*
 * Runs the finishing of a backup snapshot, and optionally its copy to a second destination, on a
 * worker thread, then reports on the object's own thread. start launches the thread, which posts
 * deliver; deliver joins it and emits finished. cancel and waitForFinished join the thread
 * directly and clear running_, so a deliver still queued returns without emitting.
 */
#include "BackupJob.h"

BackupJob::BackupJob(QObject* parent) : QObject(parent) {}

BackupJob::~BackupJob() {
    cancel();
}

void BackupJob::start(backup::Snapshot snapshot, std::unique_ptr<QLockFile> lock) {
    // An empty Place has an empty backupFolder, so the worker makes no second copy.
    start(std::move(snapshot), std::move(lock), backup::Place());
}

void BackupJob::start(backup::Snapshot snapshot, std::unique_ptr<QLockFile> lock,
                      const backup::Place& second) {
    // A start while running is ignored; the lock passed in is then released as its pointer goes
    // out of scope.
    if (running_)
        return;
    running_ = true;
    cancel_ = false;
    // Cleared so secondCopy reports only this run: it stays unset without a second destination or
    // when the generation is incomplete.
    second_.reset();
    thread_ = std::thread(
        [this, snapshot = std::move(snapshot), lock = std::move(lock), second]() mutable {
            result_ = backup::finishSnapshot(snapshot, &cancel_);
            if (!second.backupFolder.isEmpty() && result_.complete) {
                // The completed generation's folder, named from the working folder.
                const QString made = snapshot.place.backupFolder +
                                     backup::completedName(snapshot.working) + QLatin1Char('/');
                second_ = backup::copyGeneration(made, second, snapshot.keep, &cancel_);
            }
            lock.reset(); // before finished(): the next backup may begin at once
            // Posted to this object: dropped unheard if it is gone by then.
            QMetaObject::invokeMethod(this, &BackupJob::deliver, Qt::QueuedConnection);
        });
}

void BackupJob::cancel() {
    if (!running_)
        return;
    cancel_ = true;
    thread_.join();
    running_ = false;
}

void BackupJob::waitForFinished() {
    deliver();
}

void BackupJob::deliver() {
    // This check is what lets a queued deliver arriving after cancel or waitForFinished do
    // nothing.
    if (!running_)
        return; // already delivered by waitForFinished, or cancelled
    thread_.join();
    running_ = false;
    emit finished(result_);
}
