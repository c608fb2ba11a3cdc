// Copy and paste in the library window, and where records that arrive at a node go.
//
// Copy keeps a deep copy of the selected record (app().CopyOb) and the document folder it
// came from; paste places a fresh copy of that snapshot, so one copy pastes any number of
// times. The copy itself is the library engine's (LibraryEditor::CopyInto): every document
// that arrives as a copy draws a new identifier from the open library's counter and gets its
// own copy of the file, and one whose file cannot be copied does not arrive.
#include "TxtTreeU.h"

#include "AppState.h"
#include "DocFiles.h"
#include "Prompter.h"
#include "TxtTreeCopy.h"
#include "TxtTreeOps.h"

#include <QAction>
#include <QCoreApplication>

using namespace txtops;

namespace txtcopy {

Placement placeAt(TMyTreeNode* target) {
    Placement place;
    if (!target)
        return place;
    if (target->Level() == 0) {
        place.found = target->ChildList != nullptr;
        return place;
    }
    if (isDocument(recordOf(target))) {
        TMyTreeNode* parent = target->Parent();
        place.found = parent && parent->ChildList;
        place.folder = UndoStack::PathOf(parent);
        place.index = target->Index();
        return place;
    }
    place.found = target->ChildList || recordOf(target);
    place.folder = UndoStack::PathOf(target);
    return place;
}

Placement placeInFolderOf(TMyTreeNode* target) {
    if (target && target->ID > 0)
        target = target->Parent();
    return placeAt(target);
}

Placement dropPlace(TMyTreeView& tree, QPoint pos) {
    TMyTreeNode* target = tree.GetNodeAt(pos);
    if (!target && tree.ItemsCount() > 0)
        target = tree.ItemAt(0);
    return placeInFolderOf(target);
}

bool copyDocumentFile(const QString& from, const QString& to) {
    return CopyDocumentFile(from, to, CopyMode::NewFile);
}

QString documentFileIn(const QString& folder, const QString& name, qint32 id, TDocType kind) {
    if (!isSafeDocumentName(name))
        return QString();
    return folder + DocumentFileName(name, id, kind);
}

} // namespace txtcopy

using namespace txtcopy;

void TTxtFrm::N_CopyClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node)
        return;
    const QList<TMyTreeNode*> several =
        MTV->SelectedCount() > 1 ? SelectedTops() : QList<TMyTreeNode*>();
    if (several.size() > 1) {
        // The first is the snapshot as for one node, the others go with it.
        app().CopyOb = CopyNodeRecord(several.front());
        app().CopyMore.clear();
        for (qsizetype i = 1; i < several.size(); ++i)
            app().CopyMore.push_back(CopyNodeRecord(several[i]));
        app().CopySourceDir = libraryDocFolder(LibraryName()).mid(app().AppPath.size());
        cut_.clear();
        N_Paste->setEnabled(true);
        return;
    }
    if (several.size() == 1) // a folder with what lies inside it: the folder
        node = several.front();
    if (node->Level() == 0) {
        showMessage(QCoreApplication::translate("TTxtFrm", "对不起!根目录不允许复制!"), caption());
        return;
    }
    std::unique_ptr<TCxOb> snapshot = CopyNodeRecord(node);
    if (!snapshot)
        return;
    app().CopyOb = std::move(snapshot);
    app().CopyMore.clear();
    cut_.clear();
    app().CopySourceDir = libraryDocFolder(LibraryName()).mid(app().AppPath.size());
    N_Paste->setEnabled(true);
}

void TTxtFrm::N_PasteClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(QCoreApplication::translate("TTxtFrm", "请选择要粘贴的文件夹！!"), caption());
        return;
    }
    if (HasCut()) {
        pasteCut(node);
        return;
    }
    if (!app().CopyOb)
        return;
    // Several copied records arrive together, in their order, as one step.
    std::vector<const TCxOb*> records{app().CopyOb.get()};
    for (const auto& more : app().CopyMore)
        records.push_back(more.get());
    copyRecords(records, app().AppPath + app().CopySourceDir, placeAt(node), caption());
}

bool TTxtFrm::copyRecords(const std::vector<const TCxOb*>& records, const QString& sourceFolder,
                          const Placement& place, const QString& failedCaption) {
    if (!place.valid())
        return false;
    const EditOutcome copied =
        Undo().Editor().CopyInto(records, sourceFolder, place.folder, place.index);
    // A document brought alone says its failed copy under the caption of the command that
    // brought it; a folder's or several's under the window's.
    if (!copied.uncopied.isEmpty())
        showMessage(rules::filesNotCopied(copied.uncopied),
                    records.size() == 1 && edit::isDocument(records.front()) ? failedCaption
                                                                             : caption(),
                    MsgIcon::Error);
    if (refused(copied.refused))
        return false;
    showArrivedAt(copied.at);
    return true;
}
