// The changes of the undo history: how the commands record them, and how each is taken back
// and done again on the records, the tree and the document files.
#include "UndoStack.h"

#include "AppState.h"
#include "DocFolder.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeOps.h"
#include "TxtTreeU.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "UndoStep.h"

using namespace txtops;
using namespace undo;

namespace {

// The file name of a document record; empty for a folder, a record of another class and a
// name that would not stay in the document folder.
QString fileOf(const TCxOb* record) {
    const auto* ob = dynamic_cast<const TCodeOb*>(record);
    if (!isDocument(ob))
        return QString();
    // Only a document record has a file. Its name in Mc is GBK and is converted before it is
    // checked, then combined with the record's ID and style to give the file name.
    const QString name = fromGbk(ob->Mc);
    if (!isSafeDocumentName(name))
        return QString();
    return DocumentFileName({name, ob->ID, ob->NodeStyle});
}

// The path holds child indices from the top-level list down to node. Walking up gives them deepest
// first, so they are reversed. The root (level 0) adds nothing: its path is empty, and the third
// child of the first top-level folder gives {0, 2}.
RecordPath pathOf(const TMyTreeNode* node) {
    RecordPath path;
    for (; node && node->Level() > 0; node = node->Parent())
        path.push_back(node->Index());
    std::reverse(path.begin(), path.end());
    return path;
}

// The list that holds the record at a path, with the folder record that owns it (nullptr
// for the top-level list); found is false for a path that leads nowhere.
struct Parent {
    bool found = false;
    tcxlist* list = nullptr;
    TCodeOb* owner = nullptr;
};
// Starting at the library's top-level list, every index but the last is followed through a folder
// record's child list. For {0, 2} it returns the child list of top-level record 0, with that
// record as owner. The last index is not checked here. An empty path gives found false. A
// one-index path gives the top list and no owner. list may still be nullptr when the owning folder
// has no child list.
Parent parentOf(const RecordPath& path) {
    Parent p;
    tcxlist* list = app().CurCodeList.get();
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        if (!list || path[i] < 0 || path[i] >= list->Count())
            return p;
        p.owner = dynamic_cast<TCodeOb*>(list->at(path[i]));
        if (!p.owner)
            return p;
        list = p.owner->ChildList.get();
    }
    p.found = !path.empty();
    p.list = list;
    return p;
}

RecordPath parentPath(RecordPath path) {
    // The owner's path is the path without its last index; an empty path stays empty.
    if (!path.empty())
        path.pop_back();
    return path;
}

