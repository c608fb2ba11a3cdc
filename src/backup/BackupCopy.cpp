#include "BackupCopy.h"

#include "BackupFolder.h"
#include "BackupDamage.h"
#include "DocFiles.h"
#include "FileDigest.h"
#include "FileUtils.h"
#include "SnapshotFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <system_error>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace backup {

namespace {

std::atomic<bool> g_hardLinks{true};
std::function<void()> g_copyHook;

// Errors that say this file system, or this pair of folders, takes no hard links at all.
bool linksUnavailable(const std::error_code& e) {
#ifdef Q_OS_WIN
    // The system's own codes, as the library passes them on.
    if (e.category() == std::system_category())
        switch (e.value()) {
        case ERROR_NOT_SAME_DEVICE:
        case ERROR_INVALID_FUNCTION: // a file system without hard links (FAT)
        case ERROR_NOT_SUPPORTED:
        case ERROR_ACCESS_DENIED:
            return true;
        default:
            break;
        }
#endif
    return e == std::errc::cross_device_link || e == std::errc::operation_not_permitted ||
           e == std::errc::operation_not_supported || e == std::errc::function_not_supported ||
           e == std::errc::permission_denied;
}

// A generation's list looked up by file name. A list made from the same records as the one
// being written has its documents in the same order, so each is looked for at the same place
// first; an index of the names is made only on the first miss.
class ListLookup {
public:
    Manifest manifest;
    // The entry of the document fileName that has a file, or null; hint is the place it is
    // likely at.
    const DocumentStamp* find(const QString& fileName, qsizetype hint) {
        const QList<DocumentStamp>& docs = manifest.documents;
        qsizetype at = hint;
        if (at < 0 || at >= docs.size() || docs[at].fileName != fileName) {
            if (!indexed_) {
                indexed_ = true;
                index_.reserve(docs.size());
                for (qsizetype i = 0; i < docs.size(); ++i)
                    index_.insert(docs[i].fileName, i);
            }
            at = index_.value(fileName, -1);
        }
        return at < 0 || docs[at].missing() ? nullptr : &docs[at];
    }

private:
    QHash<QString, qsizetype> index_;
    bool indexed_ = false;
};

// What a new generation in working takes from without copying: the files already in working
// when it was taken from the spare, as the spare's list gives them, and those of the newest
// complete generation of the place, whose list is read only when first needed. A file a
// verification found damaged (BackupDamage.h) is taken from neither.
class EarlierCopies {
public:
    EarlierCopies(const Place& place, const QString& working) : place_(place) {
        recycled_ = readList(working, &spare_.manifest);
        if (recycled_) {
            const QStringList noted = notedDamage(working);
            spareDamaged_ = QSet<QString>(noted.begin(), noted.end());
            QFile::remove(damageNoteIn(working)); // the new generation's own note, if any, comes
                                                  // from its own verification
        }
    }
    // Whether working was the spare: its files are the older generation's.
    bool recycled() const { return recycled_; }
    const DocumentStamp* inSpare(const QString& fileName, qsizetype hint) {
        return recycled_ && !spareDamaged_.contains(fileName) ? spare_.find(fileName, hint)
                                                              : nullptr;
    }
    const DocumentStamp* inNewest(const QString& fileName, qsizetype hint) {
        readNewest();
        return newestThere_ && !newestDamaged_.contains(fileName) ? newest_.find(fileName, hint)
                                                                  : nullptr;
    }
    // Whether the spare's file of fileName was found damaged: it goes, whatever its list says.
    bool damagedInSpare(const QString& fileName) const { return spareDamaged_.contains(fileName); }
    // The newest generation's document folder (closed when there is none).
    const SnapshotFolder& newestFolder() {
        readNewest();
        return newestFolder_;
    }

private:
    void readNewest() {
        if (newestRead_)
            return;
        newestRead_ = true;
        Generation g;
        newestThere_ = newestGeneration(place_, &g);
        if (!newestThere_)
            return;
        newest_.manifest = std::move(g.manifest);
        newestFolder_.open(g.documentFolder);
        const QStringList noted = notedDamage(g.folder);
        newestDamaged_ = QSet<QString>(noted.begin(), noted.end());
    }

    const Place& place_;
    ListLookup spare_;
    ListLookup newest_;
    SnapshotFolder newestFolder_;
    QSet<QString> spareDamaged_;
    QSet<QString> newestDamaged_;
    bool recycled_ = false;
    bool newestRead_ = false;
    bool newestThere_ = false;
};

} // namespace

void setHardLinksForTesting(bool enabled) {
    g_hardLinks = enabled;
}

void setCopyHookForTesting(std::function<void()> hook) {
    g_copyHook = std::move(hook);
}

