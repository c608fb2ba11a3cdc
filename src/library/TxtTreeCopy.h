#pragma once
// What copy and paste, the drops on the library tree and the import of dropped files share:
// where a record arriving at a node goes, said as the library engine takes a place.
#include "DataStruc.h"
#include "MyTV.h"
#include "RecordPath.h"

#include <QString>

namespace txtcopy {

// Where a record arriving at a target node goes: into the folder at folder (the root for the
// empty path), before its record at index, or at its end for -1. A folder without a child
// list gets one only when something is placed in it.
struct Placement {
    RecordPath folder;
    int index = -1;
    bool found = false;
    // False when the node's lists are not there (a library whose records could not be read).
    bool valid() const { return found; }
};

// The place rule of paste: the root appends to the library's top level, a document puts the
// record directly before itself in its folder, a folder appends to its children.
Placement placeAt(TMyTreeNode* target);
// The place rule of drops: like placeAt, but a document stands for its folder.
Placement placeInFolderOf(TMyTreeNode* target);
// Where a drop at pos in tree lands: by the drop rule at the node there, or at the root when
// the drop is on blank space below the rows.
Placement dropPlace(TMyTreeView& tree, QPoint pos);

// Copies a document file. Never replaces an existing file; the copy stays writable by its
// owner whatever the source's permissions, so that the application editing it can save.
bool copyDocumentFile(const QString& from, const QString& to);

// The file name of a document of kind with this name and identifier in a folder path ending
// in a separator; empty when the name would leave the folder.
QString documentFileIn(const QString& folder, const QString& name, qint32 id, TDocType kind);

} // namespace txtcopy
