#pragma once
// Checking a backup months after it was made: every file of a generation read again and its
// digest matched against the generation's list, so that a file whose bytes changed on the
// disk (bit rot, a tampered file) is found before the backup is needed.
#include "BackupGenerations.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace backup {

struct Damage {
    enum class Why {
        Missing,    // the list names a file the backup does not hold
        Size,       // the file is not of the size the list gives
        Bytes,      // its bytes do not give the digest the list gives
        Unreadable, // it cannot be read
        Extra,      // a file in the backup's document folder that its list does not name
    };
    QString fileName; // the document's file name in the backup
    Why why = Why::Missing;
};

struct Verification {
    QList<Damage> damaged;
    int checked = 0;  // documents whose bytes were matched against their digest
    int sizeOnly = 0; // documents of a list without digests (an earlier version's backup):
                      // only their size could be matched
    bool cancelled = false;
    bool whole() const { return damaged.isEmpty() && !cancelled; }
};

// Reads every document file of g and matches it against g's list, and names what else its
// document folder holds (Damage::Why::Extra, after the documents). progress(done, total) is
// called after each document (total: the documents with a file); cancel stops it between
// two reads and in the middle of a large file. A generation whose list is damaged or missing
// is not a Generation (listGenerations lists it as damaged).
Verification verifyGeneration(const Generation& g,
                              const std::function<void(int done, int total)>& progress = {},
                              const std::atomic<bool>* cancel = nullptr);

// "合同_3.doc：内容已改变" and the like, one line for a damaged file.
QString describe(const Damage& damage);

} // namespace backup
