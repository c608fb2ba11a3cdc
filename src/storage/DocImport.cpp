/*
 * Imports files and folders the user picked into a library: it walks them, builds a record for
 * each folder and document, and copies each document file into the document folder under a name
 * made from its name, a fresh identifier and its kind. Folder listings come from ImportEntries and
 * may be cached in an ImportListing, so that counting, depth, collecting and the import itself all
 * see the same entries. DocImport::Import recurses through folders; importFile copies either in
 * line through copyInLine or, once CopyOnThreads has been called, on Copier threads, whose
 * outcomes are settled only by Finish. Every entry walked adds an ImportedFile to files_ with its
 * outcome, and stopped_, set when identifiers run out, makes every later Import return nothing.
 */
#include "DocImport.h"

#include "DocFiles.h"
#include "DocKinds.h"
#include "FileOrder.h"
#include "FileUtils.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#ifndef Q_OS_WIN
#include <dirent.h>
#endif

// The kind the file's name gives it; nullopt means the file is no document, which importFile
// reports as NotDocument.
std::optional<TDocType> ImportedKind(const QString& fileName) {
    return DocKindOfFile(fileName);
}

// The name after a round trip through GBK, so it matches what a record stored with toGbk will
// decode to.
QString ImportedName(const QFileInfo& file) {
    return fromGbk(toGbk(DocumentNameOfFile(file.filePath())));
}

namespace {
// True at the first character of category Other_Control; an empty name gives false.
bool hasControlChar(const QString& name) {
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}
} // namespace

bool IsAcceptedDocumentName(const QString& name) {
    return IsPlainFileName(name) && !hasControlChar(name);
}

// Folder names are checked only for control characters, not as plain file names.
bool IsAcceptedFolderName(const QString& name) {
    return !hasControlChar(name);
}

// Scans the siblings in list, other than self, that are of the same class (folder or document),
// and for documents only those whose extension matches ignoring case. It returns the first name
// that equals name ignoring case but not exactly: "Notes" against "notes" clashes, "Notes" against
// "Notes" does not. A null list gives an empty string.
QString CaseOnlyClash(const tcxlist* list, const TCxOb* self, const QString& name, TDocType kind) {
    const bool folder = kind == TDocType::DtFolder;
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        if (!ob || ob == self || (ob->NodeStyle == TDocType::DtFolder) != folder)
            continue;
        if (!folder && DocumentExtension(ob->NodeStyle)
                               .compare(DocumentExtension(kind), Qt::CaseInsensitive) != 0)
            continue;
        const QString other = fromGbk(ob->Mc);
        if (other != name && other.compare(name, Qt::CaseInsensitive) == 0)
            return other;
    }
    return QString();
}

QString CaseOnlyClashMessage(const QString& clash) {
    return QCoreApplication::translate("DocImport",
                                       "同一文件夹中已有“%1”，名称不能只是大小写不同！")
        .arg(clash);
}

bool IsDocumentName(const QString& name) {
    return !name.isEmpty() && IsAcceptedDocumentName(name);
}

// Measures the longest file name the document could ever get, with kMaxDocumentId, against 255:
// UTF-16 units on Windows, bytes of the local file name encoding elsewhere.
bool DocumentNameFits(const QString& name, TDocType kind) {
    const QString longest = DocumentFileName(name, kMaxDocumentId, kind);
#ifdef Q_OS_WIN
    return longest.size() <= 255;
#else
    return QFile::encodeName(longest).size() <= 255;
#endif
}

// Returns the counter's current value without advancing past it, so the caller must call IncMaxId
// once the identifier is used. Example: with the counter at 7 and lookInFolder set, if files for 7
// and 8 exist, it returns 9. A return of 0 means no identifier is left.
qint32 NextDocumentId(TCodeList& records, const QString& folder, const QString& name, TDocType kind,
                      bool lookInFolder) {
    // A counter below 1 starts at 1, so identifier 0 stays free to mean failure.
    if (records.GetMaxId() < 1)
        records.GetAttOb()->ID = 1;
    // The counter must be able to move past the identifier given, or it would wrap round and
    // give identifiers again.
    while (lookInFolder && records.GetMaxId() < kMaxDocumentId &&
           FileOrLinkExists(folder + DocumentFileName(name, records.GetMaxId(), kind)))
        records.IncMaxId();
    return records.GetMaxId() >= kMaxDocumentId ? 0 : records.GetMaxId();
}

