#include "IndexWriter.h"

#include <chrono>

namespace {

// Entries waiting to be written at most.
constexpr size_t kWaiting = 16;
// Entries written between two commits at most, and the longest time between two commits.
constexpr int kCommitEvery = 64;
constexpr auto kCommitAfter = std::chrono::seconds(2);

} // namespace

IndexWriter::IndexWriter(Xapian::WritableDatabase& db) : db_(db), thread_([this] { run(); }) {}

IndexWriter::~IndexWriter() {
    finish();
}

bool IndexWriter::replace(std::string uniqueTerm, Xapian::Document doc) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !error_.empty() || waiting_.size() < kWaiting; });
    if (!error_.empty())
        return false;
    // Moved in whole: the entry's parts are counted without locks, so no copy of it may stay
    // with this thread.
    waiting_.emplace_back(std::move(uniqueTerm), std::move(doc));
    changed_.notify_all();
    return true;
}

std::string IndexWriter::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    return error_;
}

void IndexWriter::run() {
    using Clock = std::chrono::steady_clock;
    auto lastCommit = Clock::now();
    int sinceCommit = 0;
    try {
        for (;;) {
            std::pair<std::string, Xapian::Document> entry;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return finishing_ || !waiting_.empty(); });
                if (waiting_.empty())
                    break;
                entry = std::move(waiting_.front());
                waiting_.pop_front();
            }
            changed_.notify_all();
            db_.replace_document(entry.first, entry.second);
            if (++sinceCommit >= kCommitEvery || Clock::now() - lastCommit > kCommitAfter) {
                db_.commit();
                lastCommit = Clock::now();
                sinceCommit = 0;
            }
        }
        db_.commit();
    } catch (const Xapian::Error& e) {
        std::lock_guard lock(mutex_);
        error_ = e.get_description();
        if (error_.empty())
            error_ = "index not written";
        waiting_.clear();
        changed_.notify_all();
    }
}
