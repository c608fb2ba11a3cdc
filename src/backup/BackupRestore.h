#pragma once
// A backup restored as a new library, whole or not at all.
//
// The documents and the record file are first copied into a working folder of the restore,
// "<data folder>/.juanxia-restore-<n>/", where no library's files can be, together with a note
// "恢复.txt" naming the new library (written before anything else). The library then takes
// its place by two renames, its document folder first and its record file second, and is
// listed in the ledger, whose file is written at once; the working folder goes last.
//
// A restore that ends before that (a kill, a power loss) is finished at the next start of the
// program from the working folder it left: when its document folder was not placed yet,
// nothing of the new library is anywhere and the working folder is removed; once it was, the
// record file follows it, the library is listed and the ledger written.
//
// Where the new library goes and how it is listed come in as a RestorePlace: the window lists
// it in the ledger it holds, juanxia-cli in the ledger file.
#include "BackupGenerations.h"
#include "BackupVerify.h"

#include <QString>

#include <atomic>
#include <functional>

namespace backup {

struct RestorePlace {
    QString dataFolder;    // the program's data folder, ending in a separator: the working
                           // folders of restores are made there
    QString libraryFolder; // the folder of the libraries ("信息库文件/"), ending in a separator
    // Lists the library name, made on creDate, at the top of the ledger (unless it is listed)
    // and writes the ledger file; false when the file could not be written.
    std::function<bool(const QString& name, double creDate)> list;

    QString libraryFile(const QString& name) const;
    QString documentFolder(const QString& name) const; // without the final separator
};

} // namespace backup

enum class RestoreOutcome {
    Restored,
    Failed,   // nothing of the new library is left; why says what failed
    Vanished, // the backup went while it was read (pruned by a timed backup)
    Stopped,  // for tests: stopped as by a kill, see SetRestoreStopForTesting
};

namespace backup {

// Where each document of a backup being restored comes from, decided before anything is
// written. Every file of the backup is read and matched against the digest its list gives (the
// size alone in a list of an earlier version). A document whose file is not as listed (changed
// on the disk, cut, gone) is taken from the newest older generation whose copy of it still
// matches that digest, and left out when none does.
struct RestorePlan {
    Generation generation; // the backup restored
    struct Source {
        QString fileName; // the document's file in the new library
        QString file;     // the file copied there
    };
    QList<Source> sources;
    struct Taken {
        Damage damage;  // what is wrong with the backup's own file
        QDateTime from; // the time of the generation the document is taken from
        QString folder; // and its folder
    };
    QList<Taken> replaced;     // taken from an older generation
    QList<Damage> lost;        // whole nowhere: left out
    QStringList noFile;        // the library had no file for them when the backup was made
    Verification verification; // what reading the backup found (BackupDamage.h records it)
    bool cancelled = false;
    // Whether the library comes back other than the backup's own files would give it.
    bool partial() const { return !replaced.isEmpty() || !lost.isEmpty() || !noFile.isEmpty(); }
};
// The plan for restoring all[chosen]; the generations after it in all (newest first) are the
// older ones a document may be taken from. progress and cancel as for verifyGeneration.
RestorePlan planRestore(const QList<Generation>& all, qsizetype chosen,
                        const std::function<void(int done, int total)>& progress = {},
                        const std::atomic<bool>* cancel = nullptr);

// Restores the plan's backup as the new library name (made on creDate), listed at the top of
// the ledger. The name's lock is held meanwhile.
RestoreOutcome restoreGeneration(const RestorePlace& place, const RestorePlan& plan,
                                 const QString& name, double creDate, QString* why);
// As above, with the plan of g alone.
RestoreOutcome restoreGeneration(const RestorePlace& place, const Generation& g,
                                 const QString& name, double creDate, QString* why);

// Finishes or undoes what restores that did not end left behind (see above), and takes away
// the locks they left of names that hold no library. Restores of other copies of the program
// that still run are left to them.
void finishInterruptedRestores(const RestorePlace& place);

// The documents of g whose file is not in the backup as its list describes it (by digest where
// the list has one).
QStringList damagedDocuments(const Generation& g);
// Whether g's record file is a whole stored file (its container inflates).
bool wholeRecords(const Generation& g);

} // namespace backup

// The steps after which a restore has put something on disk.
enum class RestoreStep { Noted, Copied, FolderPlaced, FilePlaced, Listed };
// For tests: when stop returns true after a step, the restore ends there as a kill would end
// it, leaving what it wrote as it is.
void SetRestoreStopForTesting(std::function<bool(RestoreStep)> stop);
