#pragma once
// A backup verified from the window: the files read and matched on a worker thread while a
// progress window (shown once the work lasts) offers Cancel.
#include "BackupVerify.h"

#include <QString>
#include <QStringList>

#include <optional>

// The verification of g; nullopt when the user cancelled it.
std::optional<backup::Verification> VerifyWithProgress(const backup::Generation& g);

// The damaged files of a verification, one line each ("…：内容已改变"), at most shown of them
// and "…" for the rest.
QString DamagedFilesText(const backup::Verification& v, int shown = 10);

// For tests: how long a verification runs before its progress window shows (-1: never).
void SetVerifyQuietMsForTesting(int ms);
