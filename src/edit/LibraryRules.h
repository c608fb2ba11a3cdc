#pragma once
// The rules every change to a library keeps, and the words it says when it refuses one: one
// place for the window's commands, its selections and drops, and the command line.
#include "RecordPath.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Why a change was not made, said as the library window says it.
struct Refusal {
    QString message;
    // Said under "提示" rather than the library window's own caption.
    bool hint = false;
    bool error = false; // said as an error, not as a notice
};

namespace rules {

// The caption of the library window's notices.
QString caption();
QString selectNode();     // no node chosen
QString rootNotDeleted(); // the root among what is to be deleted
QString rootNotRenamed(); // a rename of the root
QString rootNotMoved();   // the root moved
QString noFolderBelowDocument();
QString noFolderBeforeRoot();
QString noFolderBeforeDocument();
QString intoOwnSubtree();   // a folder moved into itself
QString tooDeep();          // a folder list deeper than the library can be read back
QString nameTooLong();      // a document's file name longer than the file system takes
QString renameFailed();     // a document's file could not be renamed
QString fileNotDeleted();   // a deleted document's file could not be taken away
QString rootNotCopied();    // the root copied
QString noIdentifierLeft(); // the library's counter has no document identifier left
// The documents left out of a copy because their files could not be copied (the first twenty
// named, each on a line of its own).
QString filesNotCopied(const QStringList& documents);

// The question asked before records are deleted: how many, and of how many documents, and
// where their files go (trash: to the desktop's trash when the library closes).
QString deleteQuestion(const QList<const TCxOb*>& records, bool trash);

// Whether a folder (self, or a new one when nullptr) may be named name among siblings.
std::optional<Refusal> folderName(const QString& name, const tcxlist* siblings, const TCxOb* self);
// Whether a document of kind (self, or a new one when nullptr) may be named name among
// siblings; stored is set to the name as it reads back from the library file.
std::optional<Refusal> documentName(const QString& name, TDocType kind, const tcxlist* siblings,
                                    const TCxOb* self, QString* stored);
// Whether a folder at depth (the top-level list is depth 1) can hold a child list with
// nested more lists below it.
std::optional<Refusal> fitsBelow(int depth, int nested);

} // namespace rules
