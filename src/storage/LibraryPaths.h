#pragma once
// The folders and documents of a library named by path, as the command-line companion and
// scripts name them: the names from the top down joined by "/", where a name holding "/" or
// "\" writes it as "\/" or "\\". The empty path (and "/") is the library's top.
#include "DataStruc.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The names of a path; nullopt when a backslash escapes anything but "/" or "\", or ends it.
std::optional<QStringList> SplitLibraryPath(const QString& path);
// One name as it stands in a path.
QString EscapePathName(const QString& name);
QString JoinLibraryPath(const QStringList& names);

// A folder or document of a library, or its top.
struct LibraryNode {
    tcxlist* list = nullptr;   // the list that holds it (nullptr for the top)
    int index = -1;            // its place in that list
    TCodeOb* record = nullptr; // nullptr for the top
    int depth = 0;             // how deep its list lies (the top-level list is 1; the top 0)
    std::vector<int> path;     // its index in each list from the top down (empty for the top)
    bool isTop() const { return record == nullptr; }
    bool isFolder() const { return !record || record->NodeStyle == TDocType::DtFolder; }
};

struct FoundNode {
    enum class Error { None, NotFound, Ambiguous, BelowDocument };
    Error error = Error::None;
    LibraryNode node;
    QStringList at; // the path as far as it was followed: up to the name that failed
};

// The node at the path names below the top of records. A name held by two records of one
// folder is Ambiguous: a path must name one node.
FoundNode FindLibraryNode(TCodeList& records, const QStringList& names);

// The list a folder node keeps its children in (for the top, records itself), made when the
// folder has none yet.
tcxlist& ChildrenOf(TCodeList& records, const LibraryNode& folder);

// How many lists lie nested in record with what it holds (a folder with a child list: 1 and
// more), so that a move can tell whether it still fits below the depth limit.
int NestedLists(const TCxOb& record);
// Whether a record with nested lists nested in it fits into a list at depth, so that the
// library is still read back (the reader refuses lists nested deeper than kMaxListDepth).
bool FitsAtDepth(int depth, int nested);
