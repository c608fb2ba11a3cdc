#pragma once
// What a verification found, kept with the generations it found it in, so that the next backup
// mends it and the listing keeps naming it.
//
// Generations share the documents that did not change by hard links: a copy that rotted on the
// disk is one file in every generation that shares it, and the next backup would share it
// again. Reading every shared file at every backup would cost a read of the whole library each
// time; instead the damaged documents a verification finds are noted in "校验损坏.txt" in the
// generation's folder, and in every other generation of the folder (the spare included) that
// holds the same file on the disk. A backup neither shares nor keeps a document the note of the
// generation it would take it from names: it copies it afresh from the library. The
// generations holding the rotted copy stay listed as damaged, naming it, until they go; the
// note goes with its generation (and out of the spare once the spare is a working folder).
//
// The time of the last verification of a library's backups is kept beside the backups' lock
// (BackupRun.h), for the timed backup's own verification.
#include "BackupGenerations.h"
#include "BackupVerify.h"

#include <QDateTime>
#include <QStringList>

namespace backup {

// The note in a generation folder (final or working).
QString damageNoteIn(const QString& generationFolder);
// The document files the note of a generation folder names; empty without one.
QStringList notedDamage(const QString& generationFolder);

// Records v, the verification of g, a complete generation of place: the documents found
// damaged are noted in g and in every other generation of place holding the same file; a
// file that is not the backup's (Damage::Why::Extra) is only named. g's note then names what
// this verification found: none when it found nothing. False when a note could not be written.
bool recordVerification(const Place& place, const Generation& g, const Verification& v);

// When the backups of place's library were last verified (invalid: never), and recording that
// they were at time.
QDateTime lastVerified(const Place& place);
bool setLastVerified(const Place& place, const QDateTime& time);

} // namespace backup
