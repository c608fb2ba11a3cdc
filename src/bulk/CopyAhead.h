#pragma once
// Copies into new files made on threads of their own ahead of a run that takes them one after
// another, in the order they were given: the run waits for each copy in turn, and may stop
// before the last, dropping those it no longer wants.
//
// Each copy is CopyDocumentFileUpTo's whole copy into a new file (CopyMode::NewFile): written
// beside its name and named only when whole, never over a file that is there.
#include "DocFiles.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CopyAhead {
public:
    struct Done {
        CopyResult result = CopyResult::Failed;
        QString why; // what went wrong, when the copy was not made
    };

    // threads: how many copies go on at once. With no thread to be had, running() is false.
    explicit CopyAhead(unsigned threads);
    // Drops the copies not begun and waits for those under way; the copies made stay.
    ~CopyAhead();
    CopyAhead(const CopyAhead&) = delete;
    CopyAhead& operator=(const CopyAhead&) = delete;

    bool running() const { return !threads_.empty(); }

    // Queues a copy of source into the new file dest; its number, counted from 0 in order.
    size_t Add(QString source, QString dest, SourceLinks links);
    // Waits for copy n and tells its outcome; the copy is the caller's from then on. While the
    // wait lasts, meanwhile (when given) is called every tenth of a second (to keep the
    // windows painted).
    Done Wait(size_t n, const std::function<void()>& meanwhile = {});
    // Drops the copies from n on that no Wait took: those not begun are never made, those
    // under way are waited for. Returns the destinations of the copies among them that were
    // made, for the caller to take away.
    std::vector<QString> DropFrom(size_t n);

private:
    struct Job {
        QString source;
        QString dest;
        SourceLinks links = SourceLinks::Refuse;
        enum class State { Queued, Running, Done, Taken, Dropped } state = State::Queued;
        Done done;
    };

    void run();

    std::mutex mutex_;
    std::condition_variable work_;     // a job was queued, or the end came
    std::condition_variable finished_; // a job ended
    std::deque<Job> jobs_;             // every job given, by number
    size_t nextJob_ = 0;               // the first job not taken by a thread
    bool ended_ = false;
    std::vector<std::thread> threads_;
};