// Whether something at to keeps a file from being renamed there from from: not the file
// itself, found under another case by a file system that ignores case.
bool inTheWay(const QString& from, const QString& to) {
    return FileOrLinkExists(to) && !SameFileInOtherCase(from, to);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Recording

TMyTreeNode* UndoStack::NodeAt(const RecordPath& path) const {
    TMyTreeView* tree = frm_.MTV;
    if (tree->ItemsCount() == 0)
        return nullptr;
    TMyTreeNode* node = tree->ItemAt(0);
    // A tree taken down for a command (the check's repairs) shows nothing of the records.
    if (node->ChildList != app().CurCodeList.get())
        return nullptr;
    // The tree's first item stands for the top-level list. Once a level has no such child, the
    // rest of the path yields nullptr.
    for (int i : path)
        node = node ? node->Item(i) : nullptr;
    return node;
}

QList<TMyTreeNode*> UndoStack::ChangedNodes() const {
    // A later change of the step may have moved or taken a place noted before: only a node
    // that still shows the record noted there counts.
    QList<TMyTreeNode*> nodes;
    // A null record marks the top-level list, which only the root (empty path) matches. A place
    // noted twice gives its node once.
    for (const auto& [path, record] : changedAll_) {
        TMyTreeNode* node = NodeAt(path);
        if (node && (record ? node->CodeOb == record : path.empty()) && !nodes.contains(node))
            nodes << node;
    }
    return nodes;
}

DocFolder UndoStack::docFolder() const {
    return DocFolder(libraryDocFolder(frm_.LibraryName()));
}

void UndoStack::Arrived(TMyTreeNode* node, bool madeList, Files files) {
    Change c;
    c.kind = Change::Kind::Arrive;
    // The path is read from the node now, so the node and record must already stand at their new
    // place.
    c.at = pathOf(node);
    c.record = node->CodeOb;
    c.madeList = madeList;
    c.withFiles = files == Files::Travel;
    record(std::move(c));
}

void UndoStack::ArrivedIn(TMyTreeNode* owner, const TCxOb* arrived, bool madeList, Files files) {
    const tcxlist* list = owner ? owner->ChildList : nullptr;
    if (!list || !arrived)
        return;
    // Most arrive at the end; a paste onto a document stands before it.
    int index = list->Count() - 1;
    // The search runs from the end, where the arrival usually is; a record not in the list records
    // nothing.
    while (index >= 0 && list->at(index) != arrived)
        --index;
    if (index < 0)
        return;
    Change c;
    c.kind = Change::Kind::Arrive;
    c.at = pathOf(owner);
    c.at.push_back(index);
    c.record = arrived;
    // madeList counts only when the arrival is the list's sole entry, so taking it back can drop
    // the list again.
    c.madeList = madeList && list->Count() == 1;
    c.withFiles = files == Files::Travel;
    record(std::move(c));
}

void UndoStack::ArrivedAtTop(const TCxOb* arrived, Files files) {
    const tcxlist* list = app().CurCodeList.get();
    // Only a record that is now last in the top-level list is recorded. With no owner there,
    // madeList stays false.
    if (!list || list->Count() == 0 || list->at(list->Count() - 1) != arrived)
        return;
    Change c;
    c.kind = Change::Kind::Arrive;
    c.at = {list->Count() - 1};
    c.record = arrived;
    c.withFiles = files == Files::Travel;
    record(std::move(c));
}

void UndoStack::Remove(TMyTreeNode* node, Files files) {
    TMyTreeNode* parent = node->Parent();
    tcxlist* list = parent ? parent->ChildList : nullptr;
    const int index = node->Index();
    const TCxOb* shown = node->CodeOb;
    Change c;
    c.kind = Change::Kind::Leave;
    c.at = pathOf(node);
    c.record = shown;
    c.withFiles = files == Files::Travel;
    // Files are held while the subtree is still whole. A file that cannot be held, or a name that
    // gives no file, is told to the user and noted with an empty held name, which putting back
    // skips.
    if (c.withFiles) {
        const DocFolder folder = docFolder();
        forSubtree(shown, [&](const TCxOb* r) {
            if (!isDocument(dynamic_cast<const TCodeOb*>(r)))
                return;
            const QString file = fileOf(r);
            const std::optional<QString> held = file.isEmpty() ? std::nullopt : folder.holdAs(file);
            if (!held)
                showMessage(QCoreApplication::translate("TTxtFrm", "删除文件出错！"), caption(),
                            MsgIcon::Error);
            c.held.push_back({file, held.value_or(QString())});
        });
    }
    // The node goes first: it points into the record taken below.
    node->Delete();
    if (!list || index >= list->Count() || list->at(index) != shown) {
        Clear(); // nodes and records were out of step: nothing here can be taken back
        return;
    }
    // The record moves into the change, so undo can put it back at the same index.
    c.out = list->TakeOb(index);
    record(std::move(c));
}

// Each pair names a list and a record in it. Each record becomes its own Leave change, without
// files, and no tree node is deleted here.
void UndoStack::RemoveRecords(const std::vector<std::pair<tcxlist*, const TCxOb*>>& records) {
    // Where each list lies, found in one walk over the records.
    QHash<const tcxlist*, RecordPath> lists;
    // A depth-first walk maps every child list reachable from the top-level list to its owner's
    // path.
    std::vector<std::pair<const tcxlist*, RecordPath>> stack{{app().CurCodeList.get(), {}}};
    while (!stack.empty()) {
        auto [list, path] = std::move(stack.back());
        stack.pop_back();
        lists.insert(list, path);
        for (int i = 0; i < list->Count(); ++i)
            if (const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i)); ob && ob->ChildList) {
                RecordPath below = path;
                below.push_back(i);
                stack.emplace_back(ob->ChildList.get(), std::move(below));
            }
    }
    std::vector<RecordPath> paths;
    for (const auto& [list, r] : records) {
        auto it = lists.find(list);
        // A list not reachable from the library, or a record no longer in its list, is skipped.
        if (it == lists.end())
            continue;
        for (int i = 0; i < list->Count(); ++i)
            if (list->at(i) == r) {
                RecordPath path = it.value();
                path.push_back(i);
                paths.push_back(std::move(path));
                break;
            }
    }
    // The last first: taking a record out moves only the records after it.
    std::sort(paths.begin(), paths.end(), std::greater<>());
    for (const RecordPath& path : paths) {
        const Parent p = parentOf(path);
        Change c;
        c.kind = Change::Kind::Leave;
        c.at = path;
        // The record is noted before TakeOb moves it, so a later undo or redo can check that the
        // same record stands there.
        c.record = p.list->at(path.back());
        c.out = p.list->TakeOb(path.back());
        record(std::move(c));
    }
}

// Called after the move: the record now at to is noted, with from as its index in the same list
// before. A to out of range records nothing.
void UndoStack::Moved(TMyTreeNode* parent, int from, int to) {
    const tcxlist* list = parent ? parent->ChildList : nullptr;
    if (!list || to < 0 || to >= list->Count())
        return;
    Change c;
    c.kind = Change::Kind::Move;
    c.at = pathOf(parent);
    c.at.push_back(to);
    c.from = from;
    c.record = list->at(to);
    record(std::move(c));
}

