#pragma once
// The open library's records and its document files, kept in step (see DocFolder.h):
// the saved state of the library is remembered from its load and from each save, so that
// leaving it without saving gives back the files its library file names.
#include "DocFolder.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class TCodeList;

// After the open library's records were loaded: ends what earlier runs held, remembers the
// records as saved and marks the session open. When the last session did not end cleanly (a
// crash, a kill), it first gives back the files the records name and removes the pieces of
// copies cut short, and returns the files of the document folder that no record names (what
// an import or paste of that session copied before its records could be saved), sorted.
QStringList OpenedLibrary();
// The same with the documents the records name (as StoredDocumentsOf gives them), taken by a
// walk over the records made anyway.
QStringList OpenedLibrary(QList<StoredDocKey> documents);
// The documents of the open library as last loaded or saved, names as stored (taken once by
// the open and shared, at no cost, with whoever needs them next).
QList<StoredDocKey> SavedDocuments();
// The open library is left cleanly (saved, or its saved files given back): its next open
// need not look at its document folder.
void LeftOpenLibrary();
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
