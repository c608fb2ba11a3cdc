#pragma once
// The documents of one timed backup, made to agree with its records whatever the user does
// while the backup is copied.
//
// Right after the records are written into the backup's working folder, on the window's
// thread and so before any further command can rename, delete or replace a document, every
// document the records name gets its entry in the backup's document folder:
//   - in a working folder taken from the spare, a document whose file has the size and time
//     the spare's list gives it stays as it is; the spare's other entries go;
//   - a document whose file has the size and time it had in the newest complete backup is
//     linked (hard link) to that backup's copy: generations share what did not change;
//   - any other document is linked to the library's own file, which keeps the file as it is
//     now under the name the records give it; the worker thread then replaces that link by a
//     copy of its own, so that no backup shares a file with the library.
// Every entry gets its digest in the list: a kept or shared one the digest the older list gives
// it, a copy the digest of the copy, read back once it is written.
// Where hard links cannot be made (another file system, FAT), the worker copies instead: the
// library's file under the recorded name, or the file held for deletion, or the one file
// that carries the document's identifier and kind after a rename.
#include "BackupGenerations.h"
#include "DataStruc.h"
#include "DocFolder.h"

#include <QString>

#include <atomic>
#include <functional>

namespace backup {

struct Snapshot {
    Place place;
    QString working;   // the backup's working folder, records already in it
    Manifest manifest; // time and documents; the records' size and digest come at the end
    // What the worker still copies: an index into manifest.documents, and whether the entry in
    // the backup is a link to the library's file as it was (else the file is looked up again).
    struct Copy {
        int document = 0;
        DocKey key;
        bool linked = false;
        bool orMissing = false; // not in the folder under its name: listed missing if not found
    };
    QList<Copy> copies;
    // The documents kept or shared from a backup whose list gives no digest for them (one of
    // an earlier version): the worker reads their digest from the entry in this backup.
    QList<int> digests;
    int shared = 0; // entries linked to the newest complete backup's copy
    int keep = 1;   // complete backups to keep once this one is complete
};

// Takes the snapshot of records for the backup in working (see above). Cheap: one or two
// looks per document, and one link for each that changed. With lookUpMissing (records read
// from the saved file while the library may be open and changed elsewhere), a document whose
// file is not under its name is looked up by the worker as one renamed or held for deletion
// since the save, and listed missing only when it is not found there either.
Snapshot takeSnapshot(const Place& place, const QString& working, const tcxlist& records,
                      const QDateTime& time, int keep, bool lookUpMissing = false);

struct CopyResult {
    int copied = 0;
    int shared = 0;
    int failed = 0;
    int missing = 0;    // documents the library had no file for (the backup's list names them)
    QString firstError; // the first file that could not be copied
    QString problem;    // why a backup whose files were all copied could not be completed
    bool cancelled = false;
    bool complete = false; // the backup took its final name
};

// Makes the copies of a snapshot, completes the backup and prunes the old ones; on failure
// or cancel removes the working folder. Stops between two files once cancel is set.
CopyResult finishSnapshot(const Snapshot& snapshot, const std::atomic<bool>* cancel = nullptr);

// The second destination: a folder elsewhere (an external disk, a network folder) that gets
// a copy of every generation. The copy is made from the complete generation just made in the
// backup folder, not from the library: that generation's records and files are whole and
// agree with each other, and the library may have changed since. It is made the same way: in
// a ".~part" folder under the second place's name for it, sharing with the newest generation
// there the files whose size and digest did not change (hard links, or copies where the
// file system has none), every copied file read back and matched against the digest of the
// source, and named only when whole; the kept count prunes there as here.
//
// The folder is never made: a missing one is a disk not plugged in, and the copy waits for
// the next backup. Hold the backups' lock (BackupRun.h).
struct SecondCopy {
    enum class State { Made, Waiting, Failed };
    State state = State::Failed;
    QString folder;            // the generation made there
    QString problem;           // why none was made, in one line
    int copied = 0;            // files copied
    int shared = 0;            // files shared with the generation before it there
    bool withoutLinks = false; // the folder takes no hard links: every file was copied
};
SecondCopy copyGeneration(const QString& generationFolder, const Place& second, int keep,
                          const std::atomic<bool>* cancel = nullptr);

// For tests: whether hard links are tried (as on a file system without them when false), and
// a function the worker calls after each copied file.
void setHardLinksForTesting(bool enabled);
void setCopyHookForTesting(std::function<void()> hook);

} // namespace backup
