#pragma once
// Small helpers shared by the library window's command files: the record behind a node,
// the caption of the window's message boxes, and the tests a document name must pass before
// it becomes part of a file name.
#include "DataStruc.h"
#include "DocFiles.h"
#include "DocImport.h"
#include "DocKinds.h"
#include "FileUtils.h"
#include "LibraryPaths.h"
#include "LibraryRules.h"
#include "MyTV.h"
#include "ObjectStream.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <limits>

class TTxtFrm;

namespace txtops {

// The caption of the library window's message boxes.
inline QString caption() {
    return rules::caption();
}

// The library record a node shows; nullptr for no node, and for the root while the tree
// was built without records (it then shows the ledger entry).
inline TCodeOb* recordOf(const TMyTreeNode* node) {
    return node ? dynamic_cast<TCodeOb*>(node->CodeOb) : nullptr;
}

// Says why the library engine refused a change, in the window's words; true when it did.
inline bool refused(const std::optional<Refusal>& why) {
    if (!why)
        return false;
    if (!why->message.isEmpty())
        showMessage(why->message,
                    why->hint ? QCoreApplication::translate("TTxtFrm", "提示") : caption(),
                    why->error ? MsgIcon::Error : MsgIcon::None);
    return true;
}

inline bool isDocument(const TCodeOb* ob) {
    return ob && ob->NodeStyle != TDocType::DtFolder;
}

// The tree picture of a document of kind: its family's.
inline int imageOf(TDocType kind) {
    switch (DocFamilyOf(kind)) {
    case DocFamily::Word:
        return ImgTree::WordDoc;
    case DocFamily::Excel:
        return ImgTree::ExcelDoc;
    case DocFamily::Presentation:
        return ImgTree::PresentationDoc;
    case DocFamily::Pdf:
        return ImgTree::PdfDoc;
    case DocFamily::Text:
        return ImgTree::TextDoc;
    case DocFamily::Picture:
        return ImgTree::PictureDoc;
    case DocFamily::Other:
        break;
    }
    return ImgTree::OtherDoc;
}

// A document's name becomes part of its file name in the library's document folder, so it
// must not leave that folder: no path separator, none of the eight characters a file name
// cannot hold, and not "." or "..". Checked on the text itself (the file system sees
// Unicode), not on its stored bytes.
inline bool isSafeDocumentName(const QString& name) {
    return IsPlainFileName(name);
}

// A name given to a new document, or to a document by a rename: one isSafeDocumentName takes,
// without control characters (a newline, a tab) that would hide in the tree and break the
// lines of every list that shows the file's name. Names already stored are left as they are.
inline bool isAcceptedDocumentName(const QString& name) {
    return IsAcceptedDocumentName(name);
}

// Whether a document of kind named so gets a file name the file system takes (255 bytes; on
// Windows 255 UTF-16 units), whatever identifier the counter gives it.
inline bool documentNameFits(const QString& name, TDocType kind) {
    return DocumentNameFits(name, kind);
}

// Where a new document goes: below parent, before `before` when inserting and as the last
// child otherwise; its record goes to the same place in parent's child list.
struct Place {
    TMyTreeNode* parent = nullptr;
    TMyTreeNode* before = nullptr;
    bool valid = false;
};

// Append commands: the selected folder, or the folder of the selected document.
Place appendPlace(TMyTreeNode* selected);
// Adds a document's record at the place through the library engine (which makes the folder's
// child list when it has none, shows the node and records the step) and advances the
// library's counter. The document file is the caller's, and taken away when the engine
// refuses the record (nullptr then, the refusal said).
TMyTreeNode* addDocument(TTxtFrm& frm, const Place& place, const QString& name, TDocType kind,
                         qint32 id, int selectedImage);
// Shows the new node: an appended document opens its folder, every new one is selected.
void showAdded(const Place& place, TMyTreeNode* node);
// Whether a new document can go into the place's folder: a folder that has no child list yet
// gets one, which must not lie deeper than the library can be read back with (said when it
// would).
bool placeFits(TTxtFrm& frm, const Place& place);

} // namespace txtops
