// The changes of the undo history: how they are recorded, and how each is taken back and
// done again on the records and the document files, the view told of each.
#include "EditHistory.h"

#include "DocFiles.h"
#include "DocFolder.h"
#include "DocImport.h"
#include "EditStep.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryView.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

using namespace edit;

// Gives an empty string for a record that is not a document or whose name, converted from GBK, is
// not a plain file name; otherwise the name DocumentFileName builds from that name, the ID and the
// NodeStyle.
QString edit::fileOf(const TCxOb* record) {
    if (!isDocument(record))
        return QString();
    const auto* ob = static_cast<const TCodeOb*>(record);
    const QString name = fromGbk(ob->Mc);
    if (!IsPlainFileName(name))
        return QString();
    return DocumentFileName({name, ob->ID, ob->NodeStyle});
}

namespace {

// Whether something at to keeps a file from being renamed there from from: not the file
// itself, found under another case by a file system that ignores case.
bool inTheWay(const QString& from, const QString& to) {
    return FileOrLinkExists(to) && !SameFileInOtherCase(from, to);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Recording

void EditHistory::Arrived(const RecordPath& at, bool madeList, Files files) {
    // Records a record that has already arrived at `at`; a path that does not address an existing
    // record records nothing.
    const ParentOf p = parentOf(Records(), at);
    if (!p.found || !p.list || at.back() < 0 || at.back() >= p.list->Count())
        return;
    Change c;
    c.kind = Change::Kind::Arrive;
    c.at = at;
    c.record = p.list->at(at.back());
    // Counts as having made the list only when the record is alone in it, so taking it back may
    // drop that list again.
    c.madeList = madeList && p.list->Count() == 1;
    c.withFiles = files == Files::Travel;
    record(std::move(c));
}

// Takes the record at `at` out and records it. When files travel, each document file in the
// subtree is held first. A document with no plain file name, or whose file could not be held, is
// reported in unheld under its file name, or its record name when it has none. It still gets an
// entry with an empty held name, which unholdFiles passes over.
EditHistory::Removal EditHistory::Remove(const RecordPath& at, Files files) {
    Removal result;
    const ParentOf p = parentOf(Records(), at);
    if (!p.found || !p.list || at.back() < 0 || at.back() >= p.list->Count()) {
        Clear(); // the caller and the records were out of step: nothing can be taken back
        return result;
    }
    const TCxOb* shown = p.list->at(at.back());
    Change c;
    c.kind = Change::Kind::Leave;
    c.at = at;
    c.record = shown;
    c.withFiles = files == Files::Travel;
    if (c.withFiles) {
        const DocFolder folder = Folder();
        forSubtree(shown, [&](const TCxOb* r) {
            if (!isDocument(r))
                return;
            const QString file = fileOf(r);
            const std::optional<QString> held = file.isEmpty() ? std::nullopt : folder.holdAs(file);
            if (!held)
                result.unheld << (file.isEmpty() ? fromGbk(r->Mc) : file);
            c.held.push_back({file, held.value_or(QString())});
        });
    }
    // The view is told while the path still addresses the record, before the take.
    if (view_)
        view_->leaving(at);
    c.out = p.list->TakeOb(at.back());
    result.removed = true;
    record(std::move(c));
    return result;
}

// Pairs whose list is not below Records(), or whose record is no longer in that list, are skipped.
// No file is held for these removals.
void EditHistory::RemoveRecords(const std::vector<std::pair<tcxlist*, const TCxOb*>>& records) {
    // Where each list lies, found in one walk over the records.
    QHash<const tcxlist*, RecordPath> lists;
    std::vector<std::pair<const tcxlist*, RecordPath>> stack{{Records(), {}}};
    while (!stack.empty()) {
        auto [list, path] = std::move(stack.back());
        stack.pop_back();
        if (!list)
            continue;
        lists.insert(list, path);
        for (int i = 0; i < list->Count(); ++i)
            if (const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i)); ob && ob->ChildList)
                stack.emplace_back(ob->ChildList.get(), childPath(path, i));
    }
    std::vector<RecordPath> paths;
    for (const auto& [list, r] : records) {
        auto it = lists.find(list);
        if (it == lists.end())
            continue;
        for (int i = 0; i < list->Count(); ++i)
            if (list->at(i) == r) {
                paths.push_back(childPath(it.value(), i));
                break;
            }
    }
    // The last first: taking a record out moves only the records after it.
    std::sort(paths.begin(), paths.end(), std::greater<>());
    // For example, with paths {0,2} and {0,5}, taking {0,5} out first leaves {0,2} still pointing
    // at its record.
    for (const RecordPath& path : paths) {
        const ParentOf p = parentOf(Records(), path);
        Change c;
        c.kind = Change::Kind::Leave;
        c.at = path;
        c.record = p.list->at(path.back());
        if (view_)
            view_->leaving(path);
        c.out = p.list->TakeOb(path.back());
        record(std::move(c));
    }
}

