#include "DocFolder.h"

#include "DocKinds.h"
#include "FileUtils.h"
#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

void collect(const tcxlist& list, QList<StoredDocKey>& out) {
    for (int i = 0; i < list.Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list.at(i));
        if (!ob)
            continue;
        if (ob->NodeStyle != TDocType::DtFolder)
            out.append({ob->Mc, ob->ID, ob->NodeStyle});
        if (ob->ChildList)
            collect(*ob->ChildList, out);
    }
}

// The identifier and extension a document file's name carries, "<anything>_<digits><ext>",
// as one key ("27.docx"); the same key as keyOf gives the document that file belongs to.
std::optional<QString> carriedBy(const QString& fileName) {
    static const QRegularExpression pattern(
        QStringLiteral("^.*_([0-9]{1,10})(\\.[A-Za-z0-9]{1,12})$"));
    const QRegularExpressionMatch m = pattern.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint32 id = m.captured(1).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return QString::number(id) + m.captured(2);
}

// Where a document file's name "<stem>_<digits><ext>" splits, read without making a string:
// the stem's length, the identifier, and the extension (1 to 12 letters or digits after
// the dot). nullopt for a name of another shape.
struct FileNameParts {
    qsizetype stem = 0;
    qint32 id = 0;
    QStringView extension;
};
std::optional<FileNameParts> partsOf(QStringView fileName) {
    const auto ascii = [](QChar c, bool letters) {
        return (c >= u'0' && c <= u'9') ||
               (letters && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')));
    };
    qsizetype dot = fileName.size();
    while (dot > 0 && ascii(fileName[dot - 1], true))
        --dot;
    const qsizetype extLength = fileName.size() - dot;
    if (dot == 0 || fileName[dot - 1] != u'.' || extLength < 1 || extLength > 12)
        return std::nullopt;
    const qsizetype end = dot - 1;
    qsizetype begin = end;
    while (begin > 0 && ascii(fileName[begin - 1], false))
        --begin;
    const qsizetype digits = end - begin;
    if (digits < 1 || digits > 10 || begin == 0 || fileName[begin - 1] != u'_')
        return std::nullopt;
    bool ok = false;
    const qint32 id = fileName.mid(begin, digits).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return FileNameParts{begin - 1, id, fileName.mid(end)};
}

// The identifier and extension as one number, for sorting and finding; names that give the
// same number are told apart by their extension.
quint64 partsKey(qint32 id, QStringView extension) {
    return (quint64(quint32(id)) << 32) | quint64(quint32(qHash(extension)));
}

QStringList plainFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The names in folder that are neither folders nor links (files, and whatever else),
// unsorted: one pass over the folder, with no look at any entry the listing itself tells the
// kind of. A link is no document's file: it is never renamed into a document's place nor
// offered as a file to adopt (the check lists it).
QStringList listedFiles(const QString& folder) {
#ifdef Q_OS_UNIX
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool skipped = entry->d_type == DT_DIR || entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            skipped = ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode));
        }
        if (!skipped)
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
#else
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                  QDir::NoSort);
#endif
}

QString keyOf(const DocKey& doc) {
    return QString::number(doc.id) + DocumentExtension(doc.kind);
}

} // namespace

QString DocumentFileName(const DocKey& doc) {
    return DocumentFileName(doc.name, doc.id, doc.kind);
}

DocKey StoredDocKey::decoded() const {
    return {fromGbk(mc), id, kind};
}

QList<StoredDocKey> StoredDocumentsOf(const tcxlist& records) {
    QList<StoredDocKey> out;
    collect(records, out);
    return out;
}

QList<DocKey> Decoded(const QList<StoredDocKey>& documents) {
    QList<DocKey> out;
    out.reserve(documents.size());
    for (const StoredDocKey& d : documents)
        out.append(d.decoded());
    return out;
}

QList<DocKey> DocumentsOf(const tcxlist& records) {
    return Decoded(StoredDocumentsOf(records));
}

