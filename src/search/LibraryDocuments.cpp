/*
 * Turns a library's records into the file list an index refresh takes, finds a library's document
 * folder, turns a search snippet into plain text, and keeps the index folder in step when its
 * library file is deleted or renamed.
 */
#include "LibraryDocuments.h"

#include "DocFiles.h"

#include <QDir>
#include <QFileInfo>

std::vector<IndexedFile> IndexedFilesOf(const tcxlist* records) {
    return IndexedFilesOf(ListDocuments(records));
}

std::vector<IndexedFile> IndexedFilesOf(const std::vector<DocumentEntry>& documents) {
    std::vector<IndexedFile> files;
    files.reserve(documents.size());
    for (const DocumentEntry& doc : documents)
        files.push_back(IndexedFile{
            doc.record->ID, DocumentFileName(doc.name, doc.record->ID, doc.record->NodeStyle)});
    return files;
}

QString DocumentFolderOf(const QString& xxkPath) {
    const QFileInfo info(xxkPath);
    // completeBaseName drops only the last suffix, so "d/a.b.xxk" gives "d/a.b/".
    return info.dir().filePath(info.completeBaseName()) + u'/';
}

QString PlainSnippet(const QString& html) {
    QString text = html;
    text.remove(u"<b>"_qs).remove(u"</b>"_qs);
    text.replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs).replace(u"&quot;"_qs, u"\""_qs);
    // &amp; is written out last, so "&amp;lt;" becomes "&lt;" and not "<".
    return text.replace(u"&amp;"_qs, u"&"_qs);
}

void RemoveIndexOf(const QString& dataFolder, const QString& xxkPath) {
    RemoveIndexFolder(IndexPathOf(dataFolder, xxkPath));
}

void RenameIndexOf(const QString& dataFolder, const QString& oldXxk, const QString& newXxk) {
    const QString from = IndexPathOf(dataFolder, oldXxk), to = IndexPathOf(dataFolder, newXxk);
    if (!RemoveIndexFolder(to) || !IsIndexFolder(from) || !QDir().rename(from, to))
        RemoveIndexFolder(from);
}
