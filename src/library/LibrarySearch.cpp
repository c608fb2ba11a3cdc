/*
 * Indexes the library's documents on a worker thread fed through a single pending slot. The
 * constructor, Refresh and the folder watch fill pending_ under mutex_ and wake the worker. The
 * worker takes the latest list, hands it to the indexer helper and sends progress back to this
 * object through queued signals. Reads (Search, Text, Passages, Unreadable) open the index anew on
 * each call, apart from the worker. Stop ends the worker before the watching thread.
 */
#include "LibrarySearch.h"

#include "AppState.h"
#include "DataStruc.h"
#include "IndexHelper.h"
#include "LibraryDocuments.h"
#include "Settings.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

QString& LibrarySearch::HelperPath() {
    // One path shared by every instance, read by each refresh when it builds its job.
    static QString path;
    return path;
}

LibrarySearch::LibrarySearch(const QString& xxkPath, const QString& folder,
                             const QString& indexPath, QList<StoredDocKey> documents,
                             QObject* parent)
    : QObject(parent), xxk_(xxkPath), folder_(folder), index_(indexPath),
      settings_(settingsFile()) {
    soon_ = new QTimer(this);
    soon_->setSingleShot(true);
    // Each start restarts the count: changes 300 ms apart keep pushing the refresh back, and it
    // runs 700 ms after the last one.
    soon_->setInterval(700);
    connect(soon_, &QTimer::timeout, this, [this] {
        // While Records is unset, a timeout does nothing.
        if (Records)
            Refresh(Records());
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            RefreshSoon();
    });
    watching_ = new QThread(this);
    watching_->setObjectName(QStringLiteral("LibrarySearch watch"));
    watching_->start();
    // The watch is made on its thread, as it ends there: the system's watch registers with
    // the event dispatcher of the thread that makes it and unregisters from the one of the
    // thread that deletes it (on Windows, its listener for removable drives: left behind in
    // another thread's dispatcher, it would be called there once deleted).
    auto* maker = new QObject;
    maker->moveToThread(watching_);
    QMetaObject::invokeMethod(
        maker,
        [this, maker] {
            watcher_ = new QFileSystemWatcher;
            maker->deleteLater();
        },
        Qt::BlockingQueuedConnection);
    // The watch is deleted on its own thread once that thread's loop ends in Stop.
    connect(watching_, &QThread::finished, watcher_, &QObject::deleteLater);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &LibrarySearch::RefreshSoon);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LibrarySearch::RefreshSoon);
    worker_ = std::thread([this] { run(); });
    // The first refresh starts once the folder is watched: whatever changes after it began
    // is seen by the watch.
    building_ = true;
    QMetaObject::invokeMethod(watcher_, [this, documents = std::move(documents)]() mutable {
        watchFolder();
        {
            std::lock_guard lock(mutex_);
            if (quit_)
                return;
            // A Refresh that came first already holds newer records; those are kept.
            if (!pending_)
                pending_ = std::move(documents);
        }
        wake_.notify_one();
    });
}

void LibrarySearch::watchFolder() {
    if (watcher_->directories().isEmpty() && QFileInfo(folder_).isDir())
        watcher_->addPath(folder_);
}

LibrarySearch::~LibrarySearch() {
    Stop();
}

void LibrarySearch::Refresh(const TCodeList* records) {
    if (!records || stop_)
        return;
    // The folder may have been made since the library was opened.
    QMetaObject::invokeMethod(watcher_, [this] { watchFolder(); });
    QList<StoredDocKey> files = StoredDocumentsOf(*records);
    {
        std::lock_guard lock(mutex_);
        pending_ = std::move(files);
        building_ = true;
    }
    // Only recognition is cut short; a refresh that is still reading its documents runs on, and
    // the new list waits in pending_.
    if (recognizing_)
        runStop_ = true;
    wake_.notify_one();
}

void LibrarySearch::RefreshSoon() {
    if (!stop_)
        soon_->start();
}

void LibrarySearch::StopRecognition() {
    noRecognition_ = true;
    if (recognizing_)
        runStop_ = true;
}

int LibrarySearch::RecognizedPages(qint32 id) const {
    // Opened for each call; with no index to read, the answer is zero.
    const auto index = SearchIndex::openForReading(index_);
    return index ? index->recognizedPages(id) : 0;
}