// Each byte outside printable ASCII, and the backslash too, becomes "\xHH" in upper-case hex. So a
// tab shows as "\x09" and a literal backslash as "\x5C", and no escape in the result is ambiguous.
QString EscapedFileName(const QByteArray& name) {
    // Parts of a name in another encoding may look like UTF-8 characters by chance: every
    // byte beyond ASCII is written out.
    QString shown;
    for (const char c : name) {
        const auto byte = uchar(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            shown += QLatin1Char(c);
        else
            shown +=
                QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
    }
    return shown;
}

namespace {

#ifndef Q_OS_WIN
// The names in folder that do not come back as they are from a file path: the file system's
// own listing, for Qt's leaves them out.
QList<QByteArray> undecodableNames(const QString& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        // A name of ASCII alone always comes back; most do.
        if (std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; }))
            continue;
        // Kept only when decoding and encoding again does not give back the same bytes.
        if (QFile::encodeName(QFile::decodeName(name.toByteArray())) != name)
            names << name.toByteArray();
    }
    ::closedir(dir);
    // Sorted, so repeated listings report these names in the same order.
    std::sort(names.begin(), names.end());
    return names;
}
#endif

} // namespace

// A failed probe with std::filesystem fills unreadable with the system's message and leaves
// entries empty. Otherwise the entries come from Qt's listing, including hidden and system
// entries, ordered by SortFileEntries, together with the undecodable names outside Windows.
ImportFolder ImportEntries(const QString& folder) {
    ImportFolder listed;
    // Qt's listing of a folder it may not read is empty, as that of an empty folder is: the
    // file system's own says which it is.
    std::error_code failed;
    const std::filesystem::directory_iterator probe(FsPath(folder), failed);
    if (failed) {
        listed.unreadable = QString::fromLocal8Bit(failed.message());
        return listed;
    }
    listed.entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    SortFileEntries(listed.entries);
#ifndef Q_OS_WIN
    listed.undecodable = undecodableNames(folder);
#endif
    return listed;
}

// The first listing of a folder path is kept and returned on every later call for that path.
const ImportFolder& ImportListing::Entries(const QString& folder) {
    auto it = folders_.find(folder);
    if (it == folders_.end())
        it = folders_.insert(folder, ImportEntries(folder));
    return *it;
}

namespace {

ImportFolder entriesOf(const QFileInfo& info, ImportListing* listing) {
    return listing ? listing->Entries(info.filePath()) : ImportEntries(info.filePath());
}

// A folder the walk goes into: any folder named by the user, and below it folders that are
// neither links nor hidden (a version control's or a desktop's own folder).
bool walkedInto(const QFileInfo& info, bool top) {
    return info.isDir() && (top || (!info.isSymLink() && !info.isHidden()));
}

// Counts one for each entry the walk does not go into, one for a folder it cannot read, and one
// for each undecodable name. Example: a folder holding two files and a subfolder with one file and
// one undecodable name counts 2 + 1 + 1 = 4.
int countFiles(const QFileInfo& info, bool top, ImportListing* listing) {
    if (!walkedInto(info, top))
        return 1;
    const ImportFolder listed = entriesOf(info, listing);
    if (!listed.unreadable.isEmpty())
        return 1;
    int count = int(listed.undecodable.size());
    for (const QFileInfo& entry : listed.entries)
        count += countFiles(entry, false, listing);
    return count;
}

// The depth of walked folders: a plain file gives 0, and a folder holding only files gives 1.
int nestedFolders(const QFileInfo& info, bool top, ImportListing* listing) {
    if (!walkedInto(info, top))
        return 0;
    int deepest = 0;
    for (const QFileInfo& entry : entriesOf(info, listing).entries)
        deepest = std::max(deepest, nestedFolders(entry, false, listing));
    return deepest + 1;
}

// Collects the paths of files with an import kind. Links below the top level are skipped, and so
// are folders that are not walked into.
void collectDocuments(const QFileInfo& info, bool top, QStringList& files, ImportListing* listing) {
    if (walkedInto(info, top)) {
        for (const QFileInfo& entry : entriesOf(info, listing).entries)
            collectDocuments(entry, false, files, listing);
    } else if (!info.isDir() && (top || !info.isSymLink()) && ImportedKind(info.fileName())) {
        files << info.filePath();
    }
}

} // namespace

