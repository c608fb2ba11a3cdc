#pragma once
// The window's restore of a backup as a new library in the program's data folder, listed in
// the ledger the program holds (the engine and its rules: BackupRestore.h).
#include "BackupRestore.h"

#include <QString>

// Restores the plan's backup as the new library name, listed at the top of the ledger. The
// name's lock is held meanwhile.
RestoreOutcome RestoreGeneration(const backup::RestorePlan& plan, const QString& name,
                                 QString* why);

// Finishes or undoes what restores that did not end left behind.
void FinishInterruptedRestores();
