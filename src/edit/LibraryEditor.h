#pragma once
// The changes people make to an open library's records and document files, each by the
// library's rules (LibraryRules.h) and recorded in its undo history (EditHistory): the window
// turns clicks, keys and drops into these, and juanxia-cli its arguments. A change on one
// record is the change on a selection of one.
//
// Each change checks everything before it changes anything: a refused change leaves records,
// files and history as they were and says why. Records reach the library file only when the
// library is saved; document files change at once, a deleted one going to the holding folder
// (DocFolder) so that the saved records never name a file that is gone.
#include "DocImport.h"
#include "EditHistory.h"
#include "LibraryRules.h"

#include <QFileInfo>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What became of a change.
struct EditOutcome {
    std::optional<Refusal> refused; // set: nothing changed, for this reason
    // Where what the change made or touched stands now (the new folder, the renamed record,
    // the moved records, the folder whose records were deleted).
    std::vector<RecordPath> at;
    // Deletes: the files that could not be taken out of the document folder (their records
    // went all the same).
    QStringList unheld;
    // Copies: the documents left out of the copy because their files could not be copied,
    // each by its path below the copied records (inside the folder copied alone) and its
    // file's extension ("子项/丢失.doc").
    QStringList uncopied;
    bool done() const { return !refused; }
};

// How an import goes (LibraryEditor::Import).
struct ImportOptions {
    // Files left out as duplicates, by the path the walk finds them under (the caller has
    // asked about them or been told to leave them out).
    QSet<QString> skip;
    // The folders are read through listing (which must outlive the import) instead of anew.
    ImportListing* listing = nullptr;
    // The copies are made on threads of their own while the walk goes on.
    bool onThreads = false;
    // Called once for every file walked, whatever becomes of it.
    std::function<void()> onStep;
};

// What became of an import.
struct ImportOutcome {
    // refused: nothing was placed, and the copies the import made are gone again; at: where
    // each record made for a source stands now.
    EditOutcome placed;
    // Every file walked, in order, with what became of it; an Added file's record is the one
    // in the library (nullptr when the import was refused).
    std::vector<ImportedFile> files;
    int added() const;
};

class LibraryEditor {
public:
    explicit LibraryEditor(EditHistory& history) : history_(history) {}

    EditHistory& History() { return history_; }
    tcxlist* Records() const { return history_.Records(); }

    // Whether a new folder can go into the folder at parent (the root for the empty path), or
    // before the record at before; asked before a name is.
    std::optional<Refusal> CanMakeFolderIn(const RecordPath& parent) const;
    std::optional<Refusal> CanInsertFolderBefore(const RecordPath& before) const;
    // A new folder named name at the end of parent's list, or before the record at before.
    EditOutcome MakeFolder(const RecordPath& parent, const QString& name);
    EditOutcome InsertFolder(const RecordPath& before, const QString& name);
    // The folders of names below parent, each made where it is missing (those made added to
    // made); refused when a name is held by a document or by two records.
    EditOutcome MakeFolderPath(const RecordPath& parent, const QStringList& names,
                               std::vector<RecordPath>* made = nullptr);

    // Renames the record at `at`; a document's file follows its name. A name equal to the
    // current one changes nothing and is no refusal.
    EditOutcome Rename(const RecordPath& at, const QString& name);
    // With keep, a renamed document's file is given its new name beside the old one (a hard
    // link, else a copy) instead of being renamed, and the old name is kept in KeptOldNames
    // for whoever saves the records to take away (OpenLibrary): until then the saved records
    // still find their file. The history then takes back the record's name alone.
    void SetKeepOldNames(bool keep) { keepOldNames_ = keep; }
    struct KeptName {
        QString from; // the file's old name in the document folder
        QString to;   // its new one
    };
    const std::vector<KeptName>& KeptOldNames() const { return keptNames_; }
    void ForgetOldNames() { keptNames_.clear(); }

    // The records at paths with everything below them, which need not be given in order; a
    // record inside another of them goes with that one, once. Their documents' files go to
    // the holding folder. The question to ask first is rules::deleteQuestion.
    EditOutcome Remove(std::vector<RecordPath> paths);
    // Of paths, those not inside another of them, in tree order.
    static std::vector<RecordPath> Tops(std::vector<RecordPath> paths);

    // The record at `at` one place up (step -1) or down (+1) its list.
    EditOutcome MoveBy(const RecordPath& at, int step);
    // The records at sources into the folder at folder (the root for the empty path), before
    // its record at index (at the end for -1), in their tree order; their files stay.
    EditOutcome MoveInto(std::vector<RecordPath> sources, const RecordPath& folder, int index = -1);
    // MoveInto, saying refusedInside when the folder lies inside one of the records.
    EditOutcome MoveInto(std::vector<RecordPath> sources, const RecordPath& folder, int index,
                         const QString& refusedInside);

    // Whether records with nested more lists below them can go into the folder at folder (the
    // root for the empty path): asked before their files are made.
    std::optional<Refusal> CanAddInto(const RecordPath& folder, int nested = 0) const;
    // Places records made with their files already in the document folder (an import, a new
    // blank document) in the folder at folder, before its record at index (at the end for -1),
    // in their order; the folder gets a child list when it has none. Undone, the records go
    // and their documents' files to the holding folder. A refused change drops the records:
    // their files are the caller's to take away.
    EditOutcome AddRecords(const RecordPath& folder, int index,
                           std::vector<std::unique_ptr<TCxOb>> records);

    // Files and folders imported by the rules of every import (DocImport.h) into the folder at
    // folder (the root for the empty path), before its record at index (at the end for -1):
    // the copies are made in the document folder and the records placed by AddRecords (in the
    // step of the caller's scope). Refused before any copy when the folders nested in sources
    // would lie too deep; when the records cannot be placed, their copies are removed.
    ImportOutcome Import(const QList<QFileInfo>& sources, const RecordPath& folder, int index,
                         ImportOptions options = {});

    // Copies of records (of this library or another, whose document folder is
    // sourceDocFolder), each with everything below it, into the folder at folder before its
    // record at index (at the end for -1), in their order. Every document of the copies gets a
    // new identifier from the library's counter and a copy of its file (from the holding
    // folder when its record has left its library since); a document whose file cannot be
    // copied is left out and named in uncopied. When the counter runs out nothing changes: the
    // files copied so far go and the counter is set back. When every record is left out,
    // nothing changes either.
    EditOutcome CopyInto(const std::vector<const TCxOb*>& records, const QString& sourceDocFolder,
                         const RecordPath& folder, int index);
    // CopyInto for records at sources of this library; a record inside another of them goes
    // with that one, once.
    EditOutcome CopyInto(std::vector<RecordPath> sources, const RecordPath& folder, int index = -1);

private:
    EditHistory& history_;
    bool keepOldNames_ = false;
    std::vector<KeptName> keptNames_;
};
