#pragma once
// The timed backup's own verification: every complete generation of the places given read
// again and matched against its list, on a thread of its own at the lowest priority the system
// gives (processor and disk), so that it costs the user nothing while they work. What it finds
// is recorded (BackupDamage.h): the next backup copies those documents afresh. A generation
// that goes while it is read (pruned by a backup meanwhile) is passed over.
#include "BackupGenerations.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

namespace backup {

struct VerifySummary {
    int generations = 0;   // generations verified
    int damaged = 0;       // of them, with a damaged document
    QStringList documents; // the damaged documents, each once
    bool cancelled = false;
};

} // namespace backup

class VerifyJob : public QObject {
    Q_OBJECT
public:
    explicit VerifyJob(QObject* parent = nullptr);
    ~VerifyJob() override; // cancels a running verification and waits for it

    bool isRunning() const { return running_; }
    // Starts verifying places (the first one's time of verification is set to at once it ends
    // whole); finished() follows on this object's thread.
    void start(const QList<backup::Place>& places, const QDateTime& at);
    void cancel();
    // Waits for a running verification and emits finished() at once.
    void waitForFinished();

signals:
    void finished(const backup::VerifySummary& summary);

private:
    void deliver();

    std::thread thread_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    backup::VerifySummary summary_;
};

// Lowers the calling thread to the system's background priority for processor and disk.
void LowerThreadPriority();

// For tests: a function the verification's thread calls before it reads anything.
void SetVerifyJobHookForTesting(std::function<void()> hook);