void UndoStack::Renamed(TMyTreeNode* node, const QByteArray& oldName, bool fileRenamed) {
    Change c;
    c.kind = Change::Kind::Rename;
    c.at = pathOf(node);
    c.record = node->CodeOb;
    // The old name stays in raw Mc bytes. rename swaps it with the record's name, so the same
    // change serves both undo and redo.
    c.name = oldName;
    c.fileRenamed = fileRenamed;
    record(std::move(c));
}

void UndoStack::FileAdded(const QString& fileName) {
    Change c;
    c.kind = Change::Kind::FileIn;
    // Nothing is held yet; the file is held only when the change is taken back.
    c.file = fileName;
    record(std::move(c));
}

void UndoStack::FileRenamed(const QString& from, const QString& to) {
    Change c;
    c.kind = Change::Kind::FileRename;
    c.other = from;
    c.file = to;
    record(std::move(c));
}

// ---------------------------------------------------------------------------------------
// Taking back and doing again

namespace {

// Holds the files of the documents in c's record. All or none: on failure the ones held
// are put back.
bool holdFiles(const DocFolder& folder, UndoStack::Change& c, QString* why) {
    c.held.clear();
    bool ok = true;
    // The subtree is walked in tree order and stops at the first document whose file cannot be
    // held. The files held so far are then put back newest first.
    forSubtree(c.record, [&](const TCxOb* r) {
        if (!ok || !isDocument(dynamic_cast<const TCodeOb*>(r)))
            return;
        const QString file = fileOf(r);
        // A document with no usable file name gets an empty held name, which unholdFiles skips,
        // instead of failing the change.
        const std::optional<QString> held = file.isEmpty() ? QString() : folder.holdAs(file);
        if (!held) {
            *why = cannotMoveMessage(file);
            ok = false;
            return;
        }
        c.held.push_back({file, *held});
    });
    if (ok)
        return true;
    for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
        if (!it->held.isEmpty())
            folder.unhold(it->held, it->file);
    c.held.clear();
    return false;
}

// Brings the held files of c back into the folder. All or none.
bool unholdFiles(const DocFolder& folder, UndoStack::Change& c, QString* why) {
    size_t done = 0;
    // Files come back in order. At the first failure the ones already restored are held again,
    // newest first, so the change keeps a held list for a later try. A hold that fails then leaves
    // an empty name, and that file is skipped afterwards.
    for (; done < c.held.size(); ++done) {
        const auto& h = c.held[done];
        if (!h.held.isEmpty() && !folder.unhold(h.held, h.file))
            break;
    }
    if (done == c.held.size()) {
        c.held.clear();
        return true;
    }
    *why = cannotMoveMessage(c.held[done].file);
    while (done-- > 0) {
        auto& h = c.held[done];
        if (!h.held.isEmpty())
            h.held = folder.holdAs(h.file).value_or(QString());
    }
    return false;
}

} // namespace

bool UndoStack::takeOut(Change& c, const RecordPath& at, QString* why) {
    const Parent p = parentOf(at);
    const int index = at.empty() ? -1 : at.back();
    // The record at the place must be the one the change names. Otherwise outOfStep_ is set and
    // nothing is touched.
    if (!p.found || !p.list || index < 0 || index >= p.list->Count() ||
        p.list->at(index) != c.record) {
        *why = outOfStepMessage();
        outOfStep_ = true;
        return false;
    }
    // Files are held before anything else changes, so a failure leaves both library and tree as
    // they were.
    if (c.withFiles && !holdFiles(docFolder(), c, why))
        return false;
    TMyTreeNode* parentNode = NodeAt(parentPath(at));
    // The tree may be down or lack the node; the record list changes all the same.
    if (TMyTreeNode* node = parentNode ? parentNode->Item(index) : nullptr)
        node->Delete();
    c.out = p.list->TakeOb(index);
    // A child list made for the arrival is dropped once it is empty again, both in the folder
    // record and in its node.
    if (c.madeList && p.owner && p.list->Count() == 0) {
        p.owner->ChildList.reset();
        if (parentNode)
            parentNode->ChildList = nullptr;
    }
    // The owner's place is noted. For a top-level record that is the empty path with a null owner,
    // which ChangedNodes maps to the root.
    changed_ = parentPath(at);
    changedAll_.emplace_back(changed_, p.owner);
    return true;
}

