#pragma once
// One zip-packed document (Office Open XML, OpenDocument) open for reading: its parts found by
// name, each read a piece at a time through an XML stream reader. Nothing is inflated whole:
// the bytes of every part read count against one budget for the whole document, so a zip bomb,
// in one part or spread over many, ends as "too-large".
#include "ExtractFormats.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>
#include <zip.h>

#include <memory>

namespace extract {

class ZipPackage {
public:
    // Parts at most: a package with more is taken for damaged.
    static constexpr zip_int64_t kMaxParts = 100000;

    explicit ZipPackage(const QString& path);
    // Empty when the package is open; else why it is not.
    QByteArray error() const { return error_; }

    const QStringList& names() const { return names_; }
    bool has(const QString& name) const { return index_.contains(name); }
    // The names that start with prefix, end with ".xml" and have no further folder, in the
    // order of the number that follows the prefix (sheet2 before sheet10).
    QStringList numbered(const QString& prefix) const;

    // Reads the part through collect (a feed(QXmlStreamReader&) that takes what it needs, and a
    // full() that says when it has enough). False with why set when the part is missing,
    // damaged, encrypted or past the budget.
    template <typename Collector>
    bool read(const QString& name, Collector& collect, QByteArray& why);
    // The parts one after another through collect, a line between two, until collect is full:
    // the text, cut to what a document may give, or the first failure.
    template <typename Collector>
    Result readText(const QStringList& parts, Collector& collect, QString& text);
    // The part's first maxBytes bytes as they are, counted against the budget; empty when it
    // cannot be read.
    QByteArray raw(const QString& name, qsizetype maxBytes);

private:
    struct ZipCloser {
        void operator()(zip_t* z) const { zip_discard(z); }
    };
    struct FileCloser {
        void operator()(zip_file_t* f) const { zip_fclose(f); }
    };
    using OpenPart = std::unique_ptr<zip_file_t, FileCloser>;
    OpenPart open(const QString& name, QByteArray& why);
    // The next piece of the part, valid until the next call; empty at its end; false when the
    // part is damaged or past the budget.
    bool next(zip_file_t* file, QByteArrayView& piece, QByteArray& why);

    std::unique_ptr<zip_t, ZipCloser> zip_;
    QStringList names_;
    QHash<QString, zip_uint64_t> index_;
    qint64 budget_ = kMaxInflatedBytes;
    QByteArray buffer_; // one for all the parts: a workbook may have 100,000 of them
    QByteArray error_;
};

template <typename Collector>
bool ZipPackage::read(const QString& name, Collector& collect, QByteArray& why) {
    const OpenPart file = open(name, why);
    if (!file)
        return false;
    QXmlStreamReader xml;
    while (!collect.full()) {
        QByteArrayView piece;
        if (!next(file.get(), piece, why))
            return false;
        if (piece.isEmpty())
            break;
        xml.addData(piece.toByteArray());
        collect.feed(xml);
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            why = "damaged";
            return false;
        }
    }
    return true;
}

// Office Open XML workbooks (.xlsx): every sheet's cells, with their shared strings, inline
// strings, figures and dates as the sheet shows them.
Result readWorkbook(ZipPackage& package);

template <typename Collector>
Result ZipPackage::readText(const QStringList& parts, Collector& collect, QString& text) {
    for (const QString& part : parts) {
        QByteArray why;
        if (!read(part, collect, why))
            return failed(why.constData());
        if (collect.full())
            break;
        if (!text.endsWith(u'\n') && !text.isEmpty())
            text += QLatin1Char('\n');
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