void LibrarySearch::Stop() {
    stop_ = true;
    runStop_ = true;
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        // A list that the worker has not yet taken is dropped.
        pending_.reset();
    }
    wake_.notify_one();
    // Joined before the watching thread is quit, so nothing of this object runs after Stop
    // returns.
    if (worker_.joinable())
        worker_.join();
    if (watching_->isRunning()) {
        watching_->quit();
        watching_->wait();
    }
    building_ = false;
}

bool LibrarySearch::Complete() const {
    if (building_)
        return false;
    const auto index = SearchIndex::openForReading(index_);
    return index && index->complete();
}

std::vector<SearchHit> LibrarySearch::Search(const QString& query, int limit, int passages,
                                             SearchIndex::SearchCost* cost) const {
    if (cost)
        *cost = {};
    const auto index = SearchIndex::openForReading(index_);
    return index ? index->search(query, limit, passages, cost) : std::vector<SearchHit>{};
}

std::vector<QString> LibrarySearch::Passages(const QString& query,
                                             const std::vector<qint32>& ids) const {
    const auto index = SearchIndex::openForReading(index_);
    // With no index, one empty passage per id, keeping the result aligned with ids.
    return index ? index->passages(query, ids) : std::vector<QString>(ids.size());
}

bool LibrarySearch::Text(qint32 id, QString* text, QString* why) const {
    const auto index = SearchIndex::openForReading(index_);
    if (!index) {
        if (why)
            why->clear();
        return false;
    }
    return index->text(id, text, why);
}

QHash<qint32, QString> LibrarySearch::Unreadable() const {
    QHash<qint32, QString> found;
    if (const auto index = SearchIndex::openForReading(index_))
        for (const auto& [id, why] : index->unreadable())
            found.insert(id, why);
    return found;
}

QString LibrarySearch::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

// The worker: refreshes as asked, each written by the indexer helper (IndexHelper.h), so
// that an index library that ends its process on a failed write ends only the helper.
void LibrarySearch::run() {
    for (;;) {
        QList<StoredDocKey> taken;
        {
            std::unique_lock lock(mutex_);
            // Sleeps until there is a list to take or Stop asks to quit; quitting wins over a
            // waiting list.
            wake_.wait(lock, [this] { return quit_ || pending_.has_value(); });
            if (quit_)
                return;
            taken = std::move(*pending_);
            pending_.reset();
        }
        std::vector<IndexedFile> files;
        files.reserve(taken.size());
        for (const StoredDocKey& d : taken)
            files.push_back({d.id, DocumentFileName(d.decoded())});
        // The keys are not needed once the file names are made.
        taken = {};
        IndexJob job;
        job.indexPath = index_;
        job.folder = folder_;
        job.extractor = HelperPath();
        job.useOcrSettings(ReadSettings(settings_));
        // After StopRecognition, recognition stays off for every later refresh.
        job.ocr = job.ocr && !noRecognition_;
        // Clears a stop left over from the last run (a StopRecognition or a new request) unless
        // Stop was called.
        runStop_ = stop_.load();
        QElapsedTimer shown;
        shown.start();
        const auto result = RefreshInHelper(
            job, files, &runStop_,
            [&](int done, int total) {
                // Reports at most every 200 ms, apart from the first and last: at done 5 of 100,
                // 150 ms after the last report, nothing is sent.
                if (done != total && done != 0 && shown.elapsed() < 200)
                    return;
                shown.restart();
                QMetaObject::invokeMethod(
                    this, [this, done, total] { emit Progress(done, total); },
                    Qt::QueuedConnection);
            },
            [&](int done, int total) {
                // done equal to total means recognition is over.
                recognizing_ = done < total;
                // A request that came while the documents were read stops the recognition
                // at once: its documents are read first.
                {
                    std::lock_guard lock(mutex_);
                    // Checked at each recognition step, so a list that came while documents were
                    // read stops recognition as soon as it starts.
                    if (pending_ || quit_ || noRecognition_)
                        runStop_ = true;
                }
                QMetaObject::invokeMethod(
                    this, [this, done, total] { emit RecognizeProgress(done, total); },
                    Qt::QueuedConnection);
            });
        recognizing_ = false;
        QMetaObject::invokeMethod(
            this, [this] { emit RecognizeProgress(0, 0); }, Qt::QueuedConnection);
        const QString failure = result.error;
        {
            std::lock_guard lock(mutex_);
            failure_ = failure;
            // When another list waits, building_ stays true for the run that takes it.
            if (!pending_)
                building_ = false;
        }
        QMetaObject::invokeMethod(
            this, [this] { emit Finished(); }, Qt::QueuedConnection);
    }
}