bool UndoStack::putBack(Change& c, const RecordPath& at, QString* why) {
    Parent p = parentOf(at);
    const int index = at.empty() ? -1 : at.back();
    // A list is missing only when take-out dropped one it had made. The folder then gets a new
    // list, in the record and in its node.
    const bool needsList = !p.list && c.madeList && p.owner;
    // index may equal the list's count, which appends the record.
    if (!p.found || !c.out || (!p.list && !needsList) || index > (p.list ? p.list->Count() : 0) ||
        index < 0) {
        *why = outOfStepMessage();
        outOfStep_ = true;
        return false;
    }
    if (c.withFiles && !unholdFiles(docFolder(), c, why))
        return false;
    TMyTreeNode* parentNode = NodeAt(parentPath(at));
    if (needsList) {
        p.owner->ChildList = std::make_unique<tcxlist>();
        p.list = p.owner->ChildList.get();
        if (parentNode)
            parentNode->ChildList = p.list;
    }
    // The raw pointer is kept before ownership passes to the list, so the node can be made for it.
    TCxOb* record = c.out.get();
    p.list->InsertOb(index, std::move(c.out));
    if (parentNode)
        frm_.InsertRecordNode(parentNode, index, record);
    changed_ = at;
    changedAll_.emplace_back(at, record);
    return true;
}

bool UndoStack::rename(Change& c, QString* why) {
    const Parent p = parentOf(c.at);
    const int index = c.at.empty() ? -1 : c.at.back();
    if (!p.found || !p.list || index < 0 || index >= p.list->Count() ||
        p.list->at(index) != c.record) {
        *why = outOfStepMessage();
        outOfStep_ = true;
        return false;
    }
    TCxOb* record = p.list->at(index);
    // The new file name is found by trying the stored name on the record and then restoring it.
    // The file is renamed before the record's name changes, so a failure leaves both as they were.
    if (c.fileRenamed) {
        const QString from = fileOf(record);
        QByteArray current = record->Mc;
        record->Mc = c.name;
        const QString to = fileOf(record);
        record->Mc = current;
        const QString folder = docFolder().folder();
        if (from.isEmpty() || to.isEmpty() || inTheWay(folder + from, folder + to) ||
            !QFile::rename(folder + from, folder + to)) {
            *why = cannotMoveMessage(from);
            return false;
        }
    }
    // After the swap the change holds the other name, so a second call reverses the first; that is
    // why applyChange passes no direction here.
    std::swap(record->Mc, c.name);
    if (TMyTreeNode* node = NodeAt(c.at))
        node->SetText(fromGbk(record->Mc));
    changed_ = c.at;
    changedAll_.emplace_back(c.at, record);
    return true;
}

bool UndoStack::applyChange(Change& c, bool forward, QString* why) {
    using K = Change::Kind;
    const DocFolder folder = docFolder();
    switch (c.kind) {
    case K::Arrive:
        // forward true does the change again; false takes it back.
        return forward ? putBack(c, c.at, why) : takeOut(c, c.at, why);
    case K::Leave:
        return forward ? takeOut(c, c.at, why) : putBack(c, c.at, why);
    case K::Move: {
        // A move is a take-out from one place and a put-back at the other, with files left in the
        // folder. For a move from 1 to 3 under {0}, redo takes out {0, 1} and puts it at {0, 3},
        // and undo does the reverse.
        RecordPath before = parentPath(c.at);
        before.push_back(c.from);
        const RecordPath& from = forward ? before : c.at;
        const RecordPath& to = forward ? c.at : before;
        const bool files = c.withFiles;
        // withFiles is switched off only for the move and restored afterwards, so the change's own
        // setting survives.
        c.withFiles = false;
        const bool ok = takeOut(c, from, why) && putBack(c, to, why);
        c.withFiles = files;
        return ok;
    }
    case K::Rename:
        return rename(c, why);
    case K::FileIn:
        // Undo holds the added file away and keeps its held name in other. Redo brings it back
        // only if undo held a file.
        if (forward) {
            if (!c.fileHeld)
                return true; // there was no file to take back
            if (!folder.unhold(c.other, c.file)) {
                *why = cannotMoveMessage(c.file);
                return false;
            }
            c.fileHeld = false;
        } else {
            const std::optional<QString> held = folder.holdAs(c.file);
            if (!held) {
                *why = cannotMoveMessage(c.file);
                return false;
            }
            c.other = *held;
            // An empty held name means there was no file, so redo has nothing to bring back.
            c.fileHeld = !held->isEmpty();
        }
        return true;
    case K::FileRename: {
        // other is the name before and file the name after: redo renames other to file, and undo
        // does the reverse.
        const QString from = folder.folder() + (forward ? c.other : c.file);
        const QString to = folder.folder() + (forward ? c.file : c.other);
        if (inTheWay(from, to) || !QFile::rename(from, to)) {
            *why = cannotMoveMessage(QFileInfo(from).fileName());
            return false;
        }
        return true;
    }
    }
    // Reached only for a kind the switch does not list.
    return false;
}
