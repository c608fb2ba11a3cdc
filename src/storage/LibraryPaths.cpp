/*
 * Converts between library path strings and lists of names, and resolves names against the record
 * tree. SplitLibraryPath undoes JoinLibraryPath for non-empty names. FindLibraryNode descends from
 * records, keeping each index it takes in path. NestedLists and FitsAtDepth let a move check the
 * list-depth limit.
 */
#include "LibraryPaths.h"

#include "Gbk.h"
#include "ObjectStream.h"

#include <algorithm>

std::optional<QStringList> SplitLibraryPath(const QString& path) {
    QStringList names;
    QString name;
    bool any = false; // the name has a character, escaped or not
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c == u'\\') {
            // Example: "a\/b/c" gives ["a/b","c"]; "a\x" or a path ending in "\" gives nullopt.
            if (i + 1 >= path.size() || (path.at(i + 1) != u'/' && path.at(i + 1) != u'\\'))
                return std::nullopt;
            name += path.at(++i);
            any = true;
        } else if (c == u'/') {
            // Empty names (a leading, trailing or doubled "/") name nothing.
            if (any)
                names << name;
            name.clear();
            any = false;
        } else {
            name += c;
            any = true;
        }
    }
    if (any)
        names << name;
    return names;
}

QString EscapePathName(const QString& name) {
    QString out = name;
    out.replace(u'\\', QLatin1String("\\\\"));
    out.replace(u'/', QLatin1String("\\/"));
    return out;
}

QString JoinLibraryPath(const QStringList& names) {
    QStringList escaped;
    escaped.reserve(names.size());
    for (const QString& name : names)
        escaped << EscapePathName(name);
    return escaped.join(u'/');
}

FoundNode FindLibraryNode(TCodeList& records, const QStringList& names) {
    FoundNode found;
    tcxlist* list = &records;
    for (const QString& name : names) {
        found.at << name;
        // Tested before the lookup, so a name under a document fails with BelowDocument, and at
        // already ends with that name.
        if (!found.node.isFolder()) {
            found.error = FoundNode::Error::BelowDocument;
            return found;
        }
        LibraryNode next;
        int matches = 0;
        for (int i = 0; list && i < list->Count(); ++i) {
            auto* ob = dynamic_cast<TCodeOb*>(list->at(i));
            // Every match is counted but only the first is kept; two records named alike give 2,
            // hence Ambiguous.
            if (ob && fromGbk(ob->Mc) == name && matches++ == 0)
                next = {list, i, ob, found.node.depth + 1, found.node.path};
        }
        if (matches != 1) {
            found.error = matches ? FoundNode::Error::Ambiguous : FoundNode::Error::NotFound;
            return found;
        }
        found.node = next;
        found.node.path.push_back(found.node.index);
        list = next.record->ChildList.get();
    }
    return found;
}

tcxlist& ChildrenOf(TCodeList& records, const LibraryNode& folder) {
    if (folder.isTop())
        return records;
    // Creates an empty child list on demand, so calling this alters a childless folder even when
    // nothing is added.
    if (!folder.record->ChildList)
        folder.record->ChildList = std::make_unique<tcxlist>();
    return *folder.record->ChildList;
}

int NestedLists(const TCxOb& record) {
    const auto* ob = dynamic_cast<const TCodeOb*>(&record);
    if (!ob || !ob->ChildList)
        return 0;
    int deepest = 0;
    for (int i = 0; i < ob->ChildList->Count(); ++i)
        if (const TCxOb* child = ob->ChildList->at(i))
            deepest = std::max(deepest, NestedLists(*child));
    // Example: a folder holding a folder that has a child list gives 2; a folder whose children
    // have no lists gives 1.
    return deepest + 1;
}

bool FitsAtDepth(int depth, int nested) {
    // A record placed into a list at depth d brings its own lists down to depth d+nested, the
    // deepest the reader must accept.
    return depth + nested <= kMaxListDepth;
}
