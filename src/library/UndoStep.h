#pragma once
// The parts of the undo history that its two source files share: the change and the step,
// and the walk over a record's subtree.
#include "TxtTreeOps.h"
#include "UndoStack.h"

#include <QCoreApplication>

struct UndoStack::Change {
    enum class Kind { Arrive, Leave, Move, Rename, FileIn, FileRename };
    Kind kind = Kind::Arrive;
    // Arrive, Leave: where the record stands while it is in the library; Move: where it went;
    // Rename: the record.
    RecordPath at;
    int from = 0;                  // Move: its index before, in the same list
    const TCxOb* record = nullptr; // the record changed, to check the history is in step
    std::unique_ptr<TCxOb> out;    // the record while it is out of the library
    bool madeList = false;         // its folder got a child list when it arrived
    bool withFiles = false;        // its documents' files go and come with it
    struct Held {
        QString file; // the document's file name in the folder
        QString held; // its name in the holding folder while held; empty: no file
    };
    std::vector<Held> held;
    QByteArray name;          // Rename: the name the record does not carry now
    bool fileRenamed = false; // Rename: the document's file follows the name
    QString file;             // FileIn: the file; FileRename: its name after
    QString other;            // FileIn: its name while held; FileRename: its name before
    bool fileHeld = false;    // FileIn: the file is held now
};

struct UndoStack::Step {
    QString verb;
    QString label;
    std::vector<Change> changes;
};

namespace undo {

// Calls f on record and every record below it, in tree order.
template <class F> void forSubtree(const TCxOb* record, F f) {
    std::vector<const TCxOb*> stack{record};
    while (!stack.empty()) {
        const TCxOb* r = stack.back();
        stack.pop_back();
        f(r);
        const auto* ob = dynamic_cast<const TCodeOb*>(r);
        if (ob && ob->ChildList)
            for (int i = ob->ChildList->Count(); i-- > 0;)
                stack.push_back(ob->ChildList->at(i));
    }
}

inline QString outOfStepMessage() {
    return QCoreApplication::translate(
        "UndoStack", "撤销记录与信息库对不上，已清除撤销记录，无法再撤销或重做。");
}

inline QString cannotMoveMessage(const QString& file) {
    return QCoreApplication::translate("UndoStack", "无法移动文件“%1”，撤销或重做没有进行。")
        .arg(file);
}

} // namespace undo
