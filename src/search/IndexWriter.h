#pragma once
// Writes the entries of an index on a thread of its own, so that the next document is read
// and its terms made while the last one is written. Entries are committed in batches:
// searches see the documents written so far within a few seconds, and the changes the index
// holds in memory stay small: the entries waiting and the terms written since the last
// commit are counted, and both have a ceiling (with the limit of terms per entry, the
// indexing's memory has a bound whatever the documents hold).
//
// Only this writer uses the database between its making and finish().
#include <xapian.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class IndexWriter {
public:
    explicit IndexWriter(Xapian::WritableDatabase& db);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // Hands over the entry that replaces the one holding uniqueTerm, whose terms have places
    // places. Waits while many wait to be written. false once writing failed: nothing more
    // is taken.
    bool replace(std::string uniqueTerm, Xapian::Document doc, size_t places = 0);
    // Writes and commits what was handed over, and ends the thread. Why writing failed;
    // empty when it did not.
    std::string finish();

    // The terms of the entries waiting at most (an entry with more waits alone), and of the
    // entries written since the last commit before a commit is made: the index holds their
    // changes in memory until it. Together with the limit of terms per entry
    // (SearchIndexParts::kMaxTermsPerDocument) they bound the memory the writing takes.
    static constexpr size_t kWaitingTerms = 400000;
    static constexpr size_t kCommitTerms = 500000;
    // A term's places count as one term for this many of them (a place takes a few bytes,
    // a term some dozens).
    static constexpr size_t kPlacesPerTerm = 8;
    // The most terms held at once so far (places counted as terms): waiting, being written
    // and not yet committed.
    size_t mostTermsHeld() const;

private:
    void run();

    Xapian::WritableDatabase& db_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    struct Waiting {
        std::string uniqueTerm;
        Xapian::Document doc;
        size_t terms = 0;
    };
    std::deque<Waiting> waiting_;
    size_t waitingTerms_ = 0;     // the terms of the entries in waiting_ and being written
    size_t uncommittedTerms_ = 0; // the terms written since the last commit
    size_t mostTermsHeld_ = 0;
    void noteTermsHeld() {
        mostTermsHeld_ = std::max(mostTermsHeld_, waitingTerms_ + uncommittedTerms_);
    }
    bool finishing_ = false;
    std::string error_;
    std::thread thread_;
};
