/*
 * Editing commands of the library engine: making and inserting folders, making a path of folders,
 * renaming, deleting and moving records. Each command checks its whole request against the records
 * and the rules first. A failed check returns an EditOutcome whose refused holds the reason, or an
 * empty message through unchanged, and nothing is changed. Otherwise the command changes the
 * records and reports them to the view and to the history: directly through Arrived or Renamed, or
 * through history_.Remove and history_.Move, which make the change themselves. out.at then holds
 * the paths where the results stand once the command is done.
 */
#include "LibraryEditor.h"

#include "DocFiles.h"
#include "DocFolder.h"
#include "EditStep.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryPaths.h"
#include "LibraryView.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

using namespace edit;

namespace {

EditOutcome refused(Refusal why) {
    EditOutcome out;
    out.refused = std::move(why);
    return out;
}

// A refusal carrying a message; error set marks a failure rather than a rule refusal, as Rename
// uses when the file cannot be renamed.
EditOutcome refused(const QString& message, bool error = false) {
    return refused(Refusal{message, false, error});
}

// Nothing to do, and nothing to say.
EditOutcome unchanged() {
    return refused(QString());
}

// The record comes without a child list: MakeFolder gives it one, InsertFolder leaves it without.
std::unique_ptr<TCodeOb> folderRecord(const QString& name) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = TDocType::DtFolder;
    return ob;
}

bool isFolder(const TCodeOb* ob) {
    return ob && ob->NodeStyle == TDocType::DtFolder;
}

// path after the record at gone left its list.
void shiftAfterRemove(RecordPath& path, const RecordPath& gone) {
    // Only a path that runs through the same list as gone, at a later index, moves up one.
    // Example: gone {1,2} turns {1,5,0} into {1,4,0}, while {1,2,3} and {0,5} stay. gone must not
    // be empty, or its size less one wraps round.
    const size_t i = gone.size() - 1;
    if (path.size() > i && std::equal(gone.begin(), gone.begin() + long(i), path.begin()) &&
        path[i] > gone[i])
        --path[i];
}

// path after a record arrived at came.
void shiftAfterInsert(RecordPath& path, const RecordPath& came) {
    // The record at the insert index itself is pushed down, hence the greater-or-equal test.
    // Example: came {0,3} turns {0,3} into {0,4} and leaves {0,2}.
    const size_t i = came.size() - 1;
    if (path.size() > i && std::equal(came.begin(), came.begin() + long(i), path.begin()) &&
        path[i] >= came[i])
        ++path[i];
}

} // namespace

// ---------------------------------------------------------------------------------------
// Folders

std::optional<Refusal> LibraryEditor::CanMakeFolderIn(const RecordPath& parent) const {
    // The checks run in order: no library, a parent that leads nowhere (no message), a document as
    // parent, then depth.
    if (!Records())
        return Refusal{};
    const TCodeOb* ob = parent.empty() ? nullptr : recordAt(Records(), parent);
    if (!parent.empty() && !ob)
        return Refusal{};
    if (!parent.empty() && !isFolder(ob))
        return Refusal{rules::noFolderBelowDocument()};
    // The new folder brings a list of its own one level below the parent's.
    if (auto why = rules::fitsBelow(int(parent.size()) + 1, 1))
        return why;
    return std::nullopt;
}

// No depth check is made, as the inserted folder gets no child list of its own.
std::optional<Refusal> LibraryEditor::CanInsertFolderBefore(const RecordPath& before) const {
    if (before.empty())
        return Refusal{rules::noFolderBeforeRoot()};
    const TCodeOb* ob = recordAt(Records(), before);
    if (!ob)
        return Refusal{};
    if (!isFolder(ob))
        return Refusal{rules::noFolderBeforeDocument()};
    return std::nullopt;
}

EditOutcome LibraryEditor::MakeFolder(const RecordPath& parent, const QString& name) {
    if (auto why = CanMakeFolderIn(parent))
        return refused(*why);
    TCodeOb* owner = parent.empty() ? nullptr : recordAt(Records(), parent);
    tcxlist* list = parent.empty() ? Records() : owner->ChildList.get();
    // A blank name is checked after the place, so a bad place still reports its reason.
    if (name.trimmed().isEmpty())
        return unchanged();
    if (auto why = rules::folderName(name, list, nullptr))
        return refused(*why);
    auto folder = folderRecord(name);
    folder->ChildList = std::make_unique<tcxlist>(); // a new folder holds a list of its own
    std::vector<std::unique_ptr<TCxOb>> records;
    records.push_back(std::move(folder));
    // Index -1 places the folder last; AddRecords gives the parent a child list when it has none
    // and records the arrival.
    return AddRecords(parent, -1, std::move(records));
}