// Records a move within one list that has already been done; the record is read at its new place,
// to.
void EditHistory::Moved(const RecordPath& parent, int from, int to) {
    const tcxlist* list = listAt(Records(), parent);
    if (!list || to < 0 || to >= list->Count())
        return;
    Change c;
    c.kind = Change::Kind::Move;
    c.at = childPath(parent, to);
    c.from = childPath(parent, from);
    c.record = list->at(to);
    record(std::move(c));
}

// Does the move itself, then records it only if both steps succeeded; applying_ is set for the
// duration and restored afterwards.
bool EditHistory::Move(const RecordPath& from, const RecordPath& to) {
    const TCxOb* moved = anyRecordAt(Records(), from);
    if (!moved || to.empty())
        return false;
    Change c;
    c.kind = Change::Kind::Move;
    c.at = to;
    c.from = from;
    c.record = moved;
    QString why;
    const bool wasApplying = applying_;
    applying_ = true;
    bool ok = takeOut(c, from, &why);
    if (ok) {
        const ParentOf p = parentOf(Records(), to);
        // The target's parent exists but has no child list yet, so putBack makes one and the
        // change remembers it.
        c.madeList = p.found && !p.list && p.owner;
        if (!putBack(c, to, &why)) {
            c.madeList = false;
            // No new list is wanted at the old place, so madeList is cleared before the record is
            // put back there.
            putBack(c, from, &why); // back where it was
            ok = false;
        }
    }
    applying_ = wasApplying;
    changedAll_.clear();
    if (ok)
        record(std::move(c));
    return ok;
}

// The old name is kept in c.name; rename() swaps it with the current one, so the same change
// serves both directions.
void EditHistory::Renamed(const RecordPath& at, const QByteArray& oldName, bool fileRenamed) {
    Change c;
    c.kind = Change::Kind::Rename;
    c.at = at;
    c.record = recordAt(Records(), at);
    c.name = oldName;
    c.fileRenamed = fileRenamed;
    if (c.record)
        record(std::move(c));
}

void EditHistory::FileAdded(const QString& fileName) {
    Change c;
    c.kind = Change::Kind::FileIn;
    c.file = fileName;
    record(std::move(c));
}

