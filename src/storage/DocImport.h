#pragma once
// The rules of every import of files into a library, for the library window and the
// command-line companion alike: which files are documents and of what kind, the name and the
// identifier a document gets, and the walk that turns files and folders into records with
// copies of their files in the library's document folder.
//
// The copies are made at once, while the records reach the library file only when the caller
// saves it: a copy no saved record names is left over at worst, never a record without its
// file.
#include "DataStruc.h"
#include "DocFiles.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// The kind a file is kept as, by its extension in any case; nullopt for a file of a kind the
// library does not keep.
std::optional<TDocType> ImportedKind(const QString& fileName);

// The document name a file comes in under: its name without the extension, as it reads back
// from the library file, so that the document's file keeps matching its record.
QString ImportedName(const QFileInfo& file);

// The name rule of new documents (imported, made or renamed): a document's name is part of
// its file name in the document folder, so it must be one plain entry there (see
// IsPlainFileName), and it holds no control characters (a newline, a tab) that would hide in
// the tree and break the lines of every list that shows the file's name. Names already
// stored are left as they are.
bool IsAcceptedDocumentName(const QString& name);
// IsAcceptedDocumentName, and not empty: the rule for a name taken from a file's name.
bool IsDocumentName(const QString& name);
// The name rule of new folders (made, imported or renamed): a folder has no file of its own,
// so any character may stand in its name but control characters (a newline, an escape),
// which would hide in the tree, break the lines of every listing that shows the name and
// become part of the folders an export makes. Names already stored are left as they are.
bool IsAcceptedFolderName(const QString& name);
// The name of a record in list, other than self, that differs from name (the name a folder or
// a document of kind is to take) only in letter case: exported, the two would be one folder or
// one file wherever case is not told apart. Folders are compared with folders, documents with
// documents of the same extension. Empty when there is none.
QString CaseOnlyClash(const tcxlist* list, const TCxOb* self, const QString& name, TDocType kind);
// Says that a name differs from a sibling's (clash) only in letter case.
QString CaseOnlyClashMessage(const QString& clash);

// Whether a document of kind named so gets a file name the file system takes (255 bytes; on
// Windows 255 UTF-16 units), whatever identifier the counter gives it.
bool DocumentNameFits(const QString& name, TDocType kind);

// The counter stops here: the identifier below it is the last one given.
constexpr qint32 kMaxDocumentId = std::numeric_limits<qint32>::max();

// The identifier rule: the first identifier from the library's counter (records is the
// top-level list) whose file <name>_<id>.<ext> is not in folder (ending in a separator); the
// counter moves past those that are there, left by work that was never saved. A counter below
// 1 (only a damaged file holds one) starts again at 1. 0 when the counter has no identifier
// left to give. With lookInFolder false the look is left to the caller, whose copy into a new
// file fails where a file is there already: it then advances the counter and asks again (a
// bulk import saves one look per file so).
qint32 NextDocumentId(TCodeList& records, const QString& folder, const QString& name, TDocType kind,
                      bool lookInFolder = true);

// What a folder brings into an import: its entries in the order a file manager shows them
// (FileOrder.h: folders first, each part by name), hidden ones, links and special files included
// (the walk says what becomes of each); and the names of entries no path can reach because they do
// not decode (on Linux, names in another encoding than UTF-8, such as GBK names from an older
// system). An import names those as skipped. A folder that cannot be listed (no permission to
// read it) says why in unreadable, and brings nothing.
struct ImportFolder {
    QFileInfoList entries;
    QList<QByteArray> undecodable; // as the file system holds them
    QString unreadable;            // why the folder could not be listed; empty when it was
};
ImportFolder ImportEntries(const QString& folder);
// A file name's bytes for display, when they do not decode: each byte beyond printable ASCII
// (and the backslash) written "\xNN".
QString EscapedFileName(const QByteArray& name);

// The entries of the folders one import walks, each folder read once however often it is
// walked: the checks before an import (depth, duplicates) and the import itself then go
// through the same entries, and a folder of many thousand files is listed and sorted once.
class ImportListing {
public:
    // ImportEntries(folder), read at the first call for that folder.
    const ImportFolder& Entries(const QString& folder);

private:
    QHash<QString, ImportFolder> folders_;
};

// The functions below list each folder anew, or through listing when one is given.
// How many files an import of info walks (a folder counts what it holds).
int CountImportFiles(const QFileInfo& info, ImportListing* listing = nullptr);
// How many folders lie nested in what an import of info brings: each becomes a folder of the
// library with a list of its own. Folders reached through a link below the top are not
// followed, so a link back up cannot make the walk endless.
int NestedImportFolders(const QFileInfo& info, ImportListing* listing = nullptr);
// The files of a kind the library keeps that an import of info would bring, in its order.
QStringList DocumentsToImport(const QFileInfo& info, ImportListing* listing = nullptr);

