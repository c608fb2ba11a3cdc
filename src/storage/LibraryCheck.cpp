/*
 * Compares a library's document records with the files in its folder. walk flattens the record
 * tree depth-first into documents whose names stay in the folder and unsafe ones, skipping folder
 * records but descending into every record's children. CheckLibrary groups the safe documents by
 * file key and sorts each file into missing, held or shared. It then scans the folder for links
 * and files no record names. NoteUnreadable walks the tree again to add what the search index
 * could not read, and toJson writes the finished report.
 */
#include "LibraryCheck.h"

#include "DocFiles.h"
#include "DocFolder.h"
#include "DocKinds.h"
#include "Gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// The file system's view of a file name: Windows does not tell letter cases apart.
QString fileKey(const QString& name) {
#ifdef Q_OS_WIN
    // Folding case makes "A_1.txt" and "a_1.txt" one key, both when grouping records and when
    // matching folder entries.
    return name.toCaseFolded();
#else
    return name;
#endif
}

struct Walk {
    QList<CheckedDocument> named; // documents that stay in the folder, in tree order
    QList<CheckedDocument> unsafe;
};

void walk(tcxlist* list, const QString& above, Walk& out) {
    for (int i = 0; list && i < list->Count(); ++i) {
        // Entries of other classes are skipped, but the loop goes on.
        auto* ob = dynamic_cast<TCodeOb*>(list->at(i));
        if (!ob)
            continue; // only a damaged file holds another class
        const QString name = fromGbk(ob->Mc);
        // Example: "B" under "A" gets place "A/B"; a top-level record's place is its name alone.
        const QString place = above.isEmpty() ? name : above + QLatin1Char('/') + name;
        if (ob->NodeStyle != TDocType::DtFolder) {
            CheckedDocument doc{ob, list, place, documentFileName(*ob)};
            (StaysInDocumentFolder(name) ? out.named : out.unsafe) << doc;
        }
        // Every record is recursed into, including documents that have a child list.
        walk(ob->ChildList.get(), place, out);
    }
}

QJsonObject documentJson(const CheckedDocument& doc) {
    return QJsonObject{
        {QStringLiteral("place"), doc.place},
        {QStringLiteral("name"), fromGbk(doc.record->Mc)},
        {QStringLiteral("id"), doc.record->ID},
        {QStringLiteral("kind"), DocumentExtension(doc.record->NodeStyle).mid(1)},
        {QStringLiteral("file"), doc.fileName},
    };
}

QJsonArray documentsJson(const QList<CheckedDocument>& docs) {
    QJsonArray array;
    for (const CheckedDocument& doc : docs)
        array.append(documentJson(doc));
    return array;
}

} // namespace

QString documentFileName(const TCodeOb& ob) {
    return DocumentFileName(fromGbk(ob.Mc), ob.ID, ob.NodeStyle);
}

