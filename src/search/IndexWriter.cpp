#include "IndexWriter.h"

#include <chrono>

namespace {

// Entries waiting to be written at most (their terms: kWaitingTerms).
constexpr size_t kWaiting = 16;
// Entries written between two commits at most (their terms: kCommitTerms), and the longest
// time between two commits.
constexpr int kCommitEvery = 64;
constexpr auto kCommitAfter = std::chrono::seconds(2);

} // namespace

IndexWriter::IndexWriter(Xapian::WritableDatabase& db) : db_(db), thread_([this] { run(); }) {}

IndexWriter::~IndexWriter() {
    finish();
}

bool IndexWriter::replace(std::string uniqueTerm, Xapian::Document doc, size_t places) {
    const size_t terms = doc.termlist_count() + 1 + places / kPlacesPerTerm;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return !error_.empty() || waiting_.empty() ||
               (waiting_.size() < kWaiting && waitingTerms_ + terms <= kWaitingTerms);
    });
    if (!error_.empty())
        return false;
    // Moved in whole: the entry's parts are counted without locks, so no copy of it may stay
    // with this thread.
    waiting_.push_back(Waiting{std::move(uniqueTerm), std::move(doc), terms});
    waitingTerms_ += terms;
    noteTermsHeld();
    changed_.notify_all();
    return true;
}

size_t IndexWriter::mostTermsHeld() const {
    std::lock_guard lock(mutex_);
    return mostTermsHeld_;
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
            Waiting entry;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return finishing_ || !waiting_.empty(); });
                if (waiting_.empty())
                    break;
                entry = std::move(waiting_.front());
                waiting_.pop_front();
            }
            db_.replace_document(entry.uniqueTerm, entry.doc);
            entry.doc = Xapian::Document(); // let go before the next one may be taken in
            bool commit = false;
            {
                std::lock_guard lock(mutex_);
                uncommittedTerms_ += entry.terms;
                noteTermsHeld();
                waitingTerms_ -= entry.terms;
                commit = uncommittedTerms_ >= kCommitTerms;
            }
            changed_.notify_all();
            if (commit || ++sinceCommit >= kCommitEvery ||
                Clock::now() - lastCommit > kCommitAfter) {
                db_.commit();
                lastCommit = Clock::now();
                sinceCommit = 0;
                std::lock_guard lock(mutex_);
                uncommittedTerms_ = 0;
            }
        }
        db_.commit();
    } catch (const Xapian::Error& e) {
        std::lock_guard lock(mutex_);
        error_ = e.get_description();
        if (error_.empty())
            error_ = "index not written";
        waiting_.clear();
        waitingTerms_ = 0;
        changed_.notify_all();
    }
}
