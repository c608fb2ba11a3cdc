#pragma once
// What copy and paste, the drops on the library tree and the import of dropped files share:
// where a record arriving at a node goes, and how a copied document gets an identifier and
// a file of its own in the open library.
#include "DataStruc.h"
#include "MyTV.h"

#include <QString>
#include <memory>

class TTxtFrm;

namespace txtcopy {

// Where a record arriving at a target node goes: into list, before `before` (a record of
// that list) or at its end when `before` is nullptr. A folder without a child list gets one
// only when something is placed in it.
struct Placement {
    tcxlist* list = nullptr;
    TCxOb* before = nullptr;
    TCodeOb* folder = nullptr; // the target folder, when its child list is still to be made
    TMyTreeNode* folderNode = nullptr;
    TMyTreeNode* owner = nullptr; // the node showing the list (or folder) the record goes into
    int depth = 0; // how deep the list the record goes into lies (the top-level list is 1)
    bool valid() const { return list || folder; }
};

// Whether record, with the lists nested below it, fits at the place so that the library is
// still read back (the reader refuses lists nested deeper than kMaxListDepth); when it does
// not, the user is told.
bool fitsAt(const Placement& place, const TCxOb& record);
// The same for a record with the given number of lists nested in it.
bool fitsAt(const Placement& place, int nestedLists);

// The place rule of paste: the root appends to the library's top level, a document puts the
// record directly before itself in its folder, a folder appends to its children. Invalid
// when the node's lists are not there (a library whose records could not be read).
Placement placeAt(TMyTreeNode* target);
// The place rule of drops: like placeAt, but a document stands for its folder.
Placement placeInFolderOf(TMyTreeNode* target);
// Where a drop at pos in tree lands: by the drop rule at the node there, or at the root when
// the drop is on blank space below the rows.
Placement dropPlace(TMyTreeView& tree, QPoint pos);
// Puts the record at the place; returns it.
TCxOb* put(const Placement& place, std::unique_ptr<TCxOb> record);

// Copies a document file. Never replaces an existing file; the copy stays writable by its
// owner whatever the source's permissions, so that the application editing it can save.
bool copyDocumentFile(const QString& from, const QString& to);

// The file name of a document of kind with this name and identifier in a folder path ending
// in a separator; empty when the name would leave the folder.
QString documentFileIn(const QString& folder, const QString& name, qint32 id, TDocType kind);

// What became of a document brought in as a copy.
enum class Renewed {
    Copied,       // it has a fresh identifier and its own file
    NotCopied,    // it has a fresh identifier, but its file could not be copied
    NoIdentifier, // the counter has no identifier left (the user has been told); unchanged
};

// Gives the document record a fresh identifier from the open library's counter and copies
// its file, named after its current identifier in sourceFolder (absolute, ending in a
// separator), to the open library. A file no longer there but held (its record left the
// source library after the copy was taken) is copied from the holding folder.
Renewed renewDocument(TTxtFrm& frm, TCodeOb& ob, const QString& sourceFolder);

// renewDocument for a document brought in alone. True when it has its own file; else the
// record must not be placed: the counter is set back, and a copy that failed is said
// ("拷贝文件出错！" naming the document) under caption.
bool renewOne(TTxtFrm& frm, TCodeOb& ob, const QString& sourceFolder, const QString& caption);

// renewDocument for every document of the list and below it, in order. A document whose file
// could not be copied is taken out of the list; those are said once at the end, with their
// number and names. False when the counter ran out on the way: the user has been told, the
// files copied so far are taken away again and the counter set back, so the records must not
// be placed.
bool renewDocuments(TTxtFrm& frm, tcxlist* list, const QString& sourceFolder);

} // namespace txtcopy
