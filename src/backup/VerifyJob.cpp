/*
 * Runs a verification on a std::thread that start creates, then hands the result back through a
 * queued call to deliver, which joins the thread and emits finished. running_ is only read and
 * written on the owner's thread. The worker shares cancel_ with it and writes summary_ before it
 * posts; the join in deliver or cancel orders that write before summary_ is read. cancel joins
 * without emitting, and because it clears running_, a deliver still queued afterwards does
 * nothing.
 */
#include "VerifyJob.h"

#include "BackupDamage.h"
#include "BackupVerify.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#elif defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

std::function<void()> g_hook;

} // namespace

void SetVerifyJobHookForTesting(std::function<void()> hook) {
    g_hook = std::move(hook);
}

void LowerThreadPriority() {
#ifdef Q_OS_WIN
    // The background mode lowers the thread's disk and memory priority with its processor's.
    ::SetThreadPriority(::GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN);
#elif defined(Q_OS_LINUX)
    // On Linux the nice value and the disk's scheduling class are the thread's own.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, tid, 19);
    // The I/O priority value carries the class above the low 13 bits; the idle class needs no
    // level.
    constexpr int kWhoProcess = 1, kClassIdle = 3, kClassShift = 13;
    ::syscall(SYS_ioprio_set, kWhoProcess, int(tid), kClassIdle << kClassShift);
#endif
}

VerifyJob::VerifyJob(QObject* parent) : QObject(parent) {}

VerifyJob::~VerifyJob() {
    cancel();
}

void VerifyJob::start(const QList<backup::Place>& places, const QDateTime& at) {
    // A start while a verification runs, or with no places, is ignored.
    if (running_ || places.isEmpty())
        return;
    running_ = true;
    cancel_ = false;
    // places and at are captured by value, so the caller's copies can change while the thread
    // runs.
    thread_ = std::thread([this, places, at] {
        LowerThreadPriority();
        if (g_hook)
            g_hook();
        backup::VerifySummary summary;
        for (const backup::Place& place : places) {
            for (const backup::Generation& g : backup::generations(place, false)) {
                if (g.legacy)
                    continue; // the original layout's: its list has no digests
                const backup::Verification v = backup::verifyGeneration(g, {}, &cancel_);
                // cancel_ is read as well, so a cancel that comes after the last read still keeps
                // this generation from being recorded.
                if (v.cancelled || cancel_) {
                    summary.cancelled = true;
                    break;
                }
                // A generation pruned while it was being read is neither recorded nor counted.
                if (!backup::stillThere(g, place.library))
                    continue;
                backup::recordVerification(place, g, v);
                ++summary.generations;
                if (v.damaged.isEmpty())
                    continue;
                ++summary.damaged;
                for (const backup::Damage& d : v.damaged)
                    if (!summary.documents.contains(d.fileName))
                        summary.documents << d.fileName;
            }
            if (summary.cancelled)
                break;
        }
        // Only the first place's time is set, and only when the run was not cancelled.
        if (!summary.cancelled)
            backup::setLastVerified(places.first(), at);
        summary_ = summary;
        QMetaObject::invokeMethod(this, &VerifyJob::deliver, Qt::QueuedConnection);
    });
}

void VerifyJob::cancel() {
    if (!running_)
        return;
    cancel_ = true;
    // The thread is joined before running_ is cleared, so the destructor never leaves a thread
    // running.
    thread_.join();
    running_ = false;
}

void VerifyJob::waitForFinished() {
    // deliver blocks in join; the deliver still queued afterwards finds running_ false and emits
    // nothing more.
    deliver();
}

void VerifyJob::deliver() {
    if (!running_)
        return;
    thread_.join();
    running_ = false;
    emit finished(summary_);
}