int CountImportFiles(const QFileInfo& info, ImportListing* listing) {
    return countFiles(info, true, listing);
}

int NestedImportFolders(const QFileInfo& info, ImportListing* listing) {
    return nestedFolders(info, true, listing);
}

QStringList DocumentsToImport(const QFileInfo& info, ImportListing* listing) {
    QStringList files;
    collectDocuments(info, true, files, listing);
    return files;
}

// The copies an import leaves to threads of their own, each into a new file: taken in the
// order given, their outcomes kept in that order.
class DocImport::Copier {
public:
    struct Done {
        CopyResult result = CopyResult::Failed;
        QString why;
    };

    // std::thread throws system_error when a thread cannot be started. The threads started so far
    // are kept, and running() is false when none could be.
    explicit Copier(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                break; // as many as could be had
            }
        }
    }
    ~Copier() { end(); }
    bool running() const { return !threads_.empty(); }

    // The job's index is its slot in done_, reserved here, so outcomes land in the order the jobs
    // were added whichever thread finishes first.
    void add(QString source, QString dest, SourceLinks links) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back({done_.size(), std::move(source), std::move(dest), links});
            done_.emplace_back();
        }
        waiting_.notify_one();
    }
    // Waits for every copy; their outcomes, in the order given.
    std::vector<Done> wait() {
        end();
        return std::move(done_);
    }

private:
    struct Job {
        size_t index;
        QString source;
        QString dest;
        SourceLinks links;
    };

    void end() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        waiting_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
        threads_.clear();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // Wakes up for a job, or for the end; queued jobs are still drained after ended_ is
            // set.
            waiting_.wait(lock, [&] { return !jobs_.empty() || ended_; });
            if (jobs_.empty())
                return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            // The lock is released during the copy so other threads can take jobs and add can keep
            // queueing.
            lock.unlock();
            Done done;
            done.result =
                CopyDocumentFileUpTo(job.source, job.dest, CopyMode::NewFile,
                                     std::numeric_limits<qint64>::max(), &done.why, job.links);
            lock.lock();
            done_[job.index] = std::move(done);
        }
    }

    std::mutex mutex_;
    std::condition_variable waiting_;
    std::deque<Job> jobs_;
    std::vector<Done> done_;
    bool ended_ = false;
    std::vector<std::thread> threads_;
};

DocImport::DocImport(TCodeList& records, QString folder)
    : records_(records), folder_(std::move(folder)) {}

DocImport::~DocImport() = default;

void DocImport::CopyOnThreads() {
    // Small copies wait on the file system more than on the processor: two at a time even
    // on one core, and no more than four.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2U, 4U);
    copier_ = std::make_unique<Copier>(threads);
    if (!copier_->running())
        copier_.reset(); // no thread to be had: in line
}

