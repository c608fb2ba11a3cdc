#pragma once
// The duplicate check of the library window's imports: the open library's documents that hold
// the content of files about to be imported (see DuplicateCheck.h), and the one question
// about them.
#include "DuplicateCheck.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TTxtFrm;

// The check against frm's library as it is now.
TDuplicateCheck LibraryDuplicateCheck(const TTxtFrm& frm);

// One duplicate found: the file to import and the documents that already hold its content.
struct DuplicateImport {
    QString source;
    std::vector<TDuplicateCheck::Match> existing;
};

// Asks once for a whole import whether to store files whose content the library already
// holds; true: import them anyway, false: skip them. Nothing is asked (true) for none.
bool AskImportDuplicates(const std::vector<DuplicateImport>& found);

// The whole check of an import of files into frm's library: finds the files whose content
// the library holds, asks once about all of them, and returns those the user chose to skip
// (none when the setting is off, nothing was found or the user imports them anyway). The
// files are hashed on a worker thread behind a progress window with Cancel; nullopt when the
// user cancelled, and the import then stops before it copies anything.
std::optional<QSet<QString>> DuplicatesToSkip(const TTxtFrm& frm, const QStringList& files);

// How long the search for duplicates runs before it takes input with a progress window
// (which offers Cancel), and how much longer before that window shows.
inline constexpr int kDuplicatesQuietMs = 50;
inline constexpr int kDuplicatesShowAfterMs = 350;

// For tests, which must not depend on how fast the machine hashes: the wait before the
// progress window, in ms; 0 makes one at once, -1 never (the search runs to its end first).
void SetDuplicatesQuietMsForTesting(int ms);