DocFolder::DocFolder(const QString& folder) : folder_(QDir::fromNativeSeparators(folder)) {
    if (!folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
}

QString DocFolder::holdingName() {
    return QStringLiteral(".待删除");
}

QString DocFolder::holdingFolder() const {
    return folder_ + holdingName() + QLatin1Char('/');
}

QStringList DocFolder::held() const {
    return plainFiles(holdingFolder());
}

bool DocFolder::hold(const QString& fileName) const {
    return holdAs(fileName).has_value();
}

namespace {
bool plainName(const QString& fileName) {
    return !fileName.isEmpty() && !fileName.contains(QLatin1Char('/')) &&
           !fileName.contains(QLatin1Char('\\')) && fileName != QLatin1String(".") &&
           fileName != QLatin1String("..");
}
} // namespace

std::optional<QString> DocFolder::holdAs(const QString& fileName) const {
    if (!plainName(fileName))
        return std::nullopt;
    const QString source = folder_ + fileName;
    const QFileInfo info(source);
    if (!info.exists() && !info.isSymLink())
        return QString();
    if (info.isDir() && !info.isSymLink())
        return std::nullopt; // no document's file
    if (!QDir().mkpath(holdingFolder()))
        return std::nullopt;
    // A file of the same name held earlier in this run keeps its place; this one is
    // numbered after it.
    QString held = fileName;
    for (int n = 2; FileOrLinkExists(holdingFolder() + held); ++n)
        held = fileName + QLatin1Char('~') + QString::number(n);
    if (!QFile::rename(source, holdingFolder() + held))
        return std::nullopt;
    return held;
}

bool DocFolder::unhold(const QString& heldName, const QString& fileName) const {
    if (!plainName(heldName) || !plainName(fileName) || FileOrLinkExists(folder_ + fileName))
        return false;
    return QFile::rename(holdingFolder() + heldName, folder_ + fileName);
}

QString DocFolder::locateByName(const QString& fileName) const {
    if (!plainName(fileName))
        return QString();
    for (const QString& path : {folder_ + fileName, holdingFolder() + fileName})
        if (const QFileInfo info(path); info.isFile() && !info.isSymLink())
            return path;
    return QString();
}

QString DocFolder::locate(const DocKey& doc) const {
    if (QString found = locateByName(DocumentFileName(doc)); !found.isEmpty())
        return found;
    QString found;
    for (const QString& f : plainFiles(folder_)) {
        const std::optional<QString> carried = carriedBy(f);
        if (!carried || *carried != keyOf(doc))
            continue;
        if (!found.isEmpty())
            return QString(); // which one is meant cannot be told
        found = folder_ + f;
    }
    return found;
}

RestoreResult DocFolder::restore(const QList<DocKey>& saved, QStringList* unnamed) const {
    RestoreResult result;
    // One listing of the folder answers for every record, with no look per record and no
    // string made per record: each listed name is filed under the identifier and extension
    // it carries, and a record's file is the one filed under its key whose stem before
    // "_<id><ext>" is the record's name.
    const QStringList listed = listedFiles(folder_);
    std::vector<std::pair<quint64, qsizetype>> byKey; // sorted by key
    std::vector<FileNameParts> parts(size_t(listed.size()));
    byKey.reserve(size_t(listed.size()));
    for (qsizetype i = 0; i < listed.size(); ++i)
        if (const std::optional<FileNameParts> p = partsOf(listed[i])) {
            parts[size_t(i)] = *p;
            byKey.emplace_back(partsKey(p->id, p->extension), i);
        }
    std::sort(byKey.begin(), byKey.end());
    QHash<int, QString> extensions;                        // by kind, made once each
    std::vector<bool> named(size_t(listed.size()), false); // a saved record's file
    QList<const DocKey*> wanted;
    for (const DocKey& doc : saved) {
        auto ext = extensions.find(int(doc.kind));
        if (ext == extensions.end())
            ext = extensions.insert(int(doc.kind), DocumentExtension(doc.kind));
        const quint64 key = partsKey(doc.id, *ext);
        bool found = false;
        auto it = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(key, qsizetype(0)));
        for (; it != byKey.end() && it->first == key; ++it) {
            const qsizetype i = it->second;
            const FileNameParts& p = parts[size_t(i)];
            if (p.stem == doc.name.size() && p.id == doc.id && p.extension == *ext &&
                QStringView(listed[i]).left(p.stem) == doc.name) {
                named[size_t(i)] = true;
                found = true;
            }
        }
        if (!found)
            wanted.append(&doc);
    }
    std::vector<bool> taken(size_t(listed.size()), false); // renamed back to a document's name
    if (!wanted.isEmpty()) {
        // Held files first: a deleted document comes back under its own name.
        const QString holding = holdingFolder();
        const QStringList heldFiles = listedFiles(holding);
        const QSet<QString> held(heldFiles.begin(), heldFiles.end());
        QList<const DocKey*> stillWanted;
        for (const DocKey* doc : wanted) {
            const QString name = DocumentFileName(*doc);
            if (held.contains(name) && QFile::rename(holding + name, folder_ + name))
                ++result.restored;
            else
                stillWanted.append(doc);
        }

        // Then the files no saved record names, by the identifier and extension they carry.
        // A key carried by more than one such file is left alone: which one is meant cannot
        // be told.
        struct Candidate {
            QString path;          // empty when ambiguous
            qsizetype listed = -1; // its index in the folder's listing, -1 when held
        };
        QHash<QString, Candidate> candidate;
        auto offer = [&](const QString& path, const QString& fileName, qsizetype index) {
            const std::optional<QString> key = carriedBy(fileName);
            if (!key)
                return;
            auto it = candidate.find(*key);
            if (it == candidate.end())
                candidate.insert(*key, {path, index});
            else
                it->path.clear();
        };
        if (!stillWanted.isEmpty()) {
            for (qsizetype i = 0; i < listed.size(); ++i)
                if (!named[size_t(i)])
                    offer(folder_ + listed[i], listed[i], i);
            for (const QString& f : heldFiles)
                offer(holding + f, f, -1);
        }
        for (const DocKey* doc : stillWanted) {
            const QString key = keyOf(*doc);
            const Candidate from = candidate.value(key);
            // Two saved documents with one identifier and extension (a damaged library) share
            // no file.
            if (!from.path.isEmpty() &&
                QFile::rename(from.path, folder_ + DocumentFileName(*doc))) {
                candidate[key].path.clear();
                if (from.listed >= 0)
                    taken[size_t(from.listed)] = true;
                ++result.relinked;
            } else {
                ++result.missing;
            }
        }
    }
    if (unnamed) {
        unnamed->clear();
        for (qsizetype i = 0; i < listed.size(); ++i)
            if (!named[size_t(i)] && !taken[size_t(i)])
                unnamed->append(listed[i]);
        unnamed->sort();
    }
    return result;
}

