// Folder and node commands of the library window: new, insert, rename, delete, move up and
// down, expand and collapse. Each asks what it needs and hands the change to the library
// engine (LibraryEditor), whose rules and history it is; the tree follows the engine. The
// library file itself is written only when the library is saved.
#include "TxtTreeU.h"

#include "AppState.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "LibraryFiles.h"
#include "Prompter.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

using namespace txtops;

namespace {

// Read when used, so that it speaks the language chosen at start.
QString kSelectNode() {
    return rules::selectNode();
}

// The folder name typed into the input box for a new folder; nullopt when it is blank or
// cancelled.
std::optional<QString> askFolderName() {
    const std::optional<QString> name = prompter().inputText(
        caption(), QCoreApplication::translate("TTxtFrm", "请输入文件夹名称"), QString());
    if (!name || name->trimmed().isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

void TTxtFrm::N_AddNodeClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(tr("请选择所要操作的结点!"), caption());
        return;
    }
    const RecordPath at = UndoStack::PathOf(node);
    LibraryEditor& editor = Undo().Editor();
    if (refused(editor.CanMakeFolderIn(at)))
        return;
    const std::optional<QString> name = askFolderName();
    if (!name)
        return;
    const EditOutcome made = editor.MakeFolder(at, *name);
    if (refused(made.refused))
        return;
    node->SetExpanded(true);
    if (TMyTreeNode* child = Undo().NodeAt(made.at.front()))
        child->SetSelected(true);
}

void TTxtFrm::N_InsertNodeClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(kSelectNode(), caption());
        return;
    }
    const RecordPath at = UndoStack::PathOf(node);
    LibraryEditor& editor = Undo().Editor();
    if (refused(editor.CanInsertFolderBefore(at)))
        return;
    const std::optional<QString> name = askFolderName();
    if (!name)
        return;
    const EditOutcome made = editor.InsertFolder(at, *name);
    if (refused(made.refused))
        return;
    if (TMyTreeNode* sibling = Undo().NodeAt(made.at.front()))
        sibling->SetSelected(true);
}

void TTxtFrm::N_EditNameClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(kSelectNode(), caption());
        return;
    }
    if (node->Level() == 0) {
        showMessage(rules::rootNotRenamed(), caption());
        return;
    }
    if (!recordOf(node))
        return;
    // Cancel gives back the current name, which changes nothing.
    const QString answer =
        prompter().inputText(tr("更名"), tr("新名称"), node->Text()).value_or(node->Text());
    const EditOutcome renamed = Undo().Editor().Rename(UndoStack::PathOf(node), answer);
    if (refused(renamed.refused))
        return;
    if (node->ID > 0)
        MTVChange(node); // the location line names the renamed file
}

void TTxtFrm::N_DleNodeClick() {
    if (MTV->SelectedCount() > 1) {
        DeleteSelectedNodes();
        return;
    }
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(kSelectNode(), caption());
        return;
    }
    if (node->Level() == 0) {
        showMessage(rules::rootNotDeleted(), caption());
        return;
    }
    DeleteSelectedNode();
}

QString TTxtFrm::DeleteQuestion(const QList<TMyTreeNode*>& nodes) const {
    // With the setting on, the files are not gone for good: they go to the desktop's trash
    // when the library window closes.
    QList<const TCxOb*> records;
    for (const TMyTreeNode* node : nodes)
        if (node && node->CodeOb)
            records << node->CodeOb;
    return rules::deleteQuestion(records, app().TrashOnDelete);
}

void TTxtFrm::DeleteSelectedNode() {
    ClearFind(false); // also reached by opening a document whose file is gone
    TMyTreeNode* node = MTV->Selected();
    if (!node || node->Level() == 0)
        return;
    DeleteNodes({node});
}

void TTxtFrm::DeleteNodes(const QList<TMyTreeNode*>& nodes) {
    if (showMessage(DeleteQuestion(nodes), caption(), MsgIcon::Question, MbYes | MbNo, MbNo) !=
        MbYes)
        return;
    // The records go into the undo history, and the documents' files into the holding
    // folder, so that both can come back.
    std::vector<RecordPath> paths;
    for (const TMyTreeNode* node : nodes)
        paths.push_back(UndoStack::PathOf(node));
    const EditOutcome removed = Undo().Editor().Remove(std::move(paths));
    if (refused(removed.refused))
        return;
    for (qsizetype i = 0; i < removed.unheld.size(); ++i)
        showMessage(rules::fileNotDeleted(), caption(), MsgIcon::Error);
}

void TTxtFrm::N_MoveUpClick() {
    TMyTreeNode* node = MTV->Selected();
    const TCxOb* moved = recordOf(node);
    if (node && Undo().Editor().MoveBy(UndoStack::PathOf(node), -1).done())
        RebuildTree(moved);
}

void TTxtFrm::N_MoveDownClick() {
    TMyTreeNode* node = MTV->Selected();
    const TCxOb* moved = recordOf(node);
    if (node && Undo().Editor().MoveBy(UndoStack::PathOf(node), +1).done())
        RebuildTree(moved);
}

void TTxtFrm::N_FullExpandClick() {
    MTV->FullExpand();
}

void TTxtFrm::N_FullCollapseClick() {
    MTV->FullCollapse();
}

void TTxtFrm::pm_OneLevelClick() {
    MTV->FullExpand();
    TMyTreeNode* root = MTV->ItemsCount() > 0 ? MTV->ItemAt(0) : nullptr;
    if (!root)
        return;
    for (int i = 0; i < root->Count(); ++i)
        root->Item(i)->SetExpanded(false);
}
