#pragma once
// The undo history of the open library: every change a command makes to the records, the
// tree and the document files, kept as steps that can be taken back and done again, from the
// library's opening until its window closes.
//
// A step is a list of changes, each small and exact: a record (with everything below it)
// arrived at a place or left it, moved within its list, was renamed, or a document file came
// in or was renamed. A place is a path of indexes from the library's top-level list; paths
// stay valid because steps are only ever taken back in the reverse order of their making.
// Each change also remembers its record, so that a history that has fallen out of step with
// the records is noticed rather than applied to the wrong record.
//
// Files keep in step with records: a record that leaves takes its documents' files to the
// holding folder (DocFolder), and brings them back when it arrives again, byte for byte under
// their own names. The files the history may still bring back stay held across saves
// (KeepHeldFiles) until the window closes.
//
// Taking a step back or doing it again costs what the step changed: the records and nodes of
// the subtrees it moved, and their files, never a walk over the library.
#include "DataStruc.h"

#include <QList>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class DocFolder;
class TMyTreeNode;
class TTxtFrm;

// Indexes from the library's top-level list down to a record.
using RecordPath = std::vector<int>;

class UndoStack {
public:
    explicit UndoStack(TTxtFrm& frm);
    ~UndoStack();
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    // What a command's changes are called in the menu ("删除", "批量导入"): the changes
    // recorded while a scope is open make one step under its verb. An inner scope (a repair
    // of the check, run inside the check's dialog) makes steps of its own.
    class Scope {
    public:
        Scope(UndoStack& stack, const QString& verb);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        UndoStack& stack_;
    };

    // Whether the documents of a record that arrives or leaves bring or take their files:
    // Travel for imports, copies and deletes; Stay for moves, whose files do not change.
    enum class Files { Travel, Stay };

    // The changes, recorded by the commands after they made them.
    // node's record arrived where node stands; madeList: its folder got its child list for it.
    void Arrived(TMyTreeNode* node, bool madeList, Files files = Files::Travel);
    // record arrived in the child list of the folder (or root) shown by owner, before the tree
    // was rebuilt; madeList as above.
    void ArrivedIn(TMyTreeNode* owner, const TCxOb* record, bool madeList,
                   Files files = Files::Travel);
    // record arrived at the end of the library's top-level list, while the tree is down.
    void ArrivedAtTop(const TCxOb* record, Files files);
    // Takes node's record out of the library and its node out of the tree, into the history.
    // Files::Travel holds its documents' files; a file that cannot be held is said
    // ("删除文件出错！") and stays, and the record goes all the same.
    void Remove(TMyTreeNode* node, Files files);
    // Takes the records out of their lists while the tree is down (the check's repairs),
    // their files staying where they are. Each is given with the list that holds it.
    void RemoveRecords(const std::vector<std::pair<tcxlist*, const TCxOb*>>& records);
    // The record at index from of the list shown by parent now stands at index to.
    void Moved(TMyTreeNode* parent, int from, int to);
    // node's record was renamed from oldName; fileRenamed: its document file went with it.
    void Renamed(TMyTreeNode* node, const QByteArray& oldName, bool fileRenamed);
    // A document file of the folder came in (the check's relink copies one).
    void FileAdded(const QString& fileName);
    // A file of the folder was renamed (the check registers files under the library's names).
    void FileRenamed(const QString& from, const QString& to);

    bool CanUndo() const { return !done_.empty(); }
    // How many steps can be taken back.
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
    // renamed, or the folder a record left (empty: the root); to be shown.
    const RecordPath& Changed() const { return changed_; }
    // The nodes of every record the last Undo or Redo put back or renamed, and of the folders
    // records left (a step of several records: all of them, to be selected together).
    QList<TMyTreeNode*> ChangedNodes() const;
    // The node of the record at path; nullptr while the tree is down or has no such node.
    TMyTreeNode* NodeAt(const RecordPath& path) const;

    // Forgets every step (the window closes); what only the history held is ended later.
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
    DocFolder docFolder() const;

    TTxtFrm& frm_;
    std::deque<std::unique_ptr<Step>> done_;
    std::deque<std::unique_ptr<Step>> undone_;
    std::unique_ptr<Step> pending_;
    std::vector<QString> verbs_; // the open scopes, innermost last
    RecordPath changed_;
    // Where the last Undo or Redo changed the library, each with the record expected there
    // (nullptr: the root).
    std::vector<std::pair<RecordPath, const TCxOb*>> changedAll_;
    bool applying_ = false;
    bool outOfStep_ = false; // the last Undo or Redo found the history out of step
};
