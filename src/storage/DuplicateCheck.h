#pragma once
// Finding the documents of a library that hold the same content as a file about to be
// imported. The document folder is listed once per check and indexed by file size; only
// files of the same size are hashed, and every hash is kept for the rest of the run (until
// the file's size or time changes), so that an import into a large library reads little
// more than the files being imported. The records are walked only when a file of the same
// content turns up, to name its document and place.
#include "DataStruc.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <unordered_map>
#include <vector>

class TDuplicateCheck {
public:
    struct Match {
        QString name;  // the document's name
        QString place; // the folders above it, from the library's name down, joined by " / "
        QString path;  // its file
    };

    // Checks against the documents of the library records (its top-level list) named
    // libraryName, whose files lie in folder (ending in a separator), as they are now (read
    // on first use).
    TDuplicateCheck(const tcxlist* records, QString folder, QString libraryName);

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

    const tcxlist* records_;
    QString libraryName_;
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
// same; empty when it cannot be read. Safe to call from any thread.
QByteArray DocumentContentHash(const QString& path);
