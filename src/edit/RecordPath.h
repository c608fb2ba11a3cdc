#pragma once
// Where a record stands in a library: the indexes from the library's top-level list down to
// it. The empty path is the library itself (the root of the tree).
#include "DataStruc.h"

#include <vector>

using RecordPath = std::vector<int>;

namespace edit {

// The list that holds the record at a path, with the folder record that owns the list
// (nullptr for the top-level list); found is false for a path that leads nowhere.
struct ParentOf {
    bool found = false;
    tcxlist* list = nullptr;
    TCodeOb* owner = nullptr;
};
ParentOf parentOf(tcxlist* top, const RecordPath& path);

// The record at path; nullptr for the empty path and a path that leads nowhere.
TCodeOb* recordAt(tcxlist* top, const RecordPath& path);
// recordAt, also for a record of another class (a damaged file holds one).
TCxOb* anyRecordAt(tcxlist* top, const RecordPath& path);
// The child list of the folder at path (the top-level list for the empty path); nullptr for
// a document, a folder without children and a path that leads nowhere.
tcxlist* listAt(tcxlist* top, const RecordPath& path);

inline RecordPath parentPath(RecordPath path) {
    if (!path.empty())
        path.pop_back();
    return path;
}

inline RecordPath childPath(RecordPath path, int index) {
    path.push_back(index);
    return path;
}

// Whether path lies at or below top.
inline bool isWithin(const RecordPath& path, const RecordPath& top) {
    return path.size() >= top.size() && std::equal(top.begin(), top.end(), path.begin());
}

// Calls f on record and every record below it, in tree order.
template <class F> void forSubtree(const TCxOb* record, F f) {
    std::vector<const TCxOb*> stack{record};
    while (!stack.empty()) {
        const TCxOb* r = stack.back();
        stack.pop_back();
        f(r);
        const auto* ob = dynamic_cast<const TCodeOb*>(r);
        if (ob && ob->ChildList)
            for (int i = ob->ChildList->Count(); i-- > 0;)
                stack.push_back(ob->ChildList->at(i));
    }
}

inline bool isDocument(const TCxOb* record) {
    const auto* ob = dynamic_cast<const TCodeOb*>(record);
    return ob && ob->NodeStyle != TDocType::DtFolder;
}

// The documents at every depth below and at record.
int documentsIn(const TCxOb* record);

} // namespace edit
