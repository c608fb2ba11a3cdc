/*
 * Builds one backup generation in two steps. takeSnapshot, on the window's thread, records each
 * document file's size and time into a manifest and hard-links the file from the newest generation
 * when its stamp there is unchanged, or else from the live document folder, queuing the rest as
 * copies. finishSnapshot then works through that queue and can be cancelled between files. Only
 * when no copy failed does it hash the record file, complete the generation and prune old ones;
 * otherwise it deletes the working folder. Two test setters turn links off and observe each copy.
 */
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

#include <cerrno>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace backup {

namespace {

// takeSnapshot reads this once into a local, which a file system that refuses links can then
// switch off for the rest of that run.
std::atomic<bool> g_hardLinks{true};
// Called after each queued copy in finishSnapshot, whether that copy succeeded or failed.
std::function<void()> g_copyHook;

// Paths as the system takes them, made once per folder and per name: a snapshot looks at
// and links many thousands of files on the window's thread.
#ifdef Q_OS_UNIX
using NativePath = QByteArray;
NativePath native(const QString& path) {
    return QFile::encodeName(path);
}
#else
using NativePath = std::filesystem::path;
NativePath native(const QString& path) {
    return std::filesystem::path(path.toStdWString());
}
#endif

NativePath join(const NativePath& folder, const NativePath& name) {
#ifdef Q_OS_UNIX
    // Plain concatenation, so folder must already end in a separator.
    return folder + name;
#else
    return folder / name;
#endif
}

// A plain file's size and modification time, in one look, as the file system keeps them.
struct Stamp {
    bool file = false;
    qint64 size = 0;
    qint64 time = 0;
};

Stamp stampOf(const NativePath& path) {
    Stamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.file = true;
        s.size = qint64(st.st_size);
        // Nanoseconds since the epoch: e.g. 1700000000 s and 5 ns give 1700000000000000005.
        s.time = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
#else
    std::error_code e;
    // An error from the size or the time leaves file false, so the document is treated as having
    // no file.
    if (std::filesystem::is_regular_file(path, e)) {
        s.size = qint64(std::filesystem::file_size(path, e));
        if (!e)
            s.time = qint64(std::filesystem::last_write_time(path, e).time_since_epoch().count());
        s.file = !e;
    }
#endif
    return s;
}

// Links target to source; the error, if any.
std::error_code link(const NativePath& source, const NativePath& target) {
#ifdef Q_OS_UNIX
    if (::link(source.constData(), target.constData()) == 0)
        return {};
    // errno is read straight after the failed call, before anything else can overwrite it.
    return std::error_code(errno, std::generic_category());
#else
    std::error_code e;
    std::filesystem::create_hard_link(source, target, e);
    return e;
#endif
}

// Errors that say this file system, or this pair of folders, takes no hard links at all.
bool linksUnavailable(const std::error_code& e) {
    // Only these errors stop linking for the rest of the snapshot; any other error sends just this
    // one file to the copy queue.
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
    const NativePath docs = native(documentFolderIn(working, library));
    const NativePath live = native(s.liveFolder);

    Generation previous;
    QHash<QString, DocumentStamp> before;
    // Only documents that the newest generation actually held can be shared; with no earlier
    // generation, before stays empty and nothing is shared.
    if (newestGeneration(library, &previous))
        for (const DocumentStamp& d : previous.manifest.documents)
            if (!d.missing())
                before.insert(d.fileName, d);
    const NativePath earlier = native(previous.documentFolder);

    bool links = g_hardLinks;
    QSet<QString> seen;
    for (const DocKey& key : DocumentsOf(records)) {
        DocumentStamp d;
        d.fileName = DocumentFileName(key);
        if (seen.contains(d.fileName))
            continue; // two records of a damaged library naming one file
        seen.insert(d.fileName);
        const NativePath name = native(d.fileName);
        const NativePath entry = join(docs, name);
        const Stamp stamp = stampOf(join(live, name));
        // Taken before the append, so a queued copy can later find this entry and update its
        // stamp.
        const int index = int(s.manifest.documents.size());
        // A document without a live file still gets an entry, with size and time left at zero.
        if (stamp.file) {
            d.size = stamp.size;
            d.time = stamp.time;
        }
        s.manifest.documents.append(d);
        if (!stamp.file)
            continue; // the library has no file for it: the list says so
        if (links) {
            const auto old = before.constFind(d.fileName);
            // Shared only when size and time both match exactly and the link from the earlier
            // generation succeeds; e.g. the same size with a newer time falls through to linking
            // from the live file.
            if (old != before.cend() && old->size == d.size && old->time == d.time &&
                !link(join(earlier, name), entry)) {
                ++s.shared;
                continue;
            }
            // The entry is marked linked, so finishSnapshot neither looks it up nor stamps it
            // again.
            const std::error_code e = link(join(live, name), entry);
            if (!e) {
                s.copies.append({index, key, true});
                continue;
            }
            // From here on every remaining document, this one included, is queued as a plain copy.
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
        // Checked before each copy, so a cancel skips the remaining entries, and the generation is
        // then discarded below.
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
            const Stamp stamp = stampOf(native(source));
            d.size = stamp.size;
            d.time = stamp.time;
            // A file gone since the snapshot leaves source empty, and the entry counts as a failed
            // copy.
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
    // The record file is hashed and the generation completed only when nothing was cancelled and
    // no copy failed.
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
            // Old generations are pruned only after this one is complete.
            prune(snapshot.library, snapshot.keep);
        }
    }
    // A cancel, a failed copy, an unreadable record file or a failed completion throws away the
    // working folder, along with the links already made in it.
    if (!result.complete)
        DeleteFolderTree(QDir::cleanPath(snapshot.working));
    return result;
}

} // namespace backup
