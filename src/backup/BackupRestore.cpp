#include "BackupRestore.h"

#include "DocFiles.h"
#include "FileDigest.h"
#include "FileReplace.h"
#include "FileUtils.h"
#include "LibraryName.h"
#include "LockFiles.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

namespace {

const QString kWorkingPrefix = QStringLiteral(".juanxia-restore-");
const QString kNoteName = QStringLiteral("恢复.txt");
const QString kDocuments = QStringLiteral("documents");
const QString kRecords = QStringLiteral("records.xxk");
const QByteArray kNoteHead = "juanxia restore 1";

std::function<bool(RestoreStep)>& stopHook() {
    static std::function<bool(RestoreStep)> hook;
    return hook;
}

bool stopAfter(RestoreStep step) {
    return stopHook() && stopHook()(step);
}

// What a restore is making: the new library's name and the date its ledger entry carries.
struct Note {
    QString name;
    double creDate = 0;
};

bool writeNote(const QString& working, const Note& note) {
    const QByteArray text = kNoteHead + "\nname " + note.name.toUtf8().toPercentEncoding() +
                            "\ndate " + QByteArray::number(note.creDate, 'g', 17) + "\nend\n";
    return WriteFileAtomically(QDir(working).filePath(kNoteName), text);
}

bool readNote(const QString& working, Note* note) {
    QFile f(QDir(working).filePath(kNoteName));
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024)
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.size() != 5 || lines[0] != kNoteHead || !lines[1].startsWith("name ") ||
        !lines[2].startsWith("date ") || lines[3] != "end" || !lines[4].isEmpty())
        return false;
    bool ok = false;
    note->name = QString::fromUtf8(QByteArray::fromPercentEncoding(lines[1].mid(5)));
    note->creDate = lines[2].mid(5).toDouble(&ok);
    return ok && std::isfinite(note->creDate) && IsLegalLibraryName(note->name);
}

QString documentsIn(const QString& working) {
    return QDir(working).filePath(kDocuments);
}

QString recordsIn(const QString& working) {
    return QDir(working).filePath(kRecords);
}

// A new working folder of a restore, empty; an empty string when none can be made.
QString newWorkingFolder(const backup::RestorePlace& place) {
    for (int n = 1; n < 10000; ++n) {
        const QString path = place.dataFolder + kWorkingPrefix + QString::number(n);
        if (FileOrLinkExists(path))
            continue;
        if (QDir().mkdir(path))
            return path;
        if (!FileOrLinkExists(path))
            return QString();
    }
    return QString();
}

QString action() {
    return QCoreApplication::translate("LibraryRestore", "恢复", "what a library in use cannot be");
}

} // namespace

void SetRestoreStopForTesting(std::function<bool(RestoreStep)> stop) {
    stopHook() = std::move(stop);
}