bool StaysInDocumentFolder(const QString& name) {
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

bool LibraryCheckReport::clean() const {
    return missing.isEmpty() && held.isEmpty() && unregistered.isEmpty() && links.isEmpty() &&
           shared.isEmpty() && unsafe.isEmpty();
}

QByteArray LibraryCheckReport::toJson() const {
    QJsonArray sharedArray;
    for (const SharedFile& file : shared)
        sharedArray.append(
            QJsonObject{{QStringLiteral("file"), file.fileName},
                        {QStringLiteral("documents"), documentsJson(file.documents)}});
    const QJsonObject counts{
        {QStringLiteral("documents"), documents},
        {QStringLiteral("missing"), int(missing.size())},
        {QStringLiteral("held"), int(held.size())},
        {QStringLiteral("unregistered"), int(unregistered.size())},
        {QStringLiteral("links"), int(links.size())},
        {QStringLiteral("shared"), int(shared.size())},
        {QStringLiteral("unsafe"), int(unsafe.size())},
        {QStringLiteral("unreadable"), int(unreadable.size())},
    };
    QJsonArray unreadableArray;
    for (const UnreadableDocument& doc : unreadable) {
        QJsonObject entry = documentJson(doc.document);
        entry.insert(QStringLiteral("why"), doc.why);
        unreadableArray.append(entry);
    }
    const QJsonObject report{
        {QStringLiteral("clean"), clean()},
        {QStringLiteral("counts"), counts},
        {QStringLiteral("missing"), documentsJson(missing)},
        {QStringLiteral("held"), documentsJson(held)},
        {QStringLiteral("unregistered"), QJsonArray::fromStringList(unregistered)},
        {QStringLiteral("links"), QJsonArray::fromStringList(links)},
        {QStringLiteral("shared"), sharedArray},
        {QStringLiteral("unsafe"), documentsJson(unsafe)},
        {QStringLiteral("unreadable"), unreadableArray},
    };
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

LibraryCheckReport CheckLibrary(tcxlist& records, const QString& folder) {
    Walk found;
    walk(&records, QString(), found);
    LibraryCheckReport report;
    report.unsafe = found.unsafe;
    // Unsafe documents count as checked although their files are never looked up.
    report.documents = int(found.named.size() + found.unsafe.size());

    const QDir dir(folder);
    QHash<QString, QList<CheckedDocument>> byFile;
    QStringList order; // files in the order their first record comes in the tree
    for (const CheckedDocument& doc : found.named) {
        const QString key = fileKey(doc.fileName);
        // QHash keeps no order, so order records each key at its first record, and the report
        // follows tree order.
        if (!byFile.contains(key))
            order << key;
        byFile[key] << doc;
    }
    // A file the holding folder keeps under the document's own name is the document's, held.
    const QDir holding(DocFolder(folder).holdingFolder());
    for (const QString& key : order) {
        const QList<CheckedDocument>& docs = byFile[key];
        // The first record's spelling is used; on Windows the others in the group may differ from
        // it in case only.
        const QString fileName = docs.first().fileName;
        const QFileInfo file(dir.filePath(fileName));
        // exists() follows links, so a dangling link would read as absent; the isSymLink test
        // keeps it out of missing, and the scan below lists it as a link.
        if (!file.exists() && !file.isSymLink()) {
            const QFileInfo held(holding.filePath(fileName));
            (held.isFile() && !held.isSymLink() ? report.held : report.missing) << docs;
        } else if (docs.size() > 1) {
            report.shared << SharedFile{docs.first().fileName, docs};
        }
    }

    // Every entry but folders: a link is listed as a link whatever it points at (a file, a
    // folder, nothing), and only there.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        const QString file = entry.fileName();
        // Tested before isDir, which follows the link, so a link to a folder is still listed.
        if (entry.isSymLink())
            report.links << file;
        else if (entry.isDir())
            continue;
        // The temporary of a copy under way is no document.
        else if (!byFile.contains(fileKey(file)) && !IsCopyTemporary(file))
            report.unregistered << file;
    }
    // Sorting makes the lists independent of the directory's iteration order.
    report.unregistered.sort();
    report.links.sort();
    return report;
}

void NoteUnreadable(LibraryCheckReport& report, tcxlist& records,
                    const QHash<qint32, QString>& why) {
    // Skips the tree walk when the index reported nothing.
    if (why.isEmpty())
        return;
    Walk found;
    walk(&records, QString(), found);
    for (const CheckedDocument& doc : found.named) {
        // Looked up by record ID, so two records sharing an ID both get the reason.
        const auto it = why.constFind(doc.record->ID);
        if (it == why.constEnd())
            continue;
        // Compares record pointers against missing only: held documents can still be noted, while
        // unsafe ones never are, since only named documents are walked.
        const bool missing =
            std::any_of(report.missing.begin(), report.missing.end(),
                        [&](const CheckedDocument& m) { return m.record == doc.record; });
        if (!missing)
            report.unreadable << UnreadableDocument{doc, *it};
    }
}
