/*
 * A pool of threads makes queued copies into new files in the order they were added. Add appends a
 * job under the mutex and wakes one thread. run takes the next queued job, copies with the lock
 * released, marks the job Done and wakes every waiter on finished_. Wait hands one finished job to
 * the caller as Taken. DropFrom and the destructor turn queued jobs to Dropped, and the threads
 * pass those over.
 */
#include "CopyAhead.h"

#include <chrono>
#include <limits>
#include <system_error>

namespace {
// How often a wait for a copy lets the caller paint.
constexpr std::chrono::milliseconds kPaintEvery{100};
} // namespace

CopyAhead::CopyAhead(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) {
        try {
            // A thread that cannot start throws std::system_error; the threads made so far are
            // kept, and with none running() is false.
            threads_.emplace_back([this] { run(); });
        } catch (const std::system_error&) {
            break; // as many as could be had
        }
    }
}

CopyAhead::~CopyAhead() {
    {
        std::lock_guard lock(mutex_);
        for (Job& job : jobs_)
            if (job.state == Job::State::Queued)
                job.state = Job::State::Dropped;
        // Dropping queued jobs and setting ended_ under one lock lets each thread find no work
        // after its current copy and return, so the joins below end.
        ended_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

size_t CopyAhead::Add(QString source, QString dest, SourceLinks links) {
    size_t n;
    {
        std::lock_guard lock(mutex_);
        n = jobs_.size();
        Job& job = jobs_.emplace_back();
        job.source = std::move(source);
        job.dest = std::move(dest);
        job.links = links;
    }
    work_.notify_one();
    return n;
}

CopyAhead::Done CopyAhead::Wait(size_t n, const std::function<void()>& meanwhile) {
    std::unique_lock lock(mutex_);
    if (n >= jobs_.size())
        return {CopyResult::Failed, QStringLiteral("no such copy")};
    Job& job = jobs_[n];
    const auto ended = [&job] {
        return job.state != Job::State::Queued && job.state != Job::State::Running;
    };
    // The predicate is checked at least every 100 ms; the lock is released around meanwhile so the
    // threads can finish jobs while the caller paints.
    while (!finished_.wait_for(lock, kPaintEvery, ended)) {
        if (meanwhile) {
            lock.unlock();
            meanwhile();
            lock.lock();
        }
    }
    // A dropped job, or one a Wait already took, ends here, so a second Wait for the same n gives
    // Failed.
    if (job.state != Job::State::Done)
        return {CopyResult::Failed, QStringLiteral("the copy was dropped or taken")};
    job.state = Job::State::Taken;
    return job.done;
}

std::vector<QString> CopyAhead::DropFrom(size_t n) {
    std::unique_lock lock(mutex_);
    for (size_t i = n; i < jobs_.size(); ++i)
        if (jobs_[i].state == Job::State::Queued)
            jobs_[i].state = Job::State::Dropped;
    // A copy under way cannot be stopped, so this waits until no job from n on is Running before
    // collecting the made files.
    finished_.wait(lock, [&] {
        for (size_t i = n; i < jobs_.size(); ++i)
            if (jobs_[i].state == Job::State::Running)
                return false;
        return true;
    });
    std::vector<QString> made;
    for (size_t i = n; i < jobs_.size(); ++i) {
        Job& job = jobs_[i];
        if (job.state == Job::State::Taken)
            continue;
        if (job.state == Job::State::Done && job.done.result == CopyResult::Copied)
            made.push_back(job.dest);
        job.state = Job::State::Dropped;
    }
    return made;
}

void CopyAhead::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Jobs are begun in the order given; dropped ones are passed over.
        while (nextJob_ < jobs_.size() && jobs_[nextJob_].state != Job::State::Queued)
            ++nextJob_;
        if (nextJob_ == jobs_.size()) {
            if (ended_)
                return;
            work_.wait(lock);
            continue;
        }
        // jobs_ is a deque, so this reference stays valid while Add appends during the unlocked
        // copy.
        Job& job = jobs_[nextJob_++];
        job.state = Job::State::Running;
        lock.unlock();
        Done done;
        done.result =
            CopyDocumentFileUpTo(job.source, job.dest, CopyMode::NewFile,
                                 std::numeric_limits<qint64>::max(), &done.why, job.links);
        lock.lock();
        job.done = std::move(done);
        job.state = Job::State::Done;
        finished_.notify_all();
    }
}
