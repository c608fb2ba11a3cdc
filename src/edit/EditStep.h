#pragma once
// The parts of the undo history that its source files share: the change and the step.
#include "EditHistory.h"

#include <QByteArray>
#include <QCoreApplication>

struct EditHistory::Change {
    enum class Kind { Arrive, Leave, Move, Rename, FileIn, FileRename };
    Kind kind = Kind::Arrive;
    // Arrive, Leave: where the record stands while it is in the library; Move: where it went;
    // Rename: the record.
    RecordPath at;
    RecordPath from;               // Move: where it stood before
    const TCxOb* record = nullptr; // the record changed, to check the history is in step
    std::unique_ptr<TCxOb> out;    // the record while it is out of the library
    bool madeList = false;         // its folder (Move: at its new place) got a child list for it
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

struct EditHistory::Step {
    QString verb;
    QString label;
    std::vector<Change> changes;
};

namespace edit {

inline QString outOfStepMessage() {
    return QCoreApplication::translate(
        "UndoStack", "撤销记录与信息库对不上，已清除撤销记录，无法再撤销或重做。");
}

inline QString cannotMoveMessage(const QString& file) {
    return QCoreApplication::translate("UndoStack", "无法移动文件“%1”，撤销或重做没有进行。")
        .arg(file);
}

// The file name of a document record; empty for a folder, a record of another class and a
// name that would not stay in the document folder.
QString fileOf(const TCxOb* record);

} // namespace edit
