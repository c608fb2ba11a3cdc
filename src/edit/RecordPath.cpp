/*
 * Resolves a RecordPath against a library's record tree: parentOf follows each index but the last
 * through folder records' child lists, and recordAt, anyRecordAt and listAt check the last index
 * against the list it yields.
 */
#include "RecordPath.h"

namespace edit {

ParentOf parentOf(tcxlist* top, const RecordPath& path) {
    ParentOf p;
    tcxlist* list = top;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (!list || path[i] < 0 || path[i] >= list->Count())
            return p;
        p.owner = dynamic_cast<TCodeOb*>(list->at(path[i]));
        if (!p.owner)
            return p;
        list = p.owner->ChildList.get();
    }
    // A one-index path reaches this with list still top and owner nullptr; an empty path or a null
    // top stays unfound.
    p.found = !path.empty() && top;
    p.list = list;
    return p;
}

TCxOb* anyRecordAt(tcxlist* top, const RecordPath& path) {
    const ParentOf p = parentOf(top, path);
    if (!p.found || !p.list || path.back() < 0 || path.back() >= p.list->Count())
        return nullptr;
    return p.list->at(path.back());
}

TCodeOb* recordAt(tcxlist* top, const RecordPath& path) {
    return dynamic_cast<TCodeOb*>(anyRecordAt(top, path));
}

tcxlist* listAt(tcxlist* top, const RecordPath& path) {
    if (path.empty())
        return top;
    TCodeOb* ob = recordAt(top, path);
    return ob ? ob->ChildList.get() : nullptr;
}

int documentsIn(const TCxOb* record) {
    int n = 0;
    forSubtree(record, [&n](const TCxOb* r) { n += isDocument(r) ? 1 : 0; });
    return n;
}

} // namespace edit
