#pragma once
// The backup engine's generations, without widgets and without the program's state: where a
// library's backups lie, how a backup is known to be complete, and the kept generations. Where
// the backups lie and whose they are comes in as a Place.
//
// Each backup of library L is one folder "<backup folder>/<L>bak.<yyyyMMdd-HHmmss>.<n>/" holding
// the records "<L>bak.xxk", the documents in "<L>bak/" and, written last, the list
// "备份清单.txt": the size and digest of the record file and the file name, size, time and
// digest of every document the records name. n counts the backups of the library: one more than any
// backup folder of it has, so that the backups are ordered by the order they were made, whatever
// the clock said (a clock set back, another time zone, the autumn hour). The local time is there
// for people to read. Backups of earlier versions, "<L>bak.<yyyyMMdd-HHmmss>" (with "_2", "_3"...
// when two fell in one second), are older than every numbered one and ordered by their time. A
// backup is written under the folder name with ".~part" appended and takes its name only when it is
// whole, so a complete backup is never renamed, replaced or changed; only one that has fallen out
// of the kept generations is removed, and only after a newer one is complete (renamed with ".~old"
// appended first, then deleted). A ".~part" or ".~old" folder is a backup that did not end
// (a kill, a full disk) or had begun to go; the next backup removes it.
//
// In a backup folder outside the data folder (one named to the command line, the second folder
// of the settings), two data folders with a library of one name may both back up: there
// "@<origin>" follows n, naming the data folder the backup was made from (originOf). Each data
// folder takes, removes and prunes only its own backups there, and lists and restores them all.
// A backup there without an origin (made by an earlier version) may be another data folder's:
// it is listed and restored, never removed. In the data folder's own backup folder every backup
// is its own, and named without an origin.
//
// The newest backup beyond the kept ones is not removed but set aside as the spare (".~spare"
// appended), never listed. The next backup takes the spare as its working folder, so that
// the documents that did not change since the spare was made are neither linked nor copied
// again: a backup of an unchanged library costs a look at each document.
//
// Only real folders and files are backups: anything else in a backup folder, a link named like a
// backup above all, is left as it is (strangers names it), and no link is followed below a
// backup folder (BackupFolder.h).
//
// The one backup of the original layout, the records "<backup folder>/<L>bak.xxk" with the
// documents in "<backup folder>/<L>bak/", is listed as the oldest backup, with the time of its
// record file, and restored like the others; it is never changed or removed.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace backup {

// Whose backups, and where: the program's data folder gives "信息库定时备份/" and
// "信息库文件/<L>/"; a backup made elsewhere names another backup folder.
struct Place {
    QString library;        // the library's name
    QString backupFolder;   // the folder its generations lie in, ending in a separator
    QString documentFolder; // the library's document folder, ending in a separator
    QString dataFolder;     // the program's data folder, ending in a separator: the lock of
                            // the library's backups is there (BackupRun.h)
};

// A document file of a backup, as the library's file was when the records were written.
struct DocumentStamp {
    QString fileName;
    qint64 size = -1; // -1: the library had no file for the document
    qint64 time = 0;  // the library file's modification time, as the file system keeps it
    QByteArray hash;  // the digest of the backup's copy (FileDigest.h); empty in the list of a
                      // backup made by an earlier version
    bool missing() const { return size < 0; }
};

// What a complete backup holds, as its list says.
struct Manifest {
    QDateTime time;                 // when the records were written
    qint64 recordsSize = 0;         // the record file's size
    QByteArray recordsHash;         // and its SHA-256, hex
    QList<DocumentStamp> documents; // every document the records name, once each
    int missing() const;
};

struct Generation {
    QString folder;         // "<L>bak.<stamp>/"
    QString recordFile;     // folder + "<L>bak.xxk"
    QString documentFolder; // folder + "<L>bak/"
    Manifest manifest;
    qint64 bytes = 0;    // its record file and documents together
    bool legacy = false; // the backup of the original layout (its list made from its records)
    QDateTime time() const { return manifest.time; }
    int documents() const { return int(manifest.documents.size()); }
    QString documentFile(const DocumentStamp& d) const { return documentFolder + d.fileName; }
};

// The complete backups of library, newest first: those under their final name whose list
// reads and matches their record file, and last the backup of the original layout when its
// records load. Backups being written and broken ones are not among them. With measure,
// bytes is filled in (a walk over every backup's documents).
QList<Generation> generations(const Place& place, bool measure = true);
// Every backup folder of place's library that is not a working part of a backup (the spare,
// one being removed), newest first, with what state it is in: complete (its list reads and
// matches its record file, and every document file is there with the size the list gives);
// damaged (under its final name, but its list is missing or does not match its record file,
// or a document's file is missing or of another size); unfinished (".~part": being written,
// or a backup that did not end). The backup of the original layout comes last when there is
// one. A damaged or unfinished backup's time is read from its folder name.
struct Listed {
    enum class State { Complete, Damaged, Unfinished };
    Generation generation;
    State state = State::Complete;
    QString id;          // what names it to restore: "<yyyyMMdd-HHmmss>.<n>", "original"
    QStringList damaged; // the documents whose file is not as the list says
};
QList<Listed> listGenerations(const Place& place);
// The id of a complete generation (see Listed).
QString generationId(const Generation& g, const Place& place);

// The newest complete backup of library from place's data folder with a list of its own (not
// the original layout's); false when there is none.
bool newestGeneration(const Place& place, Generation* newest);
// Whether g is still the backup it was when listed: its list still matches its record file
// (the original layout's: its record file still has the size and time it had).
bool stillThere(const Generation& g, const QString& library);

// The short name of the data folder whose backups place holds, eight hexadecimal digits: the
// same for the same folder on the same computer, another for another folder or computer.
QString originOf(const Place& place);
// The entries of place's backup folder named like a backup of its library that are no folder
// of one (a link, a file), by name: the engine leaves them as they are.
QStringList strangers(const Place& place);

// The working folder for a backup made at time: this data folder's spare renamed, when there
// is one (its old list and documents still in it), else a new, empty folder. Empty when it
// cannot be made.
QString startGeneration(const Place& place, const QDateTime& time);
// The record file and the document folder of a backup folder (final or working).
QString recordFileIn(const QString& generationFolder, const QString& library);
QString documentFolderIn(const QString& generationFolder, const QString& library);

// Writes the list into the working folder and gives the backup its final name. False, with
// the reason in why, when either fails; the backup is then not complete.
bool completeGeneration(const QString& workingFolder, const Manifest& manifest, QString* why);

// The folder name a working folder takes once its backup is complete.
QString completedName(const QString& workingFolder);

// Removes what backups of library from place's data folder that did not end left behind
// (".~part" and ".~old").
void removeUnfinished(const Place& place);
// Removes the complete backups of library from place's data folder beyond the newest keep,
// setting the newest of them aside as the spare. completed, the folder name of the backup just
// completed, is one of the kept ones whatever the order says: a backup that was reported made is
// never removed by its own pruning.
void prune(const Place& place, int keep, const QString& completed = QString());

// The list of a complete backup folder; false when it is missing or does not match the
// record file beside it.
bool readManifest(const QString& generationFolder, const QString& library, Manifest* manifest);
// The list in a folder as it is written, without matching it against the record file (which,
// in a working folder taken from the spare, is already the new one).
bool readList(const QString& folder, Manifest* manifest);
// The SHA-256 (hex) and size of a file; false when it cannot be read.
bool digestOf(const QString& file, QByteArray* hash, qint64* size);

} // namespace backup
