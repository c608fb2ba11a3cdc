#pragma once
// Finding the documents of the open library that hold the same content as a file about to
// be imported. File sizes come first; only files of the same size are hashed, and every hash
// is kept for the rest of the run (until the file's size or time changes), so that an import
// into a large library reads little more than the file being imported.
#include "DataStruc.h"

#include <QString>
#include <QStringList>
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

    // The library's documents whose file has the content of the file at source.
    std::vector<Match> Find(const QString& source);
    // A document added since (an earlier file of the same batch), so that later files find it.
    void Add(const Match& document);

private:
    struct Doc {
        Match match;
        qint64 size;
    };
    void index();
    void addDoc(Match match);

    const TTxtFrm& frm_;
    bool indexed_ = false;
    std::vector<Doc> docs_;
    std::unordered_multimap<qint64, size_t> bySize_;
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