namespace backup {

QString RestorePlace::libraryFile(const QString& name) const {
    return libraryFolder + name + QStringLiteral(".xxk");
}

QString RestorePlace::documentFolder(const QString& name) const {
    return QDir::cleanPath(libraryFolder + name);
}

RestorePlan planRestore(const QList<Generation>& all, qsizetype chosen,
                        const std::function<void(int, int)>& progress,
                        const std::atomic<bool>* cancel) {
    RestorePlan plan;
    plan.generation = all.at(chosen);
    const Generation& g = plan.generation;
    plan.verification = verifyGeneration(g, progress, cancel);
    if (plan.verification.cancelled) {
        plan.cancelled = true;
        return plan;
    }
    QHash<QString, Damage> damaged;
    for (const Damage& d : plan.verification.damaged)
        if (d.why != Damage::Why::Extra)
            damaged.insert(d.fileName, d);
    // The older generations' documents by file name, made when first needed.
    QList<QHash<QString, qsizetype>> indexes(all.size());
    // An older generation's copy of d, read and matched against d's digest; empty when none.
    const auto olderCopy = [&](const DocumentStamp& d, const Generation** from) {
        if (d.hash.isEmpty())
            return QString(); // a list of an earlier version: nothing to match against
        for (qsizetype i = chosen + 1; i < all.size(); ++i) {
            const QList<DocumentStamp>& docs = all[i].manifest.documents;
            if (indexes[i].isEmpty())
                for (qsizetype k = 0; k < docs.size(); ++k)
                    indexes[i].insert(docs[k].fileName, k);
            const qsizetype at = indexes[i].value(d.fileName, -1);
            if (at < 0)
                continue;
            const DocumentStamp& o = docs[at];
            if (o.missing() || o.size != d.size || (!o.hash.isEmpty() && o.hash != d.hash))
                continue;
            QByteArray digest;
            qint64 size = 0;
            if (fileDigest(all[i].documentFile(o), &digest, &size) && size == d.size &&
                digest == d.hash) {
                *from = &all[i];
                return all[i].documentFile(o);
            }
        }
        return QString();
    };
    for (const DocumentStamp& d : g.manifest.documents) {
        if (d.missing()) {
            plan.noFile << d.fileName;
            continue;
        }
        const auto bad = damaged.constFind(d.fileName);
        if (bad == damaged.constEnd()) {
            plan.sources.append({d.fileName, g.documentFile(d)});
            continue;
        }
        const Generation* from = nullptr;
        const QString file = olderCopy(d, &from);
        if (file.isEmpty()) {
            plan.lost.append(*bad);
            continue;
        }
        plan.sources.append({d.fileName, file});
        plan.replaced.append({*bad, from->time(), from->folder});
    }
    return plan;
}

QStringList damagedDocuments(const Generation& g) {
    const RestorePlan plan = planRestore({g}, 0);
    QStringList names = plan.noFile;
    for (const Damage& d : plan.lost)
        names << d.fileName;
    return names;
}

bool wholeRecords(const Generation& g) {
    QFile f(g.recordFile);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxStreamSize)
        return false;
    QByteArray stream;
    return inflateContainer(f.readAll(), stream);
}

RestoreOutcome restoreGeneration(const RestorePlace& place, const Generation& g,
                                 const QString& name, double creDate, QString* why) {
    return restoreGeneration(place, planRestore({g}, 0), name, creDate, why);
}

RestoreOutcome restoreGeneration(const RestorePlace& place, const RestorePlan& plan,
                                 const QString& name, double creDate, QString* why) {
    const Generation& g = plan.generation;
    const auto libraryFile = [&place](const QString& n) { return place.libraryFile(n); };
    const auto folderOf = [&place](const QString& n) { return place.documentFolder(n); };
    // Another copy of the program may be restoring under the same name.
    const LibraryLockAttempt lock = TryLockLibrary(libraryFile(name), name, action());
    if (!lock.usable()) {
        *why = lock.message;
        return RestoreOutcome::Failed;
    }
    // The documents' folder is there before the note: as long as it is, nothing was placed.
    const QString working = newWorkingFolder(place);
    const Note note{name, creDate};
    if (working.isEmpty() || !QDir().mkdir(documentsIn(working)) || !writeNote(working, note)) {
        if (!working.isEmpty())
            DeleteFolderTree(working);
        *why = QDir::toNativeSeparators(working.isEmpty() ? place.dataFolder + kWorkingPrefix
                                                          : working);
        return RestoreOutcome::Failed;
    }
    if (stopAfter(RestoreStep::Noted))
        return RestoreOutcome::Stopped;

    const QString docs = documentsIn(working) + QLatin1Char('/');
    int failed = 0;
    QString first;
    for (const RestorePlan::Source& source : plan.sources) {
        QString reason;
        if (!CopyDocumentFile(source.file, docs + source.fileName, CopyMode::NewFile, &reason) &&
            failed++ == 0)
            first = source.fileName + QStringLiteral(": ") + reason;
    }
    // The record file last: a library appears only with all its documents.
    QString reason;
    if (failed == 0 &&
        !CopyDocumentFile(g.recordFile, recordsIn(working), CopyMode::NewFile, &reason)) {
        failed = 1;
        first = QDir::toNativeSeparators(libraryFile(name)) + QStringLiteral(": ") + reason;
    }
    if (failed > 0) {
        DeleteFolderTree(working);
        // A backup that went while it was read is no fault of the target.
        if (!QFileInfo::exists(g.recordFile))
            return RestoreOutcome::Vanished;
        *why = QCoreApplication::translate("TGcTzFrm", "%1 个文件无法复制，如 %2")
                   .arg(failed)
                   .arg(first);
        return RestoreOutcome::Failed;
    }
    if (stopAfter(RestoreStep::Copied))
        return RestoreOutcome::Stopped;

    // The documents take their place first: from here on the restore is finished, also by
    // the next start should this one end.
    QDir().mkpath(place.libraryFolder);
    if (FileOrLinkExists(folderOf(name)) || FileOrLinkExists(libraryFile(name)) ||
        !QDir().rename(documentsIn(working), folderOf(name))) {
        DeleteFolderTree(working);
        *why = QDir::toNativeSeparators(folderOf(name));
        return RestoreOutcome::Failed;
    }
    if (stopAfter(RestoreStep::FolderPlaced))
        return RestoreOutcome::Stopped;
    if (!QFile::rename(recordsIn(working), libraryFile(name))) {
        QDir().rename(folderOf(name), documentsIn(working));
        DeleteFolderTree(working);
        *why = QDir::toNativeSeparators(libraryFile(name));
        return RestoreOutcome::Failed;
    }
    SyncFolderOf(libraryFile(name));
    if (stopAfter(RestoreStep::FilePlaced))
        return RestoreOutcome::Stopped;
    // A ledger that cannot be written now (it has said so) is written at the end of the run;
    // the working folder stays so that a run that ends before lists the library at its start.
    const bool saved = place.list(note.name, note.creDate);
    if (stopAfter(RestoreStep::Listed))
        return RestoreOutcome::Stopped;
    if (saved)
        DeleteFolderTree(working);
    return RestoreOutcome::Restored;
}

