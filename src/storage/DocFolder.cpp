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
#include <optional>

namespace {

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

QStringList plainFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QString keyOf(const DocKey& doc) {
    return QString::number(doc.id) + DocumentExtension(doc.kind);
}

} // namespace

QString DocumentFileName(const DocKey& doc) {
    return DocumentFileName(doc.name, doc.id, doc.kind);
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

QString DocFolder::locate(const DocKey& doc) const {
    const QString name = DocumentFileName(doc);
    for (const QString& path : {folder_ + name, holdingFolder() + name})
        if (QFileInfo(path).isFile())
            return path;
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

RestoreResult DocFolder::restore(const QList<DocKey>& saved) const {
    RestoreResult result;
    QSet<QString> named;
    named.reserve(saved.size());
    for (const DocKey& doc : saved)
        named.insert(DocumentFileName(doc));

    QList<const DocKey*> wanted;
    for (const DocKey& doc : saved)
        if (!FileOrLinkExists(folder_ + DocumentFileName(doc)))
            wanted.append(&doc);
    if (wanted.isEmpty())
        return result;

    // Held files first: a deleted document comes back under its own name.
    const QString holding = holdingFolder();
    QList<const DocKey*> stillWanted;
    for (const DocKey* doc : wanted) {
        const QString name = DocumentFileName(*doc);
        if (FileOrLinkExists(holding + name) && QFile::rename(holding + name, folder_ + name))
            ++result.restored;
        else
            stillWanted.append(doc);
    }

    // Then the files no saved record names, by the identifier and extension they carry. A key
    // carried by more than one such file is left alone: which one is meant cannot be told.
    QHash<QString, QString> candidate; // key -> path, or empty when ambiguous
    auto offer = [&](const QString& dir, const QString& fileName) {
        if (dir == folder_ && named.contains(fileName))
            return;
        const std::optional<QString> key = carriedBy(fileName);
        if (!key)
            return;
        auto it = candidate.find(*key);
        if (it == candidate.end())
            candidate.insert(*key, dir + fileName);
        else
            it.value().clear();
    };
    if (!stillWanted.isEmpty()) {
        for (const QString& f : plainFiles(folder_))
            offer(folder_, f);
        for (const QString& f : plainFiles(holding))
            offer(holding, f);
    }
    for (const DocKey* doc : stillWanted) {
        const QString key = keyOf(*doc);
        const QString from = candidate.value(key);
        // Two saved documents with one identifier and extension (a damaged library) share no file.
        if (!from.isEmpty() && QFile::rename(from, folder_ + DocumentFileName(*doc))) {
            candidate[key].clear();
            ++result.relinked;
        } else {
            ++result.missing;
        }
    }
    return result;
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
        // A file goes to the trash from the document folder under the document's own name
        // (a numbered twin once the first one has gone: names sort before their twins), so
        // that the trash names the document folder as its place and a file put back from
        // the trash lands where the library's check finds it.
        const QString own = folder_ + QString(f).remove(twin);
        if (toTrash && !FileOrLinkExists(own) && QFile::rename(path, own))
            path = own;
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
