// Commands on several selected nodes of the library tree: delete, cut and paste, a drag of
// several within the tree (a drag of one is a drag of a selection of one) and the export of
// their documents.
// Each is one command and one step of the undo history. The root is never among the nodes they
// act on, and a node inside a selected folder goes with the folder, once.
#include "TxtTreeU.h"

#include "AppState.h"
#include "ExpAllU.h"
#include "LibraryPaths.h"
#include "Prompter.h"
#include "TxtTreeCopy.h"
#include "TxtTreeOps.h"

#include <QAction>
#include <QCoreApplication>
#include <algorithm>
#include <unordered_set>

using namespace txtops;
using namespace txtcopy;

QList<TMyTreeNode*> TTxtFrm::SelectedTops() const {
    QList<TMyTreeNode*> tops;
    for (TMyTreeNode* n : MTV->SelectedNodes()) {
        if (n->Level() == 0)
            continue;
        bool inside = false;
        for (const TMyTreeNode* p = n->Parent(); p && p->Level() > 0 && !inside; p = p->Parent())
            inside = p->InSelection();
        if (!inside)
            tops << n;
    }
    return tops;
}

// ---------------------------------------------------------------------------------------
// Delete

void TTxtFrm::DeleteSelectedNodes() {
    const QList<TMyTreeNode*> nodes = SelectedTops();
    if (nodes.isEmpty()) {
        showMessage(rules::rootNotDeleted(), caption());
        return;
    }
    DeleteNodes(nodes);
}

// ---------------------------------------------------------------------------------------
// Cut and paste

void TTxtFrm::N_CutClick() {
    const QList<TMyTreeNode*> nodes = SelectedTops();
    if (nodes.isEmpty()) {
        if (MTV->Selected())
            showMessage(tr("对不起!根目录不允许剪切!"), caption());
        return;
    }
    // One clipboard: what was copied before gives way to the cut.
    app().CopyOb.reset();
    app().CopyMore.clear();
    cut_.clear();
    for (const TMyTreeNode* n : nodes)
        cut_.push_back(n->CodeOb);
    N_Paste->setEnabled(true);
}

void TTxtFrm::forgetGoneCut() {
    if (cut_.empty())
        return;
    std::unordered_set<const TCxOb*> present;
    std::vector<const tcxlist*> lists{app().CurCodeList.get()};
    while (!lists.empty()) {
        const tcxlist* list = lists.back();
        lists.pop_back();
        for (int i = 0; list && i < list->Count(); ++i) {
            present.insert(list->at(i));
            if (const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i)); ob && ob->ChildList)
                lists.push_back(ob->ChildList.get());
        }
    }
    std::erase_if(cut_, [&present](const TCxOb* r) { return !present.count(r); });
    if (cut_.empty())
        N_Paste->setEnabled(app().CopyOb != nullptr);
}

void TTxtFrm::pasteCut(TMyTreeNode* target) {
    // The cut nodes, found by their records in the tree as it is now.
    const std::unordered_set<const TCxOb*> cut(cut_.begin(), cut_.end());
    QList<TMyTreeNode*> sources;
    std::vector<TMyTreeNode*> stack{MTV->ItemAt(0)};
    while (!stack.empty()) {
        TMyTreeNode* node = stack.back();
        stack.pop_back();
        if (node->Level() > 0 && cut.count(node->CodeOb)) {
            sources << node; // what lies below goes with it
            continue;
        }
        for (int i = node->Count(); i-- > 0;)
            stack.push_back(node->Item(i));
    }
    if (sources.isEmpty()) {
        cut_.clear();
        N_Paste->setEnabled(app().CopyOb != nullptr);
        return;
    }
    if (!moveRecords(sources, target, false, tr("不能粘贴到剪切的文件夹或文档自身之中！")))
        return;
    cut_.clear();
    N_Paste->setEnabled(app().CopyOb != nullptr);
}

// ---------------------------------------------------------------------------------------
// Moving several

bool TTxtFrm::moveRecords(const QList<TMyTreeNode*>& sources, TMyTreeNode* target,
                          bool keepOriginals, const QString& refusedInside) {
    if (!target || sources.isEmpty())
        return false;
    const Placement place = placeAt(target);
    std::vector<RecordPath> paths;
    bool inStep = true;
    for (const TMyTreeNode* source : sources) {
        paths.push_back(UndoStack::PathOf(source));
        inStep =
            inStep && edit::anyRecordAt(app().CurCodeList.get(), paths.back()) == source->CodeOb;
    }
    if (keepOriginals) {
        const RecordPath at = UndoStack::PathOf(target);
        for (const RecordPath& path : paths)
            if (edit::isWithin(at, path)) {
                showMessage(refusedInside, caption());
                return false;
            }
        std::vector<const TCxOb*> records;
        for (const TMyTreeNode* source : sources)
            records.push_back(source->CodeOb);
        return copyRecords(records, libraryDocFolder(LibraryName()), place, caption());
    }
    // The records themselves move, with their identifiers and files.
    EditOutcome moved;
    if (place.valid() && inStep)
        moved =
            Undo().Editor().MoveInto(std::move(paths), place.folder, place.index, refusedInside);
    else
        moved.refused = Refusal{};
    if (moved.refused && moved.refused->message.isEmpty()) {
        // Nodes and records out of step, or a place that is not there.
        showMessage(tr("拖放位置发生异常,请重新选择拖放位置"), caption());
        return false;
    }
    if (refused(moved.refused))
        return false;
    showArrivedAt(moved.at);
    return true;
}

void TTxtFrm::moveSeveral(QPoint pos) {
    const QList<TMyTreeNode*> sources = SelectedTops();
    if (sources.isEmpty()) {
        showMessage(rules::rootNotMoved(), caption());
        return;
    }
    TMyTreeNode* target = MTV->GetNodeAt(pos);
    if (!target || sources.contains(target))
        return;
    // Onto a document they always move, to stand before it; onto a folder or the root they
    // move unless the settings keep the originals.
    const bool keep = !isDocument(recordOf(target)) && app().IsDelOrgNode != 1;
    moveRecords(sources, target, keep, rules::intoOwnSubtree());
}

void TTxtFrm::showArrivedAt(const std::vector<RecordPath>& paths) {
    if (paths.empty())
        return;
    std::vector<const TCxOb*> records;
    for (const RecordPath& path : paths)
        records.push_back(edit::anyRecordAt(app().CurCodeList.get(), path));
    RebuildTree(records.front());
    TMyTreeNode* first = MTV->Selected();
    TMyTreeNode* parent = first ? first->Parent() : nullptr;
    if (!parent || records.size() == 1)
        return;
    // They all arrived in the list of the first one's folder.
    const std::unordered_set<const TCxOb*> arrived(records.begin(), records.end());
    QList<TMyTreeNode*> nodes;
    for (int i = 0; i < parent->Count(); ++i)
        if (arrived.count(parent->Item(i)->CodeOb))
            nodes << parent->Item(i);
    MTV->SelectNodes(nodes, first);
}

// ---------------------------------------------------------------------------------------
// Export

void TTxtFrm::exportSelection() {
    const QList<TMyTreeNode*> nodes = SelectedTops();
    // The dialog lists the documents of the copies as it lists a folder's: the selected
    // documents, and every document below the selected folders.
    tcxlist records;
    for (const TMyTreeNode* n : nodes)
        if (std::unique_ptr<TCxOb> copy = CopyNodeRecord(n))
            records.AddOb(std::move(copy));
    TExpAllFrm frm(window());
    frm.setWindowTitle(tr("导出选中的文档"));
    frm.LoadObList(&records);
    prompter().execDialog(frm);
}
