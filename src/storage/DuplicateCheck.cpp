/*
 * Finds which documents of a library already hold the content of a file about to be imported.
 * SameContent lists the document folder once, groups the files by size, and hashes only those of
 * the source's size, through a process-wide SHA-256 cache. Named maps matching file names back to
 * records by the identifier in each name, using a record tree walked once. Both indexes are filled
 * on first use, so one check serves many sources.
 */
#include "DuplicateCheck.h"

#include "DocFiles.h"
#include "Gbk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <mutex>

namespace {

// A digest holds only while the file's size and modification time match those stored with it; a
// change to either makes DocumentContentHash read the file again.
struct CachedHash {
    qint64 size;
    QDateTime modified;
    QByteArray hash;
};

// Filled by a worker that hashes while the user waits, read by later checks.
QHash<QString, CachedHash>& hashCache() {
    static QHash<QString, CachedHash> cache;
    return cache;
}
std::mutex& hashCacheMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

// Empty for anything but a regular file, or when the file cannot be opened or read; a failure is
// not cached, so the next call tries again. The lock is dropped while reading, so two threads may
// hash one file at once, and the later insert replaces the earlier.
QByteArray DocumentContentHash(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = info.absoluteFilePath();
    const QDateTime modified = info.lastModified();
    {
        const std::lock_guard lock(hashCacheMutex());
        auto it = hashCache().constFind(key);
        if (it != hashCache().constEnd() && it->size == info.size() && it->modified == modified)
            return it->hash;
    }
    QFile file(key);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    const QByteArray result = hash.result();
    const std::lock_guard lock(hashCacheMutex());
    hashCache().insert(key, CachedHash{info.size(), modified, result});
    return result;
}

TDuplicateCheck::TDuplicateCheck(const tcxlist* records, QString folder, QString libraryName)
    : records_(records), libraryName_(std::move(libraryName)), folder_(std::move(folder)) {}

// Only the folder's top level, hidden and system files included; indexed_ is set first, so an
// empty folder is not listed again.
void TDuplicateCheck::indexFolder() {
    indexed_ = true;
    // Only the files that are there: a library whose documents mostly have no file costs
    // nothing, and the holding folder of deleted documents is not looked into.
    QDirIterator it(folder_, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        bySize_[info.size()].files << info.fileName();
    }
}

// Runs once, even with no records. order numbers documents as a top-down walk meets them. places_
// holds the library's name at 0 and one path per folder, such as "Lib / Contracts / Old", which
// records point to by index. byId_ may hold several records under one identifier.
void TDuplicateCheck::nameDocuments() {
    named_ = true;
    if (!records_)
        return;
    int order = 0;
    // Top down, with the folder names above each list.
    const auto walk = [&](const auto& self, const tcxlist& list, int place) -> void {
        for (int i = 0; i < list.Count(); ++i) {
            const auto* ob = dynamic_cast<const TCodeOb*>(list.at(i));
            if (!ob)
                continue;
            if (ob->NodeStyle != TDocType::DtFolder) {
                if (ob->ID > 0)
                    byId_.emplace(ob->ID, Record{ob, place, order++});
            } else if (ob->ChildList) {
                places_ << places_.at(place) + QStringLiteral(" / ") + fromGbk(ob->Mc);
                self(self, *ob->ChildList, int(places_.size()) - 1);
            }
        }
    };
    places_ << libraryName_;
    walk(walk, *records_, 0);
}

namespace {

// The identifier in a document file's name "<name>_<id>.<ext>"; 0 when it has none.
qint32 fileId(const QString& file) {
    // "报告_42.docx" gives 42; "a_b.docx" and "a.docx" give 0.
    const qsizetype dot = file.lastIndexOf(u'.');
    const qsizetype bar = file.lastIndexOf(u'_', dot - 1);
    if (dot < 0 || bar < 0)
        return 0;
    bool ok = false;
    const qint32 id = QStringView(file).mid(bar + 1, dot - bar - 1).toInt(&ok);
    return ok ? id : 0;
}

} // namespace

// Each size group is hashed at most once per check; the answer is folder file names, not paths.
QStringList TDuplicateCheck::SameContent(const QString& source) {
    if (!indexed_)
        indexFolder();
    QStringList files;
    if (bySize_.empty()) // a library with no files yet holds no copy of anything
        return files;
    const QFileInfo info(source);
    if (!info.isFile())
        return files;
    const auto same = bySize_.find(info.size());
    if (same == bySize_.end())
        return files;
    const QByteArray wanted = DocumentContentHash(source);
    if (wanted.isEmpty())
        return files;
    if (!same->hashed) {
        same->hashed = true;
        for (const QString& file : std::as_const(same->files)) {
            const QByteArray hash = DocumentContentHash(folder_ + file);
            if (!hash.isEmpty())
                same->byHash.insert(hash, file);
        }
    }
    const auto [first, last] = std::as_const(same->byHash).equal_range(wanted);
    for (auto it = first; it != last; ++it)
        files << *it;
    return files;
}

// A file goes to the first record in tree order that carries its identifier, has a plain name and
// builds exactly that file name; a file none fits is dropped. Hits come back in tree order.
std::vector<TDuplicateCheck::Match> TDuplicateCheck::Named(const QStringList& files) {
    std::vector<const Record*> hits;
    for (const QString& file : files) {
        if (!named_)
            nameDocuments();
        // The first document in the library whose file it is; a file no record names is no
        // document.
        const Record* owner = nullptr;
        // Identifier 0 finds no record, since only identifiers above 0 were indexed.
        const auto [from, to] = byId_.equal_range(fileId(file));
        for (auto doc = from; doc != to; ++doc) {
            const TCodeOb* ob = doc->second.record;
            const QString name = fromGbk(ob->Mc);
            if ((!owner || doc->second.order < owner->order) && IsPlainFileName(name) &&
                DocumentFileName(name, ob->ID, ob->NodeStyle) == file)
                owner = &doc->second;
        }
        if (owner)
            hits.push_back(owner);
    }
    std::sort(hits.begin(), hits.end(),
              [](const Record* a, const Record* b) { return a->order < b->order; });
    std::vector<Match> found;
    for (const Record* hit : hits) {
        const QString name = fromGbk(hit->record->Mc);
        found.push_back(
            {name, places_.at(hit->place),
             folder_ + DocumentFileName(name, hit->record->ID, hit->record->NodeStyle)});
    }
    return found;
}

std::vector<TDuplicateCheck::Match> TDuplicateCheck::Find(const QString& source) {
    return Named(SameContent(source));
}
