#pragma once
// The undo history of an open library: every change made to its records and document files,
// kept as steps that can be taken back and done again, from the library's opening until it
// is closed. The changes of the library engine (LibraryEditor) record themselves here, so an
// undone change is the same whether a click, a drop, a selection or a script made it.
//
// A step is a list of changes, each small and exact: a record (with everything below it)
// arrived at a place or left it, moved within its list, was renamed, or a document file came
// in or was renamed. A place is a RecordPath; paths stay valid because steps are only ever
// taken back in the reverse order of their making. Each change also remembers its record, so
// that a history that has fallen out of step with the records is noticed rather than applied
// to the wrong record.
//
// Files keep in step with records: a record that leaves takes its documents' files to the
// holding folder (DocFolder), and brings them back when it arrives again, byte for byte under
// their own names. The files the history may still bring back stay held across saves
// (HeldFiles) until the library is closed.
//
// Taking a step back or doing it again costs what the step changed: the records of the
// subtrees it moved, and their files, never a walk over the library. What shows the library
// (a LibraryView) is told of every record that leaves, arrives or is renamed.
#include "RecordPath.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class DocFolder;
class LibraryView;

class EditHistory {
public:
    // records: the library's top-level list (nullptr while there is none); docFolder: its
    // document folder. Both asked for when needed, as a library may be read again.
    EditHistory(std::function<tcxlist*()> records, std::function<QString()> docFolder);
    ~EditHistory();
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    void SetView(LibraryView* view) { view_ = view; }
    LibraryView* View() const { return view_; }
    tcxlist* Records() const { return records_(); }
    DocFolder Folder() const;

    // What a change's records are called in the menu ("删除", "批量导入"): the changes
    // recorded while a scope is open make one step under its verb. An inner scope makes steps
    // of its own.
    class Scope {
    public:
        Scope(EditHistory& history, const QString& verb);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        EditHistory& history_;
    };

    // Whether the documents of a record that arrives or leaves bring or take their files:
    // Travel for imports, copies and deletes; Stay for moves, whose files do not change.
    enum class Files { Travel, Stay };

    // The changes, recorded after they were made.
    // The record at `at` arrived there; madeList: its folder got its child list for it.
    void Arrived(const RecordPath& at, bool madeList, Files files = Files::Travel);
    // Takes the record at `at` out of the library (the view told first) into the history.
    // Files::Travel holds its documents' files; the names of the files that could not be
    // held are returned: they stay, and the record goes all the same. false in removed when
    // there is no record at `at` (the history is then cleared: it was out of step).
    struct Removal {
        bool removed = false;
        QStringList unheld;
    };
    Removal Remove(const RecordPath& at, Files files);
    // Takes records out of their lists, their files staying where they are (the check's
    // repairs). Each is given with the list that holds it.
    void RemoveRecords(const std::vector<std::pair<tcxlist*, const TCxOb*>>& records);
    // The record at index from of the folder at parent's list now stands at index to.
    void Moved(const RecordPath& parent, int from, int to);
    // Moves the record at from to stand at to (a path read after it left from), with
    // everything below it; its files stay. The folder at to's parent gets a child list when
    // it has none. False, changing nothing, when either place leads nowhere.
    bool Move(const RecordPath& from, const RecordPath& to);
    // The record at `at` was renamed from oldName; fileRenamed: its document file went too.
    void Renamed(const RecordPath& at, const QByteArray& oldName, bool fileRenamed);
    // A document file of the folder came in (the check's relink copies one).
    void FileAdded(const QString& fileName);
    // A file of the folder was renamed (the check registers files under the library's names).
    void FileRenamed(const QString& from, const QString& to);

    bool CanUndo() const { return !done_.empty(); }
    size_t Depth() const { return done_.size(); }
    bool CanRedo() const { return !undone_.empty(); }
    // The step's name: "删除“会议纪要”", "批量导入 (120 个文档)"; empty when there is none.
    QString UndoLabel() const;
    QString RedoLabel() const;
    // Takes the last step back, or does the last step taken back again. When a file cannot
    // be moved, nothing changes, the step stays, and the reason is returned (else empty).
    QString Undo();
    QString Redo();
    // Where the last Undo or Redo changed the library: the record that arrived, moved or was
    // renamed, or the folder a record left (empty: the root).
    const RecordPath& Changed() const { return changed_; }
    // Every place the last Undo or Redo changed, each with the record expected there
    // (nullptr: the root); a later change of the step may have moved a place noted before.
    const std::vector<std::pair<RecordPath, const TCxOb*>>& ChangedPlaces() const {
        return changedAll_;
    }

    // Forgets every step (the library closes).
    void Clear();
    // The names in the holding folder of the files the history may still bring back.
    QSet<QString> HeldFiles() const;
    // Called after every change of the history (to set the menu items).
    std::function<void()> onChanged;

    struct Change;
    struct Step;

private:
    void record(Change change);
    void commit();
    bool apply(Step& step, bool forward, QString* why);
    bool applyChange(Change& c, bool forward, QString* why);
    bool takeOut(Change& c, const RecordPath& at, QString* why);
    bool putBack(Change& c, const RecordPath& at, QString* why);
    bool rename(Change& c, QString* why);

    std::function<tcxlist*()> records_;
    std::function<QString()> docFolder_;
    LibraryView* view_ = nullptr;
    std::deque<std::unique_ptr<Step>> done_;
    std::deque<std::unique_ptr<Step>> undone_;
    std::unique_ptr<Step> pending_;
    std::vector<QString> verbs_; // the open scopes, innermost last
    RecordPath changed_;
    std::vector<std::pair<RecordPath, const TCxOb*>> changedAll_;
    bool applying_ = false;
    bool outOfStep_ = false; // the last Undo or Redo found the history out of step
};