namespace {

// A restore ended before its note was written, or after its working folder went, leaves the
// lock of the name it was restoring to and nothing that names it. Every library lock in the
// folder goes by the rule of a library's lock: taken over when its holder is gone (and let go at
// once), left while one runs.
void takeAwayLeftLocks(const RestorePlace& place) {
    const QString suffix = QFileInfo(LockFileOf(place.libraryFile(QString()))).fileName();
    const QStringList locks = QDir(place.libraryFolder)
                                  .entryList({u'*' + suffix}, QDir::Files | QDir::Hidden |
                                                                  QDir::System | QDir::NoSymLinks);
    for (const QString& lockName : locks) {
        const QString name = lockName.chopped(suffix.size());
        TryLockLibrary(place.libraryFile(name), name, action());
    }
}

} // namespace

void finishInterruptedRestores(const RestorePlace& place) {
    const auto libraryFile = [&place](const QString& n) { return place.libraryFile(n); };
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(kWorkingPrefix) +
                                     QStringLiteral("\\d+$"));
    const QFileInfoList found =
        QDir(place.dataFolder).entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : found) {
        if (entry.isSymLink() || !pattern.match(entry.fileName()).hasMatch())
            continue;
        const QString working = entry.filePath();
        Note note;
        if (!readNote(working, &note)) {
            // Made, and ended before its note was written: nothing was placed.
            DeleteFolderTree(working);
            continue;
        }
        const LibraryLockAttempt lock = TryLockLibrary(libraryFile(note.name), note.name, action());
        if (!lock.usable())
            continue; // another copy is restoring it now
        if (QFileInfo(documentsIn(working)).isDir()) {
            // Ended before the documents took their place: nothing of the library is there.
            DeleteFolderTree(working);
            continue;
        }
        if (QFileInfo(recordsIn(working)).isFile() && !FileOrLinkExists(libraryFile(note.name)) &&
            !QFile::rename(recordsIn(working), libraryFile(note.name)))
            continue; // tried again at the next start
        if (QFileInfo(libraryFile(note.name)).isFile() && !place.list(note.name, note.creDate))
            continue;
        DeleteFolderTree(working);
    }
    takeAwayLeftLocks(place);
}

} // namespace backup
