#pragma once
// The documents of a library as the search sees them: each record's stored file, and where a
// library's document folder and index lie.
#include "SearchIndex.h"

#include <QString>
#include <vector>

class tcxlist;
struct DocumentEntry;

// Every document below records with its stored file name, for SearchIndex::refresh.
std::vector<IndexedFile> IndexedFilesOf(const tcxlist* records);
// The same of documents listed already (ListDocuments).
std::vector<IndexedFile> IndexedFilesOf(const std::vector<DocumentEntry>& documents);
// The document folder of library file xxkPath: "<folder>/<name>/".
QString DocumentFolderOf(const QString& xxkPath);
// A snippet's HTML as plain text: the marks taken out, the entities written out.
QString PlainSnippet(const QString& html);

// Removes the index of library file xxkPath (it is deleted with its library), when it is an
// index folder of the program's (IndexFolder.h); dataFolder as for IndexPathOf.
void RemoveIndexOf(const QString& dataFolder, const QString& xxkPath);
// The index follows its library file renamed from oldXxk to newXxk. One that cannot be moved
// is removed: it is built again when needed. A stale index under the new name goes first.
// Folders that are not the program's indexes are left alone.
void RenameIndexOf(const QString& dataFolder, const QString& oldXxk, const QString& newXxk);