Snapshot takeSnapshot(const Place& place, const QString& working, const tcxlist& records,
                      const QDateTime& time, int keep, bool lookUpMissing) {
    const QString& library = place.library;
    Snapshot s;
    s.place = place;
    s.working = working;
    s.manifest.time = time;
    s.keep = keep;
    const SnapshotFolder docs(documentFolderIn(working, library));
    const SnapshotFolder live(place.documentFolder);

    // A working folder taken from the spare holds the documents of an older backup, each as
    // its list says: what still has that size and time in the library stays. Else the newest
    // complete backup shares what has the size and time its list gives.
    EarlierCopies earlier(place, working);

    bool links = g_hardLinks;
    QSet<SnapshotFolder::Name> seen;
    for (const DocKey& key : DocumentsOf(records)) {
        DocumentStamp d;
        d.fileName = DocumentFileName(key);
        const SnapshotFolder::Name name = SnapshotFolder::nameOf(d.fileName);
        if (seen.contains(name))
            continue; // two records of a damaged library naming one file
        seen.insert(name);
        const Stamp stamp = live.stamp(name);
        const int index = int(s.manifest.documents.size());
        if (stamp.file) {
            d.size = stamp.size;
            d.time = stamp.time;
        }
        s.manifest.documents.append(d);
        if (const DocumentStamp* there = earlier.inSpare(d.fileName, index)) {
            if (stamp.file && there->size == d.size && there->time == d.time) {
                const Stamp kept = docs.stamp(name);
                if (kept.file && kept.size == d.size) {
                    s.manifest.documents[index].hash = there->hash;
                    if (there->hash.isEmpty())
                        s.digests.append(index);
                    ++s.shared;
                    continue;
                }
            }
            docs.remove(name); // an older state of the document
        } else if (earlier.damagedInSpare(d.fileName)) {
            docs.remove(name);
        }
        if (!stamp.file) {
            if (lookUpMissing)
                s.copies.append({index, key, false, true});
            continue; // the library has no file for it: the list says so
        }
        if (links) {
            const DocumentStamp* old = earlier.inNewest(d.fileName, index);
            if (old && old->size == d.size && old->time == d.time &&
                !earlier.newestFolder().linkTo(name, docs)) {
                s.manifest.documents[index].hash = old->hash;
                if (old->hash.isEmpty())
                    s.digests.append(index);
                ++s.shared;
                continue;
            }
            const std::error_code e = live.linkTo(name, docs);
            if (!e) {
                s.copies.append({index, key, true});
                continue;
            }
            if (linksUnavailable(e))
                links = false;
        }
        s.copies.append({index, key, false});
    }
    // What else the spare held: documents these records no longer name, anything unlisted.
    if (earlier.recycled())
        for (const SnapshotFolder::Name& name : docs.names())
            if (!seen.contains(name))
                docs.removeAll(name);
    return s;
}

CopyResult finishSnapshot(const Snapshot& snapshot, const std::atomic<bool>* cancel) {
    CopyResult result;
    result.shared = snapshot.shared;
    Manifest manifest = snapshot.manifest;
    const QString& library = snapshot.place.library;
    const QString docs = documentFolderIn(snapshot.working, library);
    const DocFolder live(snapshot.place.documentFolder);
    for (const Snapshot::Copy& c : snapshot.copies) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        DocumentStamp& d = manifest.documents[c.document];
        const QString target = docs + d.fileName;
        QString source = target;
        if (!c.linked) {
            // Looked up now: renamed or deleted since the records were written, it is found
            // under its new name or in the holding folder.
            source = live.locate(c.key);
            const Stamp stamp = SnapshotFolder::stampOf(source);
            d.size = stamp.size;
            d.time = stamp.time;
            if (!stamp.file && c.orMissing) {
                d.size = -1; // nowhere: the list says so
                d.time = 0;
                continue;
            }
            if (!stamp.file)
                source.clear();
        }
        QString why;
        qint64 size = 0;
        if (!source.isEmpty() && CopyDocumentFile(source, target, CopyMode::Replace, &why) &&
            fileDigest(target, &d.hash, &size)) {
            ++result.copied;
        } else if (result.failed++ == 0) {
            result.firstError =
                QDir::toNativeSeparators(snapshot.place.documentFolder + d.fileName);
        }
        if (g_copyHook)
            g_copyHook();
    }
    for (const int index : snapshot.digests) {
        if (result.cancelled || result.failed > 0)
            break;
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        DocumentStamp& d = manifest.documents[index];
        qint64 size = 0;
        if (!fileDigest(docs + d.fileName, &d.hash, &size) && result.failed++ == 0)
            result.firstError = QDir::toNativeSeparators(docs + d.fileName);
    }
    result.missing = manifest.missing();
    if (!result.cancelled && result.failed == 0) {
        QString why;
        const QString records = recordFileIn(snapshot.working, library);
        if (!digestOf(records, &manifest.recordsHash, &manifest.recordsSize)) {
            result.problem = QCoreApplication::translate("LibraryBackup", "无法读取 %1")
                                 .arg(QDir::toNativeSeparators(records));
        } else if (!completeGeneration(snapshot.working, manifest, &why)) {
            result.problem = why;
        } else {
            result.complete = true;
            prune(snapshot.place, snapshot.keep, completedName(snapshot.working));
        }
    }
    if (!result.complete)
        DeleteFolderTree(QDir::cleanPath(snapshot.working));
    return result;
}