QString DocFolder::sessionMarkerName() {
    return QStringLiteral(".会话未结束");
}

bool DocFolder::sessionLeftOpen() const {
    return FileOrLinkExists(folder_ + sessionMarkerName());
}

void DocFolder::markSessionOpen() const {
    QDir().mkdir(folder_ + sessionMarkerName());
}

void DocFolder::markSessionEnded() const {
    QDir().rmdir(folder_ + sessionMarkerName());
}

bool DocFolder::trashUsable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The trash lies in the user's data folder, made when it is missing, as the desktop's own
    // programs do. Where it cannot be made, the trash of the file system would be a folder
    // relative to the current one.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data) || !QDir().mkpath(data))
        return false;
    const QDir dataDir(data);
    const QString trash = QStringLiteral("Trash");
    if (!dataDir.exists(trash))
        dataDir.mkdir(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QFileInfo info(dataDir.filePath(trash));
    return info.isDir() && !info.isSymLink() && info.isWritable();
#else
    // Windows' Recycle Bin, which may delete a file for good instead (always so under Wine):
    // purge hands it a second name of the file only.
    return true;
#endif
}

void DocFolder::setTrash(Trash trash) {
    trash_ = std::move(trash);
}

namespace {
std::mutex g_trashLock;
DocFolder::Trash& defaultTrash() {
    static DocFolder::Trash trash;
    return trash;
}
} // namespace

void DocFolder::setDefaultTrash(Trash trash) {
    const std::lock_guard<std::mutex> hold(g_trashLock);
    defaultTrash() = std::move(trash);
}

int DocFolder::purge(bool toTrash, const QSet<QString>& keep, int* untrashed) const {
    const QString holding = holdingFolder();
    int ended = 0;
    int kept = 0;
    std::optional<bool> trash; // looked at once, when there is a file for it
    static const QRegularExpression twin(QStringLiteral("~[0-9]+$"));
    Trash moveToTrash = trash_;
    if (!moveToTrash) {
        const std::lock_guard<std::mutex> hold(g_trashLock);
        moveToTrash = defaultTrash();
    }
    if (!moveToTrash)
        moveToTrash = [](const QString& path, QString* inTrash) {
            return QFile::moveToTrash(path, inTrash);
        };
    for (const QString& f : plainFiles(holding)) {
        if (keep.contains(f))
            continue;
        const QString path = holding + f;
        if (!toTrash) {
            if (QFile::remove(path))
                ++ended;
            continue;
        }
        if (!trash)
            trash = trashUsable();
        if (!*trash) {
            ++kept;
            continue;
        }
        // The trash may delete a file for good where it cannot take it, and say nothing of it
        // but that it gave no place: it gets a second name of the file, the held one stays
        // until the trash has it. That name is the document's own in the document folder (a
        // numbered twin once the first one has gone: names sort before their twins), so that
        // the trash names the document folder as its place and a file put back from the trash
        // lands where the library's check finds it; where another file has that name, a spare
        // one in the holding folder keeps the file and the held one goes to the trash.
        const QString own = folder_ + QString(f).remove(twin);
        const bool asOwn = !FileOrLinkExists(own);
        const QString spare = holding + QStringLiteral(".") + f + QStringLiteral(".keep");
        const QString given = asOwn ? own : path;
        const QString keeper = asOwn ? path : spare;
        if (!asOwn && FileOrLinkExists(spare) && !QFile::remove(spare)) {
            ++kept;
            continue;
        }
        if (!SecondName(path, asOwn ? own : spare)) {
            ++kept;
            continue;
        }
        QString inTrash;
        if (moveToTrash(given, &inTrash) && !inTrash.isEmpty() && !QDir::isRelativePath(inTrash)) {
            QFile::remove(keeper);
            ++ended;
            continue;
        }
        // Refused by the trash, deleted by it, or put in a place that is none: held again
        // under its held name, never lost.
        if (!inTrash.isEmpty())
            QFile::remove(inTrash);
        if (asOwn)
            QFile::remove(own);
        else if (FileOrLinkExists(path))
            QFile::remove(spare);
        else
            QFile::rename(spare, path);
        ++kept;
    }
    QDir().rmdir(holding);
    if (untrashed)
        *untrashed = kept;
    return ended;
}