// What became of one file an import walked.
struct ImportedFile {
    enum class Outcome {
        Added,
        NotDocument,  // of a kind the library does not keep
        Hidden,       // a hidden folder below the one named: not walked
        Link,         // a symbolic link below the one named: neither followed nor taken
        Unreadable,   // a folder that cannot be listed (why says why): nothing of it comes in
        Undecodable,  // its name does not decode: no path reaches it (see ImportFolder)
        BadName,      // its name breaks the name rule
        TooLong,      // its name would make a file name longer than the file system takes
        Duplicate,    // the caller chose to leave it out: the library holds its content
        Failed,       // the copy failed
        NoIdentifier, // the library's counter has no identifier left: the import stops here
    };
    QString source;
    Outcome outcome = Outcome::Added;
    QString name;  // the document's name (when the file got that far)
    qint32 id = 0; // Added: its identifier
    TDocType kind = TDocType::DtDoc;
    // Failed: what went wrong with the copy; Unreadable: why the folder could not be listed;
    // Undecodable: the name read as GBK
    QString why;
    QString file;                    // Added: the stored file name, <name>_<id>.<ext>
    const TCodeOb* record = nullptr; // Added: its record, while the caller keeps it
};

class DocImport {
public:
    // records: the library's top-level list, whose counter gives the identifiers; folder: the
    // library's document folder, ending in a separator.
    DocImport(TCodeList& records, QString folder);
    ~DocImport();
    DocImport(const DocImport&) = delete;
    DocImport& operator=(const DocImport&) = delete;

    // Files left out as duplicates, by the path the walk finds them under.
    void SetSkipped(QSet<QString> skip) { skip_ = std::move(skip); }
    // The folders are read through listing (which must outlive the import) instead of anew.
    void SetListing(ImportListing* listing) { listing_ = listing; }
    // Called once for every file walked, whatever becomes of it.
    std::function<void()> OnStep;

    // The record for a file or a folder (a folder becomes a folder record holding what it
    // holds), or nullptr when it is left out. top: named by the user, who chose it as it is:
    // a link there is followed, and a hidden folder walked. Below it a link is never followed
    // (it may lead anywhere: to a file the one who imports never meant to hand over), and
    // hidden folders are not walked. Hidden files are taken like any other. The file's copy
    // is made and the counter advanced; the record is the caller's to place and save. Once the
    // counter has run out, nothing more comes in.
    std::unique_ptr<TCodeOb> Import(const QFileInfo& info, bool top = true);

    // The copies are made on threads of their own while the walk goes on, for a caller that
    // waits for the end of the whole import anyway: Import() gives each document its
    // identifier and its record at once and leaves the copy to them, and Finish() waits for
    // them. Call before the first Import(); without it every copy is made in line.
    void CopyOnThreads();
    // Waits for the copies left to threads. Then a document whose copy failed is taken out of
    // the tree again (from top, the list the caller put the records Import() gave it in), its
    // identifier not given again; one whose file turned out to be there already (left by work
    // that was never saved) gets the counter's next free identifier, as in line. Files() tells
    // the outcome of such copies only after Finish().
    void Finish(tcxlist& top);

    // Every file walked so far, in order.
    const std::vector<ImportedFile>& Files() const { return files_; }
    // Removes the copies made so far: for a caller that cannot save the records.
    void RemoveCopies() const;

private:
    class Copier;
    // A document whose copy is left to the threads.
    struct Pending {
        size_t file = 0; // in files_
        SourceLinks links = SourceLinks::Refuse;
        TCodeOb* record = nullptr; // its record
        tcxlist* list = nullptr;   // the folder's list it went into; nullptr: given to the caller
    };

    std::unique_ptr<TCodeOb> importFolder(const QFileInfo& info);
    std::unique_ptr<TCodeOb> importFile(const QFileInfo& info, bool top);
    ImportedFile& walked(const QFileInfo& info, ImportedFile::Outcome outcome);
    // A copy into the document folder under the counter's next free identifier, in line;
    // Added with the identifier and file name filled in, or the outcome that stopped it.
    ImportedFile::Outcome copyInLine(const QString& source, SourceLinks links, const QString& name,
                                     TDocType kind, qint32& id, QString& file, QString& why);

    TCodeList& records_;
    QString folder_;
    QSet<QString> skip_;
    ImportListing* listing_ = nullptr;
    std::vector<ImportedFile> files_;
    bool folderMade_ = false;
    bool stopped_ = false; // the counter ran out
    std::unique_ptr<Copier> copier_;
    std::vector<Pending> pending_;
};
