#pragma once
// Writes the entries of an index on a thread of its own, so that the next document is read
// and its terms made while the last one is written. Entries are committed in batches:
// searches see the documents written so far within a few seconds, and the changes the index
// holds in memory stay small.
//
// Only this writer uses the database between its making and finish().
#include <xapian.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class IndexWriter {
public:
    explicit IndexWriter(Xapian::WritableDatabase& db);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // Hands over the entry that replaces the one holding uniqueTerm. Waits while many wait
    // to be written. false once writing failed: nothing more is taken.
    bool replace(std::string uniqueTerm, Xapian::Document doc);
    // Writes and commits what was handed over, and ends the thread. Why writing failed;
    // empty when it did not.
    std::string finish();

private:
    void run();

    Xapian::WritableDatabase& db_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::string, Xapian::Document>> waiting_;
    bool finishing_ = false;
    std::string error_;
    std::thread thread_;
};
