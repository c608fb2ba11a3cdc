#pragma once
// The text recognised from scans and pictures, kept by the digest of the file it came from:
// recognition takes seconds a page, and the same file (read again after an index is made
// anew, in a restored library, a copy, another library) is recognised once.
//
// The store lies beside the indexes, in the program's own folder "搜索索引/识别文字/<languages>"
// (the languages the text was recognised in: "chi_sim+eng"), marked as the program's as an
// index folder is (IndexFolder.h), one file "<SHA-256 of the file>.txt" per file recognised,
// each written whole. Like an index it may be deleted at any time.
#include "TextExtractor.h"

#include <QByteArray>
#include <QString>

#include <optional>

class RecognizedStore {
public:
    // The store of the indexes' folder the index indexPath lies in, for languages.
    static QString PathFor(const QString& indexPath, const QString& languages);
    explicit RecognizedStore(QString folder) : folder_(std::move(folder)) {}

    // The SHA-256 of the file's bytes, in hexadecimal; empty when it cannot be read.
    static QByteArray DigestOf(const QString& path);
    // What was kept for digest; nullopt when nothing was.
    std::optional<Extraction> find(const QByteArray& digest) const;
    // Keeps what the file of digest gave. Only an answer that would be the same again is
    // kept: the text, or a reason of the file's own (damaged, too large, nothing in it), not
    // a time limit or a stop. false when it could not be written (the store is made when
    // missing).
    bool keep(const QByteArray& digest, const Extraction& got) const;
    static bool Keepable(const Extraction& got);

private:
    QString fileOf(const QByteArray& digest) const;
    QString folder_;
};
