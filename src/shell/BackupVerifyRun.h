#pragma once
// A backup verified from the window: the files read and matched on a worker thread while a
// progress window (shown once the work lasts) offers Cancel.
#include "BackupRestore.h"
#include "BackupVerify.h"

#include <QString>
#include <QStringList>

#include <optional>

// The verification of g; nullopt when the user cancelled it.
std::optional<backup::Verification> VerifyWithProgress(const backup::Generation& g);

// The plan of a restore of all[chosen] (BackupRestore.h: planRestore), made in the same way;
// nullopt when the user cancelled it.
std::optional<backup::RestorePlan> PlanWithProgress(const QList<backup::Generation>& all,
                                                    qsizetype chosen);

// Records v, the verification of g, a complete backup of library: the next backup mends what
// it found (BackupDamage.h).
void RecordVerification(const QString& library, const backup::Generation& g,
                        const backup::Verification& v);

// The damaged files of a verification, one line each ("…：内容已改变"), at most shown of them
// and "…" for the rest.
QString DamagedFilesText(const backup::Verification& v, int shown = 10);

// For tests: how long a verification runs before its progress window shows (-1: never).
void SetVerifyQuietMsForTesting(int ms);
