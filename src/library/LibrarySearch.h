#pragma once
// The open library's search index, kept fresh while the library window shows it. Indexing
// runs on a worker thread (the text is read by the juanxia-extract helper); the window never
// waits for it. A refresh compares every document's file (size and modification time) with
// what the index holds and reads only what is new or changed; it runs when the library is
// opened, when the program is activated again (a document may have been edited in its own
// application meanwhile), and shortly after anything changes in the document folder, which
// is watched while the library is open. Names and folders are not indexed: a result is shown
// under its record's name and place as they are now.
#include "DataStruc.h"
#include "DocFolder.h"
#include "SearchIndex.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QFileSystemWatcher;
class QThread;
class QTimer;
class TCodeList;
struct ExtractLimits;

class LibrarySearch : public QObject {
    Q_OBJECT
public:
    // xxkPath: the library file; folder: its document folder; indexPath: its index
    // (IndexPathOf). Starts the first refresh with documents (the library's documents as they
    // are now), as soon as the folder is watched.
    LibrarySearch(const QString& xxkPath, const QString& folder, const QString& indexPath,
                  QList<StoredDocKey> documents, QObject* parent = nullptr);
    ~LibrarySearch() override;

    // Asks for a refresh with the records as they are now (the last of several requests made
    // while one runs is the one that runs next).
    void Refresh(const TCodeList* records);
    // Asks for one a little later, so that a burst of changes makes one refresh.
    void RefreshSoon();
    // Stops indexing at once, keeping what was indexed; nothing runs afterwards.
    void Stop();
    // Stops the recognition of scans and pictures, keeping what was recognised; refreshes
    // recognise nothing more while this library stays open.
    void StopRecognition();
    // Whether the running refresh is recognising.
    bool Recognizing() const { return recognizing_; }
    // Whether a refresh is running or waiting.
    bool Building() const { return building_; }
    // Whether the index holds every document as the last refresh found it.
    bool Complete() const;

    // The best matches, the first passages of them (all when negative) with their passage;
    // cost, when given, says whether the query's candidates were too many to check them all.
    std::vector<SearchHit> Search(const QString& query, int limit, int passages = -1,
                                  SearchIndex::SearchCost* cost = nullptr) const;
    // The passages of documents ids for query, made when their rows are shown.
    std::vector<QString> Passages(const QString& query, const std::vector<qint32>& ids) const;
    // The indexed text of document id; false when it has none (why then says whether it is
    // unreadable: non-empty, or just not indexed yet: empty).
    bool Text(qint32 id, QString* text, QString* why) const;

    // The documents whose text could not be read, by identifier, with why.
    QHash<qint32, QString> Unreadable() const;
    // How many pages of document id's text were recognised (0: none).
    int RecognizedPages(qint32 id) const;
    // Why the last refresh could not write the index (another program holds it, the folder
    // takes no files, the disk is full...); empty when it could. The next refresh tries again.
    QString Failure() const;

    // Where the records come from when a refresh is asked for by the watcher or by the
    // program's activation; set by the window.
    std::function<const TCodeList*()> Records;
    // The helper and its limits; tests point these at fakes.
    static QString& HelperPath();

signals:
    // done of total documents read in the running refresh.
    void Progress(int done, int total);
    // done of total documents recognised in the running refresh (after every other is read).
    void RecognizeProgress(int done, int total);
    // A refresh ended (or stopped, or failed: Failure() says why).
    void Finished();

private:
    void run();
    // On the watching thread: watches the folder when it is there and not yet watched.
    void watchFolder();

    QString xxk_;
    QString folder_;
    QString index_;
    QString settings_; // the settings file, read at each refresh (recognition's settings)
    // The watch lives on a thread of its own: setting it up costs the system a look at every
    // file of a big folder, which the window's thread does not wait for.
    QThread* watching_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr; // lives on watching_
    QTimer* soon_ = nullptr;

    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    // Names as stored: taken on the window's thread at next to no cost; the worker makes the
    // file names.
    std::optional<QList<StoredDocKey>> pending_; // guarded by mutex_
    bool quit_ = false;                          // guarded by mutex_
    QString failure_;                            // guarded by mutex_
    std::atomic<bool> stop_ = false;
    // The running refresh's stop: set by Stop, by StopRecognition, and by a request for a
    // refresh while the running one recognises (the documents it brings are read first).
    std::atomic<bool> runStop_ = false;
    std::atomic<bool> building_ = false;
    std::atomic<bool> recognizing_ = false;
    std::atomic<bool> noRecognition_ = false;
};
