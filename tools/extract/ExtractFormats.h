#pragma once
// The readers of juanxia-extract, one per family of document kinds. Each turns one file into
// its plain text, or says why it cannot. They run only inside the helper process, under its
// memory and time limits: a reader that crashes or hangs takes down nothing but the helper.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace extract {

// What a reader gives back: the text, or the reason it has none.
struct Result {
    bool ok = false;
    QString text;
    QByteArray why; // one word for the caller: damaged, encrypted, empty, too-large, unsupported,
                    // ocr (its text is to be recognised, and recognition was not asked for)
    int recognizedPages = 0; // pages of the text that were recognised, each ended by '\f'
};

class Recognizer;

// Texts longer than this are cut here: an index needs no more, and a zip bomb gets no further.
inline constexpr qsizetype kMaxTextChars = 8 * 1024 * 1024;
// Files larger than this are not read at all.
inline constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
// Inflated bytes read from all the parts of one zip-packed document together.
inline constexpr qint64 kMaxInflatedBytes = 128LL * 1024 * 1024;

inline Result failed(const char* why) {
    return Result{false, QString(), QByteArray(why)};
}

// Plain text: UTF-8 (with or without a byte-order mark), or GBK when it is not valid UTF-8.
Result readPlainText(const QByteArray& bytes);
// Office Open XML (.docx, .xlsx, .pptx) and OpenDocument (.odt, .ods, .odp) packages.
Result readZipXml(const QString& path, const QString& suffix);
// PDF. A page that carries too little text to be the page's own (a scan) is recognised
// through recognizer; without one, a document with such a page gives "ocr" when deferred,
// and its text layer otherwise.
Result readPdf(const QByteArray& bytes, Recognizer* recognizer, bool deferred);
// Whether bytes begin as a picture of a kind readPicture reads (JPEG, PNG, TIFF, BMP).
bool IsPicture(const QByteArray& bytes);
// The recognised text of a picture (of each frame of a multi-page TIFF); "ocr" without a
// recognizer.
Result readPicture(const QByteArray& bytes, Recognizer* recognizer);
// Word 97-2003 and Excel 97-2003 files and the WPS Office files that share their container
// (.wps, .et).
Result readCompoundFile(const QString& path, const QString& suffix);
// Excel 97-2003 workbooks (.xls, .et): the cells of every sheet.
Result readExcelBiff(const QString& path);
// PowerPoint 97-2003 presentations and the WPS Office files of their format (.dps): the text
// of the slides and their notes.
Result readPresentation(QByteArrayView bytes);

} // namespace extract
