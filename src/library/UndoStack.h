#pragma once
// The library window's side of the library engine: the engine's undo history and changes
// (EditHistory, LibraryEditor) over the window's library, and the tree kept in step with
// them. The engine tells this class of every record that leaves, arrives or is renamed, and
// the tree follows.
#include "DataStruc.h"
#include "EditHistory.h"
#include "LibraryEditor.h"
#include "LibraryView.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>

class TMyTreeNode;
class TTxtFrm;

class UndoStack : public LibraryView {
public:
    explicit UndoStack(TTxtFrm& frm);
    ~UndoStack() override;
    UndoStack(const UndoStack&) = delete;
    UndoStack& operator=(const UndoStack&) = delete;

    EditHistory& History() { return history_; }
    LibraryEditor& Editor() { return editor_; }

    // What a command's changes are called in the menu: see EditHistory::Scope.
    class Scope {
    public:
        Scope(UndoStack& stack, const QString& verb) : scope_(stack.history_, verb) {}

    private:
        EditHistory::Scope scope_;
    };

    // Where a node's record stands in the library.
    static RecordPath PathOf(const TMyTreeNode* node);
    // The node of the record at path; nullptr while the tree is down or has no such node.
    TMyTreeNode* NodeAt(const RecordPath& path) const;

    // The check's repairs, recorded in the history as they are made (see EditHistory).
    void RemoveRecords(const std::vector<std::pair<tcxlist*, const TCxOb*>>& records) {
        history_.RemoveRecords(records);
    }
    void FileAdded(const QString& fileName) { history_.FileAdded(fileName); }
    void FileRenamed(const QString& from, const QString& to) { history_.FileRenamed(from, to); }

    bool CanUndo() const { return history_.CanUndo(); }
    size_t Depth() const { return history_.Depth(); }
    bool CanRedo() const { return history_.CanRedo(); }
    QString UndoLabel() const { return history_.UndoLabel(); }
    QString RedoLabel() const { return history_.RedoLabel(); }
    QString Undo() { return history_.Undo(); }
    QString Redo() { return history_.Redo(); }
    const RecordPath& Changed() const { return history_.Changed(); }
    // The nodes of every record the last Undo or Redo put back or renamed, and of the folders
    // records left (a step of several records: all of them, to be selected together).
    QList<TMyTreeNode*> ChangedNodes() const;
    void Clear() { history_.Clear(); }
    QSet<QString> HeldFiles() const { return history_.HeldFiles(); }
    // Called after every change of the history (to set the menu items).
    std::function<void()> onChanged;

    // The tree following the engine.
    void leaving(const RecordPath& at) override;
    void arrived(const RecordPath& at, TCxOb* record) override;
    void renamed(const RecordPath& at, const TCxOb* record) override;
    void listChanged(const RecordPath& owner, tcxlist* list) override;

private:
    TTxtFrm& frm_;
    EditHistory history_;
    LibraryEditor editor_{history_};
};