SecondCopy copyGeneration(const QString& generationFolder, const Place& second, int keep,
                          const std::atomic<bool>* cancel) {
    SecondCopy result;
    const QString& library = second.library;
    result.problem = secondFolderProblem(second.backupFolder);
    if (!result.problem.isEmpty())
        return result;
    if (!QFileInfo(second.backupFolder).isDir()) {
        result.state = SecondCopy::State::Waiting;
        return result;
    }
    Manifest manifest;
    if (!readManifest(generationFolder, library, &manifest)) {
        result.problem = QCoreApplication::translate("LibraryBackup", "无法读取 %1")
                             .arg(QDir::toNativeSeparators(generationFolder));
        return result;
    }
    removeUnfinished(second);
    const QString working = startGeneration(second, manifest.time);
    if (working.isEmpty() || !QDir().mkpath(documentFolderIn(working, library))) {
        result.problem = QCoreApplication::translate("LibraryBackup", "无法写入 %1")
                             .arg(QDir::toNativeSeparators(second.backupFolder));
        if (!working.isEmpty())
            DeleteFolderTree(QDir::cleanPath(working));
        return result;
    }
    const auto fail = [&](const QString& file) {
        result.problem = QCoreApplication::translate("LibraryBackup", "无法写入 %1")
                             .arg(QDir::toNativeSeparators(file));
        // A folder that went away takes this with it; else the next backup removes it.
        DeleteFolderTree(QDir::cleanPath(working));
        return result;
    };
    // The records, read back and matched against the source's list.
    const QString records = recordFileIn(working, library);
    QByteArray hash;
    qint64 size = 0;
    if (!CopyDocumentFile(recordFileIn(generationFolder, library), records, CopyMode::Replace) ||
        !digestOf(records, &hash, &size) || hash != manifest.recordsHash ||
        size != manifest.recordsSize)
        return fail(records);

    // What a working folder taken from the spare holds, and the newest generation there: a
    // file is reused when its name, size and digest are the same.
    EarlierCopies earlier(second, working);
    const QString docsPath = documentFolderIn(working, library);
    const SnapshotFolder docs(docsPath);
    const QString from = documentFolderIn(generationFolder, library);
    bool links = g_hardLinks;
    int placed = 0; // files put in working, one for each document of the list with a file
    for (qsizetype index = 0; index < manifest.documents.size(); ++index) {
        DocumentStamp& d = manifest.documents[index];
        if (d.missing())
            continue;
        if (cancel && cancel->load()) {
            DeleteFolderTree(QDir::cleanPath(working));
            result.problem = QCoreApplication::translate("BackupRun", "已取消");
            return result;
        }
        const SnapshotFolder::Name name = SnapshotFolder::nameOf(d.fileName);
        ++placed;
        const auto same = [&d](const DocumentStamp* there) {
            return there && !d.hash.isEmpty() && there->size == d.size && there->hash == d.hash;
        };
        if (same(earlier.inSpare(d.fileName, index))) {
            if (const Stamp kept = docs.stamp(name); kept.file && kept.size == d.size) {
                ++result.shared;
                continue;
            }
        }
        if (earlier.recycled())
            docs.remove(name);
        if (same(earlier.inNewest(d.fileName, index))) {
            if (links) {
                const std::error_code e = earlier.newestFolder().linkTo(name, docs);
                if (!e) {
                    ++result.shared;
                    continue;
                }
                if (linksUnavailable(e))
                    links = false;
            }
            result.withoutLinks = result.withoutLinks || !links;
        }
        const QString target = docsPath + d.fileName;
        if (!CopyDocumentFile(from + d.fileName, target, CopyMode::Replace) ||
            !fileDigest(target, &hash, &size) || size != d.size ||
            (!d.hash.isEmpty() && hash != d.hash))
            return fail(target);
        d.hash = hash;
        ++result.copied;
        if (g_copyHook)
            g_copyHook();
    }
    // What else the spare held: documents the list no longer names, anything unlisted. Every
    // file the list names is there now, so the folder holds nothing else when it holds as
    // many entries as were placed; the entries are looked up among the list's names only
    // when it holds more.
    if (earlier.recycled()) {
        const QList<SnapshotFolder::Name> there = docs.names();
        if (there.size() != placed) {
            QSet<SnapshotFolder::Name> named;
            named.reserve(placed);
            for (const DocumentStamp& d : manifest.documents)
                if (!d.missing())
                    named.insert(SnapshotFolder::nameOf(d.fileName));
            for (const SnapshotFolder::Name& name : there)
                if (!named.contains(name))
                    docs.removeAll(name);
        }
    }
    QString why;
    if (!completeGeneration(working, manifest, &why)) {
        DeleteFolderTree(QDir::cleanPath(working));
        result.problem = why;
        return result;
    }
    result.state = SecondCopy::State::Made;
    result.folder = second.backupFolder + completedName(working) + QLatin1Char('/');
    prune(second, keep, completedName(working));
    return result;
}

} // namespace backup
