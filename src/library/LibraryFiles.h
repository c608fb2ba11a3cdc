#pragma once
// The open library's records and its document files, kept in step (see DocFolder.h):
// the saved state of the library is remembered from its load and from each save, so that
// leaving it without saving gives back the files its library file names.
#include <QSet>
#include <QString>

#include <functional>

class TCodeList;

// After the open library's records were loaded: gives back the files its records name
// (after a crash), ends what earlier runs held, and remembers the records as saved.
void OpenedLibrary();
// Writes the open library to its file (the progress window shown when showProgress); says
// nothing when that fails. On
// success the records are remembered as saved and the held files are ended.
bool WriteOpenLibrary(bool showProgress = true);
// The open library is left without saving: the files of its saved records come back, and
// the files held since go.
void LeftOpenLibraryUnsaved();
// Moves a deleted document's file fileName of the open library to the holding folder.
bool HoldDocumentFile(const QString& fileName);
// The held files that must outlive a save because the undo history of the open library may
// still give them back (their names in the holding folder); a save ends every other held
// file. Set by the library window while it is open, cleared (nullptr) when it closes.
void KeepHeldFiles(std::function<QSet<QString>()> kept);
// Ends every held file of the open library, after its window closed and its history went.
void EndHeldFiles();
