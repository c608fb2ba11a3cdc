#pragma once
// Finding the documents of the open library that hold the same content as a file about to
// be imported. The document folder is listed once per check and indexed by file size; only
// files of the same size are hashed, and every hash is kept for the rest of the run (until
// the file's size or time changes), so that an import into a large library reads little
// more than the files being imported. The records are walked only when a file of the same
// content turns up, to name its document and place.
#include "DataStruc.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <vector>

class TTxtFrm;

class TDuplicateCheck {
public:
    struct Match {
        QString name;  // the document's name
        QString place; // the folders above it, from the library's name down, joined by " / "
        QString path;  // its file
    };

    // Checks against the documents of frm's library as they are now (read on first use).
    explicit TDuplicateCheck(const TTxtFrm& frm);

    // The library's documents whose file has the content of the file at source, in the
    // library's order.
    std::vector<Match> Find(const QString& source);
    // Find in two halves: the files of the document folder with the content of the file at
    // source, found by reading files only (so on any thread, one at a time), and the
    // documents of the library those files are, found from the records (on their thread).
    QStringList SameContent(const QString& source);
    std::vector<Match> Named(const QStringList& files);

private:
    // A document of the library, as the walk of the records found it.
    struct Record {
        const TCodeOb* record;
        int place; // index into places_
        int order; // position in the library, top down
    };
    // The files of one size; hashed, all of them, when a file to import first has that size.
    struct SameSize {
        QStringList files;
        QMultiHash<QByteArray, QString> byHash; // filled once hashed
        bool hashed = false;
    };
    void indexFolder();
    void nameDocuments();

    const TTxtFrm& frm_;
    QString folder_; // the document folder, ending in a separator
    bool indexed_ = false;
    bool named_ = false;
    QHash<qint64, SameSize> bySize_; // file size -> the file names in the folder
    // The documents by identifier, the one part of a file's name that needs no decoding:
    // naming every document of a large library would take longer than the whole import.
    std::unordered_multimap<qint32, Record> byId_;
    QStringList places_;
};

// The content hash of the file at path, kept for the run while its size and time stay the
// same; empty when it cannot be read.
QByteArray DocumentContentHash(const QString& path);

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
