#pragma once
// Document files seen from outside the records: their names in a library's document folder,
// copying them in and out without ever cutting short a file that is already there, and the
// flat list of documents below a record list that an export works through.
#include "DataStruc.h"
#include "DocKinds.h"

#include <QString>
#include <QStringList>
#include <vector>

// Whether a name stays one plain entry of the folder it is put in: no path separator, none
// of the eight characters a file name cannot hold, and not "." or "..".
bool IsPlainFileName(const QString& name);
// A library folder's name as one directory name: separators and the eight characters become
// "_", "." and ".." become "_." and "_..", and an empty name becomes "_". On Windows, where
// a name cannot end with a dot or a blank (the system drops them), such a name gets a "_"
// after it.
QString SafeFolderName(const QString& name);

enum class CopyMode {
    NewFile, // fails when the destination exists
    Replace, // renames over the destination
};

// Whether a copy may read through a symbolic link at its source. A document folder may be
// shared, so a link in it can point at any file its reader may read: copies out of a library
// (paste, export, backup, restore) refuse links. A file the user picks to bring in (an
// import, a relink, a template) is followed as any program follows it.
enum class SourceLinks {
    Refuse,
    Follow,
};

// Copies source to dest: every copy is written beside dest, into a file with no name yet where
// the file system has them (a new file on Linux), else under a temporary name of ours
// (".juanxia-<pid>-<n>.part"), and takes its name only when whole, so a copy that fails, runs
// out of room or is killed never leaves a short file under a real name. A copy that fails
// takes away what it wrote and leaves a file already at dest as it was. The copy is readable and
// writable by its owner, whatever the source's permissions, so that the application that edits it
// can save it. A source that is a symbolic link is refused unless links says Follow. On failure
// why (when given) says what went wrong.
bool CopyDocumentFile(const QString& source, const QString& dest, CopyMode mode,
                      QString* why = nullptr, SourceLinks links = SourceLinks::Refuse);

enum class CopyResult {
    Copied,
    Exists,   // NewFile: something is at dest already, and stays as it was
    TooLarge, // the source holds more than the limit; nothing was made
    Failed,
};
// CopyDocumentFile for sources of at most limit bytes, telling why a copy was not made. The
// size is read from the opened source, so a caller that copies small files at once and
// large ones elsewhere pays nothing for asking.
CopyResult CopyDocumentFileUpTo(const QString& source, const QString& dest, CopyMode mode,
                                qint64 limit, QString* why = nullptr,
                                SourceLinks links = SourceLinks::Refuse);

// For tests: with false, every copy takes the way of file systems that have no unnamed files
// (network and FAT file systems): a temporary of ours beside the target, renamed when whole.
void SetUnnamedCopies(bool allowed);
bool UnnamedCopies();

// Whether fileName is a temporary a copy of ours writes before it takes its name.
bool IsCopyTemporary(const QString& fileName);
// Removes the temporaries that copies killed or cut short left in folder (those of a copy of
// the program that still runs stay). Returns how many were removed.
int RemoveCopyLeftovers(const QString& folder);
// The same for the files names of folder, as listed already.
int RemoveCopyLeftovers(const QString& folder, const QStringList& names);

// A document below a record list, with the folders that lead to it.
struct DocumentEntry {
    const TCodeOb* record = nullptr;
    QString name;   // the record's name, decoded
    QString folder; // the folders below the list, as safe names joined by "/"; empty at the top
};

// Every document below list in tree order: each folder's documents where the folder stands.
// Records of other classes (only a damaged file holds them) are passed over.
std::vector<DocumentEntry> ListDocuments(const tcxlist* list);