EditOutcome LibraryEditor::InsertFolder(const RecordPath& before, const QString& name) {
    if (auto why = CanInsertFolderBefore(before))
        return refused(*why);
    const ParentOf p = parentOf(Records(), before);
    if (!p.found || !p.list)
        return unchanged();
    if (name.trimmed().isEmpty())
        return unchanged();
    if (auto why = rules::folderName(name, p.list, nullptr))
        return refused(*why);
    auto folder = folderRecord(name);
    TCodeOb* inserted = folder.get();
    // The folder standing at before is pushed one down, and the new one takes its path; madeList
    // is false because the list already held it.
    p.list->InsertOb(before.back(), std::move(folder));
    EditOutcome out;
    out.at.push_back(before);
    if (LibraryView* view = history_.View())
        view->arrived(before, inserted);
    history_.Arrived(before, false);
    return out;
}

// A folder that already bears the name exactly is entered rather than made. A refusal part way
// leaves the folders made before it in place. Example: names "a" and "b" under the root, with "a"
// a folder at index 2: at becomes {2}, then "b" is made last in a's list and its path ends in at
// and in made. With no names, out.at holds parent.
EditOutcome LibraryEditor::MakeFolderPath(const RecordPath& parent, const QStringList& names,
                                          std::vector<RecordPath>* made) {
    RecordPath at = parent;
    for (const QString& name : names) {
        const tcxlist* list = listAt(Records(), at);
        int found = -1;
        for (int i = 0; list && i < list->Count(); ++i) {
            if (fromGbk(list->at(i)->Mc) != name)
                continue;
            if (found >= 0)
                return refused(QCoreApplication::translate("LibraryEditor",
                                                           "“%1”有两个同名的结点，无法确定是哪一个")
                                   .arg(name));
            found = i;
        }
        if (found >= 0) {
            if (!isFolder(recordAt(Records(), childPath(at, found))))
                return refused(
                    QCoreApplication::translate("LibraryEditor", "“%1”是文档，不是文件夹")
                        .arg(name));
            at = childPath(at, found);
            continue;
        }
        EditOutcome folder = MakeFolder(at, name);
        if (!folder.done())
            return folder;
        at = folder.at.front();
        if (made)
            made->push_back(at);
    }
    EditOutcome out;
    out.at.push_back(at);
    return out;
}

// ---------------------------------------------------------------------------------------
// Rename

EditOutcome LibraryEditor::Rename(const RecordPath& at, const QString& name) {
    if (at.empty())
        return refused(rules::rootNotRenamed());
    const ParentOf p = parentOf(Records(), at);
    TCodeOb* ob = recordAt(Records(), at);
    if (!ob)
        return unchanged();
    const QString oldName = fromGbk(ob->Mc);
    if (name.isEmpty() || name == oldName)
        return unchanged();
    // The stored bytes are kept, rather than a conversion of oldName, so the history can give back
    // the exact name.
    const QByteArray oldStored = ob->Mc;
    EditOutcome out;
    out.at.push_back(at);
    if (isFolder(ob)) {
        if (auto why = rules::folderName(name, p.list, ob))
            return refused(*why);
        ob->Mc = toGbk(name);
        if (LibraryView* view = history_.View())
            view->renamed(at, ob);
        history_.Renamed(at, oldStored, false);
        return out;
    }
    QString stored;
    if (auto why = rules::documentName(name, ob->NodeStyle, p.list, ob, &stored))
        return refused(*why);
    const QString folder = history_.Folder().folder();
    const QString from = folder + DocumentFileName({oldName, ob->ID, ob->NodeStyle});
    const QString to = folder + DocumentFileName({stored, ob->ID, ob->NodeStyle});
    // When the stored form gives the same file name, nothing is renamed and nothing is recorded.
    if (from == to)
        return unchanged();
    // The file is renamed on disk, or given a second name, before the record changes, so a failure
    // leaves record and file as they were; an old name that is not a plain file name refuses the
    // rename.
    if (!IsPlainFileName(oldName) ||
        !(keepOldNames_ ? SecondName(from, to) : QFile::rename(from, to)))
        return refused(rules::renameFailed(), true);
    if (keepOldNames_)
        keptNames_.push_back({QFileInfo(from).fileName(), QFileInfo(to).fileName()});
    ob->Mc = toGbk(stored);
    if (LibraryView* view = history_.View())
        view->renamed(at, ob);
    // With old names kept, the history is told the file did not follow the name, as the old file
    // is still there.
    history_.Renamed(at, oldStored, !keepOldNames_);
    return out;
}

// ---------------------------------------------------------------------------------------
// Delete

std::vector<RecordPath> LibraryEditor::Tops(std::vector<RecordPath> paths) {
    // Once sorted, equal paths sit together for unique to drop. A path within the last kept top is
    // dropped, so each subtree is named once, by its top.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<RecordPath> tops;
    for (RecordPath& path : paths)
        if (tops.empty() || !isWithin(path, tops.back()))
            tops.push_back(std::move(path));
    return tops;
}

