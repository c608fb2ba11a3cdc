#include "BackupSnapshot.h"

#include "AppState.h"
#include "DocFiles.h"
#include "FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace backup {

namespace {

std::atomic<bool> g_hardLinks{true};
std::function<void()> g_copyHook;

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// A plain file's size and modification time, in one look, as the file system keeps them.
struct Stamp {
    bool file = false;
    qint64 size = 0;
    qint64 time = 0;
};

Stamp stampOf(const QString& path) {
    Stamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.file = true;
        s.size = qint64(st.st_size);
        s.time = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
#else
    std::error_code e;
    const std::filesystem::path p = fsPath(path);
    if (std::filesystem::is_regular_file(p, e)) {
        s.size = qint64(std::filesystem::file_size(p, e));
        if (!e)
            s.time = qint64(std::filesystem::last_write_time(p, e).time_since_epoch().count());
        s.file = !e;
    }
#endif
    return s;
}

// Links target to source; the error, if any.
std::error_code link(const QString& source, const QString& target) {
    std::error_code e;
    std::filesystem::create_hard_link(fsPath(source), fsPath(target), e);
    return e;
}

// Errors that say this file system, or this pair of folders, takes no hard links at all.
bool linksUnavailable(const std::error_code& e) {
    return e == std::errc::cross_device_link || e == std::errc::operation_not_permitted ||
           e == std::errc::operation_not_supported || e == std::errc::function_not_supported ||
           e == std::errc::permission_denied;
}

} // namespace

void setHardLinksForTesting(bool enabled) {
    g_hardLinks = enabled;
}

void setCopyHookForTesting(std::function<void()> hook) {
    g_copyHook = std::move(hook);
}

Snapshot takeSnapshot(const QString& library, const QString& working, const tcxlist& records,
                      const QDateTime& time, int keep) {
    Snapshot s;
    s.library = library;
    s.working = working;
    s.liveFolder = libraryDocFolder(library);
    s.manifest.time = time;
    s.keep = keep;
    const QString docs = documentFolderIn(working, library);

    Generation previous;
    QHash<QString, DocumentStamp> before;
    if (newestGeneration(library, &previous))
        for (const DocumentStamp& d : previous.manifest.documents)
            if (!d.missing())
                before.insert(d.fileName, d);

    bool links = g_hardLinks;
    QSet<QString> seen;
    for (const DocKey& key : DocumentsOf(records)) {
        DocumentStamp d;
        d.fileName = DocumentFileName(key);
        if (seen.contains(d.fileName))
            continue; // two records of a damaged library naming one file
        seen.insert(d.fileName);
        const QString live = s.liveFolder + d.fileName;
        const Stamp stamp = stampOf(live);
        const int index = int(s.manifest.documents.size());
        if (stamp.file) {
            d.size = stamp.size;
            d.time = stamp.time;
        }
        s.manifest.documents.append(d);
        if (!stamp.file)
            continue; // the library has no file for it: the list says so
        if (links) {
            const auto old = before.constFind(d.fileName);
            if (old != before.cend() && old->size == d.size && old->time == d.time &&
                !link(previous.documentFolder + d.fileName, docs + d.fileName)) {
                ++s.shared;
                continue;
            }
            const std::error_code e = link(live, docs + d.fileName);
            if (!e) {
                s.copies.append({index, key, true});
                continue;
            }
            if (linksUnavailable(e))
                links = false;
        }
        s.copies.append({index, key, false});
    }
    return s;
}

CopyResult finishSnapshot(const Snapshot& snapshot, const std::atomic<bool>* cancel) {
    CopyResult result;
    result.shared = snapshot.shared;
    Manifest manifest = snapshot.manifest;
    const QString docs = documentFolderIn(snapshot.working, snapshot.library);
    const DocFolder live(snapshot.liveFolder);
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
            const Stamp stamp = stampOf(source);
            d.size = stamp.size;
            d.time = stamp.time;
            if (!stamp.file)
                source.clear();
        }
        QString why;
        if (!source.isEmpty() && CopyDocumentFile(source, target, CopyMode::Replace, &why)) {
            ++result.copied;
        } else if (result.failed++ == 0) {
            result.firstError = QDir::toNativeSeparators(snapshot.liveFolder + d.fileName);
        }
        if (g_copyHook)
            g_copyHook();
    }
    if (!result.cancelled && result.failed == 0) {
        QString why;
        const QString records = recordFileIn(snapshot.working, snapshot.library);
        if (!digestOf(records, &manifest.recordsHash, &manifest.recordsSize)) {
            result.problem = QCoreApplication::translate("LibraryBackup", "无法读取 %1")
                                 .arg(QDir::toNativeSeparators(records));
        } else if (!completeGeneration(snapshot.working, manifest, &why)) {
            result.problem = why;
        } else {
            result.complete = true;
            prune(snapshot.library, snapshot.keep);
        }
    }
    if (!result.complete)
        DeleteFolderTree(QDir::cleanPath(snapshot.working));
    return result;
}

} // namespace backup