// pending_[i] lines up with done[i], because importFile pushes exactly one pending entry for each
// add. Exists means a file took the name after its identifier was given, so the copy is retried in
// line with a new identifier. Any other failure clears the file's details and removes its record
// from the list it was placed in, or from top when it was placed at the top level.
void DocImport::Finish(tcxlist& top) {
    if (!copier_)
        return;
    const std::vector<Copier::Done> done = copier_->wait();
    copier_.reset();
    for (size_t i = 0; i < pending_.size(); ++i) {
        const Pending& pending = pending_[i];
        ImportedFile& file = files_[pending.file];
        if (done[i].result == CopyResult::Copied)
            continue;
        QString why = done[i].why;
        ImportedFile::Outcome outcome = ImportedFile::Outcome::Failed;
        if (done[i].result == CopyResult::Exists) {
            qint32 id = 0;
            QString name;
            outcome = copyInLine(file.source, pending.links, file.name, file.kind, id, name, why);
            if (outcome == ImportedFile::Outcome::Added) {
                pending.record->ID = id;
                file.id = id;
                file.file = name;
                continue;
            }
        }
        file.outcome = outcome;
        file.why = outcome == ImportedFile::Outcome::Failed ? why : QString();
        file.id = 0;
        file.file.clear();
        file.record = nullptr;
        tcxlist& list = pending.list ? *pending.list : top;
        // Searched from the end, and only the first match is removed.
        for (int at = list.Count(); at-- > 0;)
            if (list.at(at) == pending.record) {
                list.DeleteOb(at);
                break;
            }
    }
    pending_.clear();
}

// The checks run in order: stopped, a link below the top, a walked folder with a bad name, walking
// into the folder, then one OnStep for anything else. Folders that are not walked are reported as
// Hidden or NotDocument, and files go to importFile. It returns the record to place, or nullptr
// when nothing is to be placed.
std::unique_ptr<TCodeOb> DocImport::Import(const QFileInfo& info, bool top) {
    if (stopped_)
        return nullptr;
    if (!top && info.isSymLink()) {
        if (OnStep)
            OnStep();
        walked(info, ImportedFile::Outcome::Link);
        return nullptr;
    }
    if (walkedInto(info, top) && !IsAcceptedFolderName(info.fileName())) {
        if (OnStep)
            OnStep();
        walked(info, ImportedFile::Outcome::BadName).name = info.fileName();
        return nullptr;
    }
    if (walkedInto(info, top))
        return importFolder(info);
    if (OnStep)
        OnStep();
    if (info.isDir()) {
        walked(info, info.isHidden() && !info.isSymLink() ? ImportedFile::Outcome::Hidden
                                                          : ImportedFile::Outcome::NotDocument);
        return nullptr;
    }
    return importFile(info, top);
}

// Removes the copy of every file reported Added; results of remove are ignored.
void DocImport::RemoveCopies() const {
    for (const ImportedFile& file : files_)
        if (file.outcome == ImportedFile::Outcome::Added)
            QFile::remove(folder_ + file.file);
}

// The returned reference is to the entry just added; callers fill it in at once, before another
// entry is added.
ImportedFile& DocImport::walked(const QFileInfo& info, ImportedFile::Outcome outcome) {
    ImportedFile file;
    file.source = info.filePath();
    file.outcome = outcome;
    files_.push_back(std::move(file));
    return files_.back();
}

// An unreadable folder gives no record and counts one step. Otherwise the folder's record, with
// its name stored in GBK, holds every child that Import returned.
std::unique_ptr<TCodeOb> DocImport::importFolder(const QFileInfo& info) {
    const ImportFolder listed = entriesOf(info, listing_);
    if (!listed.unreadable.isEmpty()) {
        if (OnStep)
            OnStep();
        walked(info, ImportedFile::Outcome::Unreadable).why = listed.unreadable;
        return nullptr;
    }
    auto folder = std::make_unique<TCodeOb>();
    folder->Mc = toGbk(info.fileName());
    folder->NodeStyle = TDocType::DtFolder;
    folder->ChildList = std::make_unique<tcxlist>();
    for (const QFileInfo& entry : listed.entries)
        if (std::unique_ptr<TCodeOb> child = Import(entry, false)) {
            const TCodeOb* placed = child.get();
            folder->ChildList->AddOb(std::move(child));
            // The last pending entry is this child only when it is a document being copied on a
            // thread; recording its list lets Finish remove it there.
            if (!pending_.empty() && pending_.back().record == placed)
                pending_.back().list = folder->ChildList.get();
        }
    // Undecodable names are reported after the listed entries, one step each, and are never
    // imported.
    for (const QByteArray& name : listed.undecodable) {
        if (stopped_)
            break;
        if (OnStep)
            OnStep();
        ImportedFile file;
        file.name = EscapedFileName(name);
        file.source = info.filePath() + u'/' + file.name;
        file.outcome = ImportedFile::Outcome::Undecodable;
        // Most such names come from an older Chinese system: how they read there.
        const QString asGbk = fromGbk(name);
        if (!asGbk.contains(QChar::ReplacementCharacter))
            file.why = asGbk;
        files_.push_back(std::move(file));
    }
    return folder;
}

