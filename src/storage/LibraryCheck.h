#pragma once
// The health of a library: its records against the files of its document folder. Shared by
// the library window's check and the command-line companion, so it has no widgets.
#include "DataStruc.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// A document record found by the check. The pointers stay valid until the records change.
struct CheckedDocument {
    TCodeOb* record = nullptr;
    tcxlist* parent = nullptr; // the list that holds the record
    QString place;             // folders and name from the top, "项目/子项/计划"
    QString fileName;          // "<name>_<ID>" and the extension of its kind
};

struct SharedFile {
    QString fileName;
    QList<CheckedDocument> documents; // two or more
};

// A document whose text the search could not read: it is found by name only.
struct UnreadableDocument {
    CheckedDocument document;
    QString why; // damaged, encrypted, empty, too-large, unsupported, unreadable, crashed, timeout
};

struct LibraryCheckReport {
    QList<CheckedDocument> missing; // documents whose file is not in the folder, nor held
    // Documents whose file waits in the holding folder to be deleted (a delete that was never
    // saved, or cut short): the file is there, so the record is no missing one, but the next
    // save that ends the held files would take it.
    QList<CheckedDocument> held;
    QStringList unregistered; // files in the folder that no record names, sorted
    // Symbolic links in the folder, named by a record or not, sorted. No copy or reading of
    // the library goes through a link (the folder may be shared), so a document whose file is
    // a link has no content of its own.
    QStringList links;
    QList<SharedFile> shared;      // files that several records name
    QList<CheckedDocument> unsafe; // names that would leave the folder; never looked up
    // Documents the search index could not read (see NoteUnreadable); no fault of the library.
    QList<UnreadableDocument> unreadable;
    int documents = 0; // document records checked
    bool clean() const;
    // The report as a JSON object: "clean", "counts", the lists of faults ("missing", "held",
    // "unregistered", "links", "shared", "unsafe") and "unreadable".
    QByteArray toJson() const;
};

// The file name of a document record in its library's folder.
QString documentFileName(const TCodeOb& ob);
// False when a document of this name would lie outside its library's folder: the name
// holds a path separator (either kind) or a NUL.
bool StaysInDocumentFolder(const QString& name);

// Checks records (a library's top-level list) against the files directly in folder and the
// files held for deletion in its holding folder.
LibraryCheckReport CheckLibrary(tcxlist& records, const QString& folder);

// Adds to report the documents of records whose identifier is in why (from the search index),
// with their reason, in tree order; documents whose file is missing are not repeated.
void NoteUnreadable(LibraryCheckReport& report, tcxlist& records,
                    const QHash<qint32, QString>& why);