// other holds the old file name and file the new one; FileRename in applyChange reads them that
// way.
void EditHistory::FileRenamed(const QString& from, const QString& to) {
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
bool holdFiles(const DocFolder& folder, EditHistory::Change& c, QString* why) {
    c.held.clear();
    bool ok = true;
    forSubtree(c.record, [&](const TCxOb* r) {
        if (!ok || !isDocument(r))
            return;
        const QString file = fileOf(r);
        // A document without a plain file name holds nothing and does not fail the whole; its
        // empty held name is skipped when rolling back and when unholding.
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
    // Rolls back in reverse order, so the files held last are put back first.
    for (auto it = c.held.rbegin(); it != c.held.rend(); ++it)
        if (!it->held.isEmpty())
            folder.unhold(it->held, it->file);
    c.held.clear();
    return false;
}

// Brings the held files of c back into the folder. All or none.
bool unholdFiles(const DocFolder& folder, EditHistory::Change& c, QString* why) {
    // If the second of three files fails to come back, the first is held again under a fresh held
    // name, and the rest keep the names they were held under.
    size_t done = 0;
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

// Fails, marking the history out of step, unless the record at the path is the very record the
// change names. Files are held before the record leaves, so a failure there leaves the records
// untouched.
bool EditHistory::takeOut(Change& c, const RecordPath& at, QString* why) {
    const ParentOf p = parentOf(Records(), at);
    const int index = at.empty() ? -1 : at.back();
    if (!p.found || !p.list || index < 0 || index >= p.list->Count() ||
        p.list->at(index) != c.record) {
        *why = outOfStepMessage();
        outOfStep_ = true;
        return false;
    }
    if (c.withFiles && !holdFiles(Folder(), c, why))
        return false;
    if (view_)
        view_->leaving(at);
    c.out = p.list->TakeOb(index);
    // The child list made for the record is dropped only once the record's leaving empties it.
    if (c.madeList && p.owner && p.list->Count() == 0) {
        p.owner->ChildList.reset();
        if (view_)
            view_->listChanged(parentPath(at), nullptr);
    }
    // changed_ keeps the place of the latest step; changedAll_ collects every place touched, and
    // Move clears it after its steps.
    changed_ = parentPath(at);
    changedAll_.emplace_back(changed_, p.owner);
    return true;
}

// index may equal the list's count, which appends. Files come back before the record goes in, so
// their failure changes no record.
bool EditHistory::putBack(Change& c, const RecordPath& at, QString* why) {
    ParentOf p = parentOf(Records(), at);
    const int index = at.empty() ? -1 : at.back();
    // The parent has no list, but the change made one for the record, so one is made again.
    const bool needsList = !p.list && c.madeList && p.owner;
    if (!p.found || !c.out || (!p.list && !needsList) || index > (p.list ? p.list->Count() : 0) ||
        index < 0) {
        *why = outOfStepMessage();
        outOfStep_ = true;
        return false;
    }
    if (c.withFiles && !unholdFiles(Folder(), c, why))
        return false;
    if (needsList) {
        p.owner->ChildList = std::make_unique<tcxlist>();
        p.list = p.owner->ChildList.get();
        if (view_)
            view_->listChanged(parentPath(at), p.list);
    }
    // The pointer is taken before the move, because c.out is empty afterwards.
    TCxOb* record = c.out.get();
    p.list->InsertOb(index, std::move(c.out));
    if (view_)
        view_->arrived(at, record);
    changed_ = at;
    changedAll_.emplace_back(at, record);
    return true;
}

bool EditHistory::rename(Change& c, QString* why) {
    const ParentOf p = parentOf(Records(), c.at);
    const int index = c.at.empty() ? -1 : c.at.back();
    if (!p.found || !p.list || index < 0 || index >= p.list->Count() ||
        p.list->at(index) != c.record) {
        *why = outOfStepMessage();
        outOfStep_ = true;
        return false;
    }
    TCxOb* record = p.list->at(index);
    // The target file name is computed by briefly giving the record the name it is about to take,
    // then restoring its current one.
    if (c.fileRenamed) {
        const QString from = fileOf(record);
        QByteArray current = record->Mc;
        record->Mc = c.name;
        const QString to = fileOf(record);
        record->Mc = current;
        const QString folder = Folder().folder();
        if (from.isEmpty() || to.isEmpty() || inTheWay(folder + from, folder + to) ||
            !QFile::rename(folder + from, folder + to)) {
            *why = cannotMoveMessage(from);
            return false;
        }
    }
    // After the swap, c.name holds the name just replaced, so the next apply in either direction
    // reverses this one.
    std::swap(record->Mc, c.name);
    if (view_)
        view_->renamed(c.at, record);
    changed_ = c.at;
    changedAll_.emplace_back(c.at, record);
    return true;
}

// forward does the change again; otherwise it is taken back. Arrive and Leave are mirror images of
// each other.
bool EditHistory::applyChange(Change& c, bool forward, QString* why) {
    using K = Change::Kind;
    const DocFolder folder = Folder();
    switch (c.kind) {
    case K::Arrive:
        return forward ? putBack(c, c.at, why) : takeOut(c, c.at, why);
    case K::Leave:
        return forward ? takeOut(c, c.at, why) : putBack(c, c.at, why);
    case K::Move: {
        // The files stay; a child list made for the record at its new place goes when the
        // record leaves that place empty, and comes again when it returns.
        const RecordPath& from = forward ? c.from : c.at;
        const RecordPath& to = forward ? c.at : c.from;
        const bool files = c.withFiles;
        const bool madeList = c.madeList;
        c.withFiles = false;
        // Only when taking back can leaving the new place drop the list made there; leaving the
        // old place must never drop a list.
        c.madeList = madeList && !forward;
        bool ok = takeOut(c, from, why);
        // Only doing the move again makes the list at the new place.
        c.madeList = madeList && forward;
        if (ok && !putBack(c, to, why)) {
            c.madeList = false;
            QString ignored;
            putBack(c, from, &ignored); // back where it was, as the step found it
            ok = false;
        }
        c.withFiles = files;
        c.madeList = madeList;
        return ok;
    }
    case K::Rename:
        return rename(c, why);
    // Taking back holds the added file away and keeps its held name in other. An empty held name
    // marks that there was no file, so doing it again has nothing to bring back.
    case K::FileIn:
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
            c.fileHeld = !held->isEmpty();
        }
        return true;
    case K::FileRename: {
        // Doing it again renames other to file; taking it back renames file to other.
        const QString from = folder.folder() + (forward ? c.other : c.file);
        const QString to = folder.folder() + (forward ? c.file : c.other);
        if (inTheWay(from, to) || !QFile::rename(from, to)) {
            *why = cannotMoveMessage(QFileInfo(from).fileName());
            return false;
        }
        return true;
    }
    }
    // Reached only by a kind that no case above handles.
    return false;
}
