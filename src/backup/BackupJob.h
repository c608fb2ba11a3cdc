#pragma once
// The document copy of a timed backup, on a thread of its own so that the window stays
// responsive while a large library is copied. It only reads the library's document folder
// and writes the backup's; the records and the snapshot of the documents are taken by the
// window before it starts (BackupCopy.h).
#include "BackupCopy.h"

#include <QLockFile>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class BackupJob : public QObject {
    Q_OBJECT
public:
    explicit BackupJob(QObject* parent = nullptr);
    ~BackupJob() override; // cancels a running copy and waits for it

    bool isRunning() const { return running_; }
    // Starts finishing snapshot; finished() follows on this object's thread. lock, the
    // backups' lock (BackupRun.h), is held until the copy ends.
    void start(backup::Snapshot snapshot, std::unique_ptr<QLockFile> lock = {});
    // As start, and once the generation is complete, its copy in the second destination
    // second (BackupCopy.h: copyGeneration), under the same lock.
    void start(backup::Snapshot snapshot, std::unique_ptr<QLockFile> lock,
               const backup::Place& second);
    // What the last finished backup did in the second destination; unset when it has none.
    const std::optional<backup::SecondCopy>& secondCopy() const { return second_; }
    // Stops a running copy after the file it is on and waits for it; the unfinished backup
    // is removed and finished() does not follow.
    void cancel();
    // Waits for a running copy and emits finished() at once.
    void waitForFinished();

signals:
    void finished(const backup::CopyResult& result);

private:
    void deliver();

    std::thread thread_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    backup::CopyResult result_;
    std::optional<backup::SecondCopy> second_;
};