EditOutcome LibraryEditor::Remove(std::vector<RecordPath> paths) {
    std::vector<RecordPath> tops = Tops(std::move(paths));
    // The root is left out quietly when other records were chosen; chosen alone, it is refused
    // below.
    if (!tops.empty() && tops.front().empty())
        tops.erase(tops.begin()); // the root is never deleted
    if (tops.empty())
        return refused(rules::rootNotDeleted());
    // Every path is checked before anything is taken out, so one that leads nowhere removes
    // nothing.
    for (const RecordPath& path : tops)
        if (!anyRecordAt(Records(), path))
            return unchanged();
    EditOutcome out;
    // The last first: taking a record out moves only the records after it, so the place
    // the history keeps for each is where undo leaves it, and undo can show them all.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        EditHistory::Removal removal = history_.Remove(*it, EditHistory::Files::Travel);
        out.unheld << removal.unheld;
        // Each result is the parent of the record taken out; unheld gathers the names of files
        // that could not be held.
        out.at.push_back(parentPath(*it));
    }
    return out;
}

// ---------------------------------------------------------------------------------------
// Moves

EditOutcome LibraryEditor::MoveBy(const RecordPath& at, int step) {
    const ParentOf p = parentOf(Records(), at);
    if (!p.found || !p.list)
        return unchanged();
    const int from = at.back();
    const int to = from + step;
    // A step that would leave the list, or a path past its end, changes nothing. Example: at {0,2}
    // with step -1 targets {0,1}.
    if (from >= p.list->Count() || to < 0 || to >= p.list->Count())
        return unchanged();
    // The record itself moves: the same values, identifiers and child lists a deep copy
    // would carry, without copying a whole subtree.
    const RecordPath target = childPath(parentPath(at), to);
    if (!history_.Move(at, target))
        return unchanged();
    EditOutcome out;
    out.at.push_back(target);
    return out;
}

EditOutcome LibraryEditor::MoveInto(std::vector<RecordPath> sources, const RecordPath& folder,
                                    int index) {
    return MoveInto(std::move(sources), folder, index, rules::intoOwnSubtree());
}

EditOutcome LibraryEditor::MoveInto(std::vector<RecordPath> sources, const RecordPath& folder,
                                    int index, const QString& refusedInside) {
    // Taking only the tops keeps a record from moving both on its own and inside a chosen parent.
    std::vector<RecordPath> tops = Tops(std::move(sources));
    if (!tops.empty() && tops.front().empty())
        return refused(rules::rootNotMoved());
    if (tops.empty())
        return unchanged();
    // Everything is checked before anything changes, so a move happens whole or not at all.
    const TCodeOb* owner = folder.empty() ? nullptr : recordAt(Records(), folder);
    if (!Records() || (!folder.empty() && !isFolder(owner)))
        return unchanged();
    const tcxlist* list = folder.empty() ? Records() : owner->ChildList.get();
    const int count = list ? list->Count() : 0;
    if (index > count)
        return unchanged();
    int nested = 0;
    for (const RecordPath& source : tops) {
        const TCodeOb* ob = recordAt(Records(), source);
        if (!ob)
            return unchanged();
        // A folder inside a source, the source itself included, would take the record into its own
        // subtree.
        if (isWithin(folder, source))
            return refused(refusedInside);
        nested = std::max(nested, NestedLists(*ob));
        // Before one of the records moved: into itself.
        if (index >= 0 && index < count && parentPath(source) == folder && source.back() == index)
            return refused(refusedInside);
    }
    // The deepest nesting among the sources must still fit one level below the target folder.
    if (auto why = rules::fitsBelow(int(folder.size()) + 1, nested))
        return refused(*why);

    EditOutcome out;
    RecordPath into = folder;
    int at = index < 0 ? count : index;
    for (size_t i = 0; i < tops.size(); ++i) {
        const RecordPath from = tops[i];
        // Where things stand once the record has left its place.
        RecordPath target = into;
        // target is the folder's path once from has left, and slot the index, one lower when from
        // stood before it in that same list.
        shiftAfterRemove(target, from);
        int slot = at;
        if (parentPath(from) == into && from.back() < at)
            --slot;
        const RecordPath to = childPath(target, slot);
        if (!history_.Move(from, to))
            return out; // cannot happen: every place was checked
        // Each move shifts the later sources and the results already placed. Example: list A,B,C,D
        // at the root, moving {0} and {2} to the end: A goes to {3}, C's path becomes {1}; C then
        // goes to {3} and A's result becomes {2}, leaving B,D,A,C.
        for (size_t j = i + 1; j < tops.size(); ++j) {
            shiftAfterRemove(tops[j], from);
            shiftAfterInsert(tops[j], to);
        }
        for (RecordPath& done : out.at) {
            shiftAfterRemove(done, from);
            shiftAfterInsert(done, to);
        }
        out.at.push_back(to);
        // The next record goes straight after this one, in the folder as it now stands.
        into = target;
        at = slot + 1;
    }
    return out;
}
