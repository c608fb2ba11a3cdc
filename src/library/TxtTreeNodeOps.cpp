// Folder and node commands of the library window: new, insert, rename, delete, move up and
// down, expand and collapse. Each changes the records and the tree together; renaming and
// deleting a document also touch its file. The library file itself is written only when
// the library is saved.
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
    return QCoreApplication::translate("TTxtFrm", "请选择所要操作的结点！");
}

// The list that holds the node's record: its parent's child list (for the root's children
// the library's top-level list). nullptr for the root.
tcxlist* parentList(const TMyTreeNode* node) {
    const TMyTreeNode* parent = node ? node->Parent() : nullptr;
    return parent ? parent->ChildList : nullptr;
}

// Whether a folder (self, or a new one when nullptr) may take name among the records of
// siblings; says why not.
bool folderNameTaken(const QString& name, const tcxlist* siblings, const TCxOb* self) {
    if (!IsAcceptedFolderName(name)) {
        showMessage(illegalCharMessage(), QCoreApplication::translate("TTxtFrm", "提示"));
        return false;
    }
    const QString clash = CaseOnlyClash(siblings, self, name, TDocType::DtFolder);
    if (!clash.isEmpty()) {
        showMessage(CaseOnlyClashMessage(clash), caption());
        return false;
    }
    return true;
}

// The folder name typed into the input box for a new folder among siblings; nullopt when it
// is blank, cancelled or refused.
std::optional<QString> askFolderName(const tcxlist* siblings) {
    const std::optional<QString> name = prompter().inputText(
        caption(), QCoreApplication::translate("TTxtFrm", "请输入文件夹名称"), QString());
    if (!name || name->trimmed().isEmpty() || !folderNameTaken(*name, siblings, nullptr))
        return std::nullopt;
    return name;
}

std::unique_ptr<TCodeOb> folderRecord(const QString& name, bool withChildList) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = TDocType::DtFolder;
    if (withChildList)
        ob->ChildList = std::make_unique<tcxlist>();
    return ob;
}

void bindFolderNode(TMyTreeNode* node, TCodeOb* ob) {
    node->ID = 0;
    node->CodeOb = ob;
    node->ChildList = ob->ChildList.get();
    node->SetImages(ImgTree::FolderClosed, ImgTree::FolderOpen);
}

} // namespace

void TTxtFrm::N_AddNodeClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(tr("请选择所要操作的结点!"), caption());
        return;
    }
    TCodeOb* ob = recordOf(node);
    if (isDocument(ob)) {
        showMessage(tr("文件夹不能增加到文档下!"), caption());
        return;
    }
    // Without a record list (a library whose file could not be read) there is nowhere to
    // put the folder.
    if (node->Level() == 0 ? node->ChildList == nullptr : ob == nullptr)
        return;
    // The new folder brings a list of its own one level below the selected folder's.
    if (!listFitsBelow(node, 1)) {
        showMessage(tooDeepMessage(), caption(), MsgIcon::Error);
        return;
    }
    const std::optional<QString> name = askFolderName(node->ChildList);
    if (!name)
        return;
    const bool madeList = !node->ChildList;
    if (!node->ChildList) {
        ob->ChildList = std::make_unique<tcxlist>();
        node->ChildList = ob->ChildList.get();
    }
    std::unique_ptr<TCodeOb> folder = folderRecord(*name, true);
    TCodeOb* added = folder.get();
    node->ChildList->AddOb(std::move(folder));
    TMyTreeNode* child = MTV->AddChild(node, *name);
    bindFolderNode(child, added);
    Undo().Arrived(child, madeList);
    node->SetExpanded(true);
    child->SetSelected(true);
}

void TTxtFrm::N_InsertNodeClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(kSelectNode(), caption());
        return;
    }
    if (node->Level() == 0) {
        showMessage(tr("根目录不允许插入文件夹！"), caption());
        return;
    }
    if (isDocument(recordOf(node))) {
        showMessage(tr("文件夹不能插入到文档下！"), caption());
        return;
    }
    tcxlist* list = parentList(node);
    if (!list)
        return;
    const std::optional<QString> name = askFolderName(list);
    if (!name)
        return;
    std::unique_ptr<TCodeOb> folder = folderRecord(*name, false);
    TCodeOb* inserted = folder.get();
    list->InsertOb(node->Index(), std::move(folder));
    TMyTreeNode* sibling = MTV->Insert(node, *name);
    bindFolderNode(sibling, inserted);
    Undo().Arrived(sibling, false);
    sibling->SetSelected(true);
}

