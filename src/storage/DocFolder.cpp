#include "DocFolder.h"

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
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

QString extensionOf(TDocType kind) {
    return kind == TDocType::DtXls ? QStringLiteral(".xls") : QStringLiteral(".doc");
}

void collect(const tcxlist& list, QList<DocKey>& out) {
    for (int i = 0; i < list.Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list.at(i));
        if (!ob)
            continue;
        if (ob->NodeStyle != TDocType::DtFolder)
            out.append({fromGbk(ob->Mc), ob->ID, ob->NodeStyle});
        if (ob->ChildList)
            collect(*ob->ChildList, out);
    }
}

// The identifier and kind a document file's name carries: "<anything>_<digits>.doc|.xls".
struct Carried {
    qint32 id = 0;
    TDocType kind = TDocType::DtDoc;
};
std::optional<Carried> carriedBy(QStringView fileName, qsizetype* stem = nullptr) {
    TDocType kind;
    if (fileName.endsWith(u".doc"))
        kind = TDocType::DtDoc;
    else if (fileName.endsWith(u".xls"))
        kind = TDocType::DtXls;
    else
        return std::nullopt;
    const qsizetype end = fileName.size() - 4;
    qsizetype begin = end;
    while (begin > 0 && fileName[begin - 1].isDigit() && fileName[begin - 1] < u'\x80')
        --begin;
    const qsizetype digits = end - begin;
    if (digits < 1 || digits > 10 || begin == 0 || fileName[begin - 1] != u'_')
        return std::nullopt;
    bool ok = false;
    const qint32 id = fileName.mid(begin, digits).toInt(&ok);
    if (!ok)
        return std::nullopt;
    if (stem)
        *stem = begin - 1;
    return Carried{id, kind};
}

QStringList plainFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The names in folder that are no folders (files, links, and whatever else), unsorted: one
// pass over the folder, with no look at any entry the listing itself tells the kind of. A
// folder of a hundred thousand documents is listed in a few milliseconds so.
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
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isFolder = ::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            names.append(QFile::decodeName(name));
    }
    ::closedir(dir);
    return names;
#else
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
#endif
}

quint64 keyOf(qint32 id, TDocType kind) {
    return (quint64(quint32(id)) << 2) | quint64(kind);
}

} // namespace

QString DocumentFileName(const DocKey& doc) {
    return doc.name + QLatin1Char('_') + QString::number(doc.id) + extensionOf(doc.kind);
}

QList<DocKey> DocumentsOf(const tcxlist& records) {
    QList<DocKey> out;
    collect(records, out);
    return out;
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
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName.contains(QLatin1Char('\\')) || fileName == QLatin1String(".") ||
        fileName == QLatin1String(".."))
        return false;
    const QString source = folder_ + fileName;
    const QFileInfo info(source);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isDir() && !info.isSymLink())
        return false; // no document's file
    if (!QDir().mkpath(holdingFolder()))
        return false;
    // A file of the same name held earlier in this run keeps its place; this one is
    // numbered after it.
    QString target = holdingFolder() + fileName;
    for (int n = 2; FileOrLinkExists(target); ++n)
        target = holdingFolder() + fileName + QLatin1Char('~') + QString::number(n);
    return QFile::rename(source, target);
}

RestoreResult DocFolder::restore(const QList<DocKey>& saved, QStringList* unnamed) const {
    RestoreResult result;
    // One listing of the folder answers for every record, with no look per record and no
    // string made per record: each listed name is filed under the identifier and kind it
    // carries, and a record's file is the one filed under its key whose name before
    // "_<id>.<ext>" is the record's name.
    const QStringList listed = listedFiles(folder_);
    std::vector<std::pair<quint64, qsizetype>> byKey; // sorted by key
    std::vector<qsizetype> stemOf(size_t(listed.size()), -1);
    byKey.reserve(size_t(listed.size()));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        qsizetype stem = 0;
        if (const std::optional<Carried> carried = carriedBy(listed[i], &stem)) {
            byKey.emplace_back(keyOf(carried->id, carried->kind), i);
            stemOf[size_t(i)] = stem;
        }
    }
    std::sort(byKey.begin(), byKey.end());
    std::vector<bool> named(size_t(listed.size()), false); // a saved record's file
    QList<const DocKey*> wanted;
    for (const DocKey& doc : saved) {
        bool found = false;
        const quint64 key = keyOf(doc.id, doc.kind);
        auto it = std::lower_bound(byKey.begin(), byKey.end(), std::make_pair(key, qsizetype(0)));
        for (; it != byKey.end() && it->first == key; ++it) {
            const qsizetype i = it->second;
            if (stemOf[size_t(i)] == doc.name.size() &&
                QStringView(listed[i]).left(doc.name.size()) == doc.name) {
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

        // Then the files no saved record names, by the identifier and kind they carry. A key
        // carried by more than one such file is left alone: which one is meant cannot be
        // told.
        struct Candidate {
            QString path;          // empty when ambiguous
            qsizetype listed = -1; // its index in the folder's listing, -1 when held
        };
        QHash<quint64, Candidate> candidate;
        auto offer = [&](const QString& path, const QString& fileName, qsizetype index) {
            const std::optional<Carried> carried = carriedBy(fileName);
            if (!carried)
                return;
            const quint64 key = keyOf(carried->id, carried->kind);
            auto it = candidate.find(key);
            if (it == candidate.end())
                candidate.insert(key, {path, index});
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
            const quint64 key = keyOf(doc->id, doc->kind);
            const Candidate from = candidate.value(key);
            // Two saved documents with one identifier and kind (a damaged library) share no
            // file.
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

int DocFolder::purge(bool toTrash) const {
    const QString holding = holdingFolder();
    int ended = 0;
    // The trash lies in the user's data folder, made when it is missing, as the desktop's own
    // programs do; without it the files would end up in a "files" folder below the current
    // one.
    if (toTrash && !plainFiles(holding).isEmpty())
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    static const QRegularExpression twin(QStringLiteral("~[0-9]+$"));
    for (const QString& f : plainFiles(holding)) {
        QString path = holding + f;
        // A numbered twin goes to the trash under the document's own name once the first
        // one has gone (names sort before their twins), so that it can be restored as one.
        const QString own = QString(f).remove(twin);
        if (toTrash && own != f && !FileOrLinkExists(holding + own) &&
            QFile::rename(path, holding + own))
            path = holding + own;
        if (toTrash && QFile::moveToTrash(path)) {
            ++ended;
            continue;
        }
        if (QFile::remove(path))
            ++ended;
    }
    QDir().rmdir(holding);
    return ended;
}
