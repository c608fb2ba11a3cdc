#pragma once
// A library's full-text index: a search-engine database in a folder of the program's own
// (IndexFolder.h says where), holding for every document (by its record's identifier) the
// text its file gave, the file's stored name, and the file's size and modification time when
// it was read. It is never part of the library file, of a backup or of an export, and can be
// deleted at any time: the next refresh builds it again.
//
// Chinese is indexed by single characters and by pairs of neighbouring characters, Western
// text by word and by pair of neighbouring words, without case (SearchTerms.h): a word of
// two characters is one term, a longer run of Chinese its pairs one after the other, and a
// longer phrase of words asks for its pairs and is looked for in the few documents that hold
// them all. Results are ranked by how often the document holds what was asked for, as typed
// (the pair, not its characters), against the document's length: of two documents that hold
// it as often, the shorter ranks first; of equals, the first by file name.
// Only the holder of the library's lock writes the index.
#include "IndexFolder.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TextExtractor;

// A document of the library as the records name it.
struct IndexedFile {
    qint32 id = 0;
    QString fileName; // its stored file name in the document folder
};

struct SearchHit {
    qint32 id = 0;
    QString fileName;
    QString snippet; // a passage with the matched words between <b> and </b>, as HTML
    double weight = 0;
    bool recognized = false; // the text was recognised from a scan or a picture
};

// The recognition of a refresh: the documents whose text is to be recognised (recorded "ocr"
// by the refresh's first pass) are read, once every other document is, through extractor (a
// helper that recognises), each looked up first in the store of recognised text.
struct Recognition {
    TextExtractor* extractor = nullptr;
    QString store; // RecognizedStore's folder
    // (done, total) as documents are recognised.
    std::function<void(int, int)> progress;
};

class SearchIndex {
public:
    ~SearchIndex();
    // Opens (creating it when missing, with MakeIndexFolder) for writing. nullptr, with why,
    // when it cannot be opened: another process writes it, the folder takes no files, or it
    // is a folder that is not an index of this program's. An index of the program's that
    // cannot be opened is made anew.
    static std::unique_ptr<SearchIndex> openForWriting(const QString& path, QString* why = nullptr);
    // The why of openForWriting when another process writes the index.
    static QString heldElsewhere();
    // Opens for searching. nullptr when there is no readable index.
    static std::unique_ptr<SearchIndex> openForReading(const QString& path, QString* why = nullptr);

    // --- writing ---
    struct RefreshResult {
        int extracted = 0;  // documents read anew
        int unreadable = 0; // of them, without text (those waiting for recognition aside)
        int removed = 0;    // index entries of documents no longer there
        int recognized = 0; // documents whose text was recognised now (not found in the store)
        int recognizedPages = 0;
        qint64 recognizeMs = 0; // the time their recognition took
        int fromStore = 0;      // documents whose recognised text the store had
        int toRecognize = 0;    // documents left to recognise (a stop, or recognition off)
        bool stopped = false;
        QString error; // why the index could not be written; empty when it was
    };
    // Brings the index in step with files (every document of the library) in folder (the
    // document folder): documents whose file is new or changed (size, modification time, and
    // where the system has them identity and change time; a rename changes only the latter)
    // are read through extractor; entries of documents that are gone are removed; renamed
    // files are noted. A file recorded unreadable is not read again until it changes.
    // progress(done, total) is called as documents are read; stop ends the run between two
    // documents, keeping what was indexed. Committed in steps, so that searches see the
    // documents read so far. With recognition, the documents extractor said to be recognised
    // ("ocr") are then recognised; a PDF recorded without text before recognition was first
    // asked for is read again.
    RefreshResult refresh(const QString& folder, const std::vector<IndexedFile>& files,
                          TextExtractor& extractor, const std::atomic<bool>* stop = nullptr,
                          const std::function<void(int, int)>& progress = {},
                          const Recognition* recognition = nullptr);
    // How many documents a refresh would read now (new and changed files); -1 on failure.
    int staleCount(const QString& folder, const std::vector<IndexedFile>& files) const;

    // --- searching ---
    // A query reads the text of at most this many candidates to check them (a phrase of
    // three words or more, Chinese and words in one part, a word longer than the index keeps,
    // a run of more than 33 characters, a query of more terms than it asks for); one that
    // would need more answers with the documents found by then. A query of characters and
    // runs of them, or of words and two-word phrases, reads no text but the passages of the
    // results it gives.
    static constexpr int kMaxCheckedTexts = 200;
    struct SearchCost {
        int checked = 0;       // candidates' texts read to check them
        bool cutShort = false; // more candidates were left unchecked
    };
    // The best matches of query, best first. Several words must all match; "…" is a phrase.
    // The first passages of them (all when negative) come with their passage; the others'
    // snippet is empty, to be asked for by passages() once they are shown.
    std::vector<SearchHit> search(const QString& query, int limit, int passages = -1,
                                  SearchCost* cost = nullptr) const;
    // The passages of documents ids (their record's identifiers) for query, as search makes
    // them; an empty one for a document the index does not hold.
    std::vector<QString> passages(const QString& query, const std::vector<qint32>& ids) const;
    // The text indexed for document id; readable false when the document is recorded
    // unreadable or is not in the index (why empty then).
    bool text(qint32 id, QString* text, QString* why = nullptr) const;
    // How many pages of document id's text were recognised (0: none, or not in the index).
    int recognizedPages(qint32 id) const;
    // The documents recorded unreadable (by their record's identifier), with why.
    std::vector<std::pair<qint32, QString>> unreadable() const;
    // Whether the last refresh ran to its end.
    bool complete() const;
    // The number of documents in the index.
    int size() const;

private:
    struct Impl;
    explicit SearchIndex(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};
