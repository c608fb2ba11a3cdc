#pragma once
// File routines of the ledger's commands.
#include <QString>

// Creates "信息库文件" below AppPath when it is missing; true when it exists afterwards.
bool EnsureLibraryFolder();

// Copies source over target through a file written beside target and renamed over it, so
// that target is never left half written and never lost when the copy fails. Copying a file
// onto itself leaves it untouched and counts as done.
bool CopyFileReplacing(const QString& source, const QString& target);

// Copies a library's document folder source into target as CopyFolderTree does (false when
// source is no folder, or target is source or lies inside it), leaving
// out the program's working files in it: the folder of documents held for deletion, the mark
// of a session that did not end, copies that did not end. Exports and imports of libraries
// copy the documents alone, so that the copy neither claims an unclean end nor offers to
// delete anything.
bool CopyLibraryFolder(const QString& source, const QString& target);

// True when both paths name the same existing file or folder.
bool SameFile(const QString& a, const QString& b);

// Writes GcList to the ledger file, taking in first what other copies of the program wrote
// there since this copy read it or last wrote it; says so when that fails.
bool SaveLedgerFile();
// Remembers the ledger file as it is now: as read at start.
void RememberLedgerFile();

// Writes a settings file with the default values when there is none, so that the settings
// command has a file to work on.
void EnsureSettingsFile();
