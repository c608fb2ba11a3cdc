#include "UndoStack.h"

#include "AppState.h"
#include "Gbk.h"
#include "MyTV.h"
#include "TxtTreeU.h"

#include <algorithm>

UndoStack::UndoStack(TTxtFrm& frm)
    : frm_(frm), history_([] { return static_cast<tcxlist*>(app().CurCodeList.get()); },
                          [&frm] { return libraryDocFolder(frm.LibraryName()); }) {
    history_.SetView(this);
    history_.onChanged = [this] {
        if (onChanged)
            onChanged();
    };
}

UndoStack::~UndoStack() = default;

RecordPath UndoStack::PathOf(const TMyTreeNode* node) {
    RecordPath path;
    for (; node && node->Level() > 0; node = node->Parent())
        path.push_back(node->Index());
    std::reverse(path.begin(), path.end());
    return path;
}

TMyTreeNode* UndoStack::NodeAt(const RecordPath& path) const {
    TMyTreeNode* node = frm_.MTV->FirstItem();
    if (!node)
        return nullptr;
    // A tree taken down for a command (the check's repairs) shows nothing of the records.
    if (node->ChildList != app().CurCodeList.get())
        return nullptr;
    for (int i : path)
        node = node ? node->Item(i) : nullptr;
    return node;
}

QList<TMyTreeNode*> UndoStack::ChangedNodes() const {
    // A later change of the step may have moved or taken a place noted before: only a node
    // that still shows the record noted there counts.
    QList<TMyTreeNode*> nodes;
    for (const auto& [path, record] : history_.ChangedPlaces()) {
        TMyTreeNode* node = NodeAt(path);
        if (node && (record ? node->CodeOb == record : path.empty()) && !nodes.contains(node))
            nodes << node;
    }
    return nodes;
}

void UndoStack::leaving(const RecordPath& at) {
    if (TMyTreeNode* node = NodeAt(at))
        node->Delete();
}

void UndoStack::arrived(const RecordPath& at, TCxOb* record) {
    if (TMyTreeNode* parent = NodeAt(edit::parentPath(at)))
        frm_.InsertRecordNode(parent, at.back(), record);
}

void UndoStack::renamed(const RecordPath& at, const TCxOb* record) {
    if (TMyTreeNode* node = NodeAt(at))
        node->SetText(fromGbk(record->Mc));
}

void UndoStack::listChanged(const RecordPath& owner, tcxlist* list) {
    if (TMyTreeNode* node = owner.empty() ? nullptr : NodeAt(owner))
        node->ChildList = list;
}