// Example: with the counter at 5 and a file for 5 already there, the counter goes to 6, the copy
// to 6 succeeds, and the counter ends at 7. A return of 0 from NextDocumentId sets stopped_, which
// ends the whole import.
ImportedFile::Outcome DocImport::copyInLine(const QString& source, SourceLinks links,
                                            const QString& name, TDocType kind, qint32& id,
                                            QString& file, QString& why) {
    // The first free identifier from the counter: a file left under one stops the copy, and
    // the counter moves past it.
    for (;;) {
        id = NextDocumentId(records_, folder_, name, kind, false);
        if (id == 0) {
            stopped_ = true;
            return ImportedFile::Outcome::NoIdentifier;
        }
        file = DocumentFileName(name, id, kind);
        const CopyResult copied =
            CopyDocumentFileUpTo(source, folder_ + file, CopyMode::NewFile,
                                 std::numeric_limits<qint64>::max(), &why, links);
        if (copied == CopyResult::Exists) {
            records_.IncMaxId();
            continue;
        }
        if (copied != CopyResult::Copied)
            return ImportedFile::Outcome::Failed;
        records_.IncMaxId();
        return ImportedFile::Outcome::Added;
    }
}

std::unique_ptr<TCodeOb> DocImport::importFile(const QFileInfo& info, bool top) {
    using Outcome = ImportedFile::Outcome;
    // Only a file the user named may be a link: one below it that turned into a link since
    // the folder was listed is refused by the copy.
    const SourceLinks links = top ? SourceLinks::Follow : SourceLinks::Refuse;
    const std::optional<TDocType> kind = ImportedKind(info.fileName());
    if (!kind) {
        walked(info, Outcome::NotDocument);
        return nullptr;
    }
    const QString name = ImportedName(info);
    // Both the name on disk and the name after the GBK round trip must be document names.
    if (!IsDocumentName(info.completeBaseName()) || !IsDocumentName(name)) {
        walked(info, Outcome::BadName).name = info.completeBaseName();
        return nullptr;
    }
    if (!DocumentNameFits(name, *kind)) {
        walked(info, Outcome::TooLong).name = name;
        return nullptr;
    }
    // Paths in skip_ are reported as Duplicate and not copied.
    if (skip_.contains(info.filePath())) {
        walked(info, Outcome::Duplicate).name = name;
        return nullptr;
    }
    if (!folderMade_) // a library may have lost its document folder, or never had one
        folderMade_ = QDir().mkpath(folder_);
    qint32 id = 0;
    QString file;
    if (copier_) {
        // The counter's next identifier now, the copy on a thread; Finish() sees to the rest.
        id = NextDocumentId(records_, folder_, name, *kind, false);
        if (id == 0) {
            stopped_ = true;
            walked(info, Outcome::NoIdentifier).name = name;
            return nullptr;
        }
        records_.IncMaxId();
        file = DocumentFileName(name, id, *kind);
        copier_->add(info.filePath(), folder_ + file, links);
    } else {
        QString why;
        const Outcome outcome = copyInLine(info.filePath(), links, name, *kind, id, file, why);
        if (outcome != Outcome::Added) {
            ImportedFile& failed = walked(info, outcome);
            failed.name = name;
            if (outcome == Outcome::Failed)
                failed.why = why;
            return nullptr;
        }
    }
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = *kind;
    ob->ID = id;
    ImportedFile& added = walked(info, Outcome::Added);
    added.name = name;
    added.id = id;
    added.kind = *kind;
    added.file = file;
    added.record = ob.get();
    // files_.size() - 1 is the entry walked just added for this file.
    if (copier_)
        pending_.push_back({files_.size() - 1, links, ob.get(), nullptr});
    return ob;
}