void TTxtFrm::N_EditNameClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(kSelectNode(), caption());
        return;
    }
    if (node->Level() == 0) {
        showMessage(tr("根目录不允许修改！"), caption());
        return;
    }
    TCodeOb* ob = recordOf(node);
    if (!ob)
        return;
    const QString oldName = fromGbk(ob->Mc);
    const QByteArray oldStored = ob->Mc;
    // Cancel gives back the current name, which changes nothing.
    const QString answer =
        prompter().inputText(tr("更名"), tr("新名称"), node->Text()).value_or(node->Text());
    if (answer.isEmpty() || answer == node->Text())
        return;
    if (isDocument(ob)) {
        if (!isAcceptedDocumentName(answer)) {
            showMessage(illegalCharMessage(), tr("提示"));
            return;
        }
        // The name as it reads back from the library file, so the file keeps matching.
        const QString newName = fromGbk(toGbk(answer));
        if (!documentNameFits(newName, ob->NodeStyle)) {
            showMessage(nameTooLongMessage(), caption());
            return;
        }
        const QString clash = CaseOnlyClash(parentList(node), ob, newName, ob->NodeStyle);
        if (!clash.isEmpty()) {
            showMessage(CaseOnlyClashMessage(clash), caption());
            return;
        }
        const QString from = DocumentPath(oldName, ob->ID, ob->NodeStyle);
        const QString to = DocumentPath(newName, ob->ID, ob->NodeStyle);
        if (!isSafeDocumentName(oldName) || !QFile::rename(from, to)) {
            showMessage(tr("重命名文件失败！"), caption(), MsgIcon::Error);
            return;
        }
        ob->Mc = toGbk(newName);
        node->SetText(newName);
        MTVChange(node); // the location line names the renamed file
        Undo().Renamed(node, oldStored, true);
        return;
    }
    if (!folderNameTaken(answer, parentList(node), ob))
        return;
    ob->Mc = toGbk(answer);
    node->SetText(answer);
    Undo().Renamed(node, oldStored, false);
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
        showMessage(tr("根结点不充许删除！"), caption());
        return;
    }
    DeleteSelectedNode();
}

namespace {
// The documents at every depth below list.
int documentsBelow(const tcxlist* list) {
    int count = 0;
    for (int i = 0; list && i < list->Count(); ++i)
        if (const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i)))
            count += isDocument(ob) ? 1 : documentsBelow(ob->ChildList.get());
    return count;
}
} // namespace

QString TTxtFrm::DeleteQuestion(const QList<TMyTreeNode*>& nodes) const {
    // With the setting on, the files are not gone for good: they go to the desktop's trash
    // when the library window closes.
    const bool trash = app().TrashOnDelete;
    if (nodes.size() > 1) {
        int documents = 0;
        std::vector<const TMyTreeNode*> stack(nodes.begin(), nodes.end());
        while (!stack.empty()) {
            const TMyTreeNode* n = stack.back();
            stack.pop_back();
            documents += n->ID > 0 ? 1 : 0;
            for (int i = 0; i < n->Count(); ++i)
                stack.push_back(n->Item(i));
        }
        return (trash ? tr("删除选中的 %1 项（共 %2 个文档）？相关联文档将移入回收站。")
                      : tr("删除选中的 %1 项（共 %2 个文档）？相关联文档将永久删除，不可恢复。"))
            .arg(nodes.size())
            .arg(documents);
    }
    const TMyTreeNode* node = nodes.value(0);
    if (!node)
        return QString();
    const QString name = node->Text();
    if (isDocument(recordOf(node)))
        return trash ? tr("此操作将删除文档“%1”，其文件将移入回收站，请确认是否删除?").arg(name)
                     : tr("此操作将永久删除文档“%1”，不可恢复，请确认是否删除?").arg(name);
    const TCodeOb* ob = recordOf(node);
    const int documents = documentsBelow(ob ? ob->ChildList.get() : nullptr);
    if (documents == 0)
        return tr("此操作将删除文件夹“%1”（其中没有文档），请确认是否删除?").arg(name);
    return trash ? tr("此操作将删除文件夹“%1”及其中的 %2 个文档，文档将移入回收站，"
                      "请确认是否删除?")
                       .arg(name)
                       .arg(documents)
                 : tr("此操作将永久删除文件夹“%1”及其中的 %2 个文档，不可恢复，"
                      "请确认是否删除?")
                       .arg(name)
                       .arg(documents);
}

void TTxtFrm::DeleteSelectedNode() {
    ClearFind(false); // also reached by opening a document whose file is gone
    TMyTreeNode* node = MTV->Selected();
    if (!node || node->Level() == 0)
        return;
    if (showMessage(DeleteQuestion({node}), caption(), MsgIcon::Question, MbYes | MbNo, MbNo) !=
        MbYes)
        return;
    // The record goes with its node into the undo history, and the documents' files into
    // the holding folder, so that both can come back.
    Undo().Remove(node, UndoStack::Files::Travel);
}

namespace {
// Moves the selected node's record one place within its list; false when it cannot move.
bool moveRecord(TMyTreeNode* node, int step) {
    tcxlist* list = parentList(node);
    if (!list)
        return false;
    const int from = node->Index();
    const int to = from + step;
    if (from >= list->Count() || to < 0 || to >= list->Count())
        return false;
    // The record itself moves: the same values, identifiers and child lists a deep copy
    // would carry, without copying a whole subtree.
    list->InsertOb(to, list->TakeOb(from));
    return true;
}
} // namespace

void TTxtFrm::N_MoveUpClick() {
    TMyTreeNode* node = MTV->Selected();
    const TCxOb* moved = recordOf(node);
    if (moveRecord(node, -1)) {
        Undo().Moved(node->Parent(), node->Index(), node->Index() - 1);
        RebuildTree(moved);
    }
}

void TTxtFrm::N_MoveDownClick() {
    TMyTreeNode* node = MTV->Selected();
    const TCxOb* moved = recordOf(node);
    if (moveRecord(node, +1)) {
        Undo().Moved(node->Parent(), node->Index(), node->Index() + 1);
        RebuildTree(moved);
    }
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
