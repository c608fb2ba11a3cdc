// Office Open XML and OpenDocument packages: the parts that hold the text are read straight
// from the zip, a piece at a time, through an XML stream reader. Nothing is inflated whole:
// every part's bytes count against one budget, so a zip bomb ends as "too-large".
#include "ExtractFormats.h"

#include <QCollator>
#include <QStringList>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>
#include <memory>

namespace extract {
namespace {

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

enum class Flavour { Ooxml, Odf };

// Collects the text of one part. OOXML keeps its text in <t> elements (w:t, a:t, the
// spreadsheet's t); OpenDocument in the character data of its body.
class TextCollector {
public:
    TextCollector(Flavour flavour, QString& out) : flavour_(flavour), out_(out) {}

    void feed(QXmlStreamReader& xml) {
        while (!xml.atEnd() && out_.size() < kMaxTextChars) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                start(xml.name());
                break;
            case QXmlStreamReader::EndElement:
                end(xml.name());
                break;
            case QXmlStreamReader::Characters:
                if (inText_ > 0 || flavour_ == Flavour::Odf)
                    out_ += xml.text();
                break;
            default:
                break;
            }
        }
    }

private:
    void start(QStringView name) {
        if (flavour_ == Flavour::Ooxml && name == u"t")
            ++inText_;
        else if (name == u"tab")
            out_ += QLatin1Char('\t');
        else if (name == u"br" || name == u"line-break")
            out_ += QLatin1Char('\n');
        else if (flavour_ == Flavour::Odf && name == u"s")
            out_ += QLatin1Char(' ');
    }
    void end(QStringView name) {
        if (flavour_ == Flavour::Ooxml && name == u"t")
            inText_ = std::max(0, inText_ - 1);
        else if (name == u"p" || name == u"h" || name == u"si" || name == u"row")
            out_ += QLatin1Char('\n');
        else if (name == u"c" || name == u"table-cell")
            out_ += QLatin1Char('\t');
    }

    Flavour flavour_;
    QString& out_;
    int inText_ = 0;
};

// Reads one part into out. False with why set when the part is damaged or over the budget.
bool readPart(zip_t* zip, zip_uint64_t index, Flavour flavour, qint64& budget, QString& out,
              QByteArray& why) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip, index, 0));
    if (!file) {
        const int code = zip_get_error(zip)->zip_err;
        why = (code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD)
                  ? "encrypted"
                  : "damaged";
        return false;
    }
    QXmlStreamReader xml;
    TextCollector collect(flavour, out);
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
        if (got < 0) {
            why = "damaged";
            return false;
        }
        if (got == 0)
            break;
        budget -= got;
        if (budget < 0) {
            why = "too-large";
            return false;
        }
        xml.addData(QByteArray(chunk.constData(), static_cast<qsizetype>(got)));
        collect.feed(xml);
        if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            why = "damaged";
            return false;
        }
        if (out.size() >= kMaxTextChars)
            break;
    }
    return true;
}

// The parts that hold a package's text, in reading order; empty when it is no package we know.
QStringList textParts(const QStringList& names, Flavour* flavour) {
    *flavour = Flavour::Ooxml;
    if (names.contains(u"word/document.xml"_qs))
        return {u"word/document.xml"_qs};
    QStringList parts;
    auto numbered = [&](const QString& prefix) {
        for (const QString& n : names)
            if (n.startsWith(prefix) && n.endsWith(u".xml") && !n.mid(prefix.size()).contains(u'/'))
                parts << n;
    };
    if (names.contains(u"xl/workbook.xml"_qs)) {
        if (names.contains(u"xl/sharedStrings.xml"_qs))
            parts << u"xl/sharedStrings.xml"_qs;
        numbered(u"xl/worksheets/sheet"_qs);
    } else if (names.contains(u"ppt/presentation.xml"_qs)) {
        numbered(u"ppt/slides/slide"_qs);
    } else if (names.contains(u"content.xml"_qs)) {
        *flavour = Flavour::Odf;
        return {u"content.xml"_qs};
    }
    QCollator numeric;
    numeric.setNumericMode(true);
    const auto first = parts.begin() + (parts.value(0) == u"xl/sharedStrings.xml" ? 1 : 0);
    std::sort(first, parts.end(), numeric);
    return parts;
}

} // namespace

Result readZipXml(const QString& path, const QString&) {
    int error = 0;
#ifdef Q_OS_WIN
    const QByteArray zipName = path.toUtf8(); // libzip for Windows takes names in UTF-8
#else
    const QByteArray zipName = path.toLocal8Bit();
#endif
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(zipName.constData(), ZIP_RDONLY, &error));
    if (!zip)
        return failed("damaged");
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count <= 0 || count > 100000)
        return failed("damaged");
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        names << (name ? QString::fromUtf8(name) : QString());
    }
    // An OpenDocument file with a password keeps its parts encrypted and says so in its manifest.
    if (names.contains(u"META-INF/manifest.xml"_qs) && names.contains(u"content.xml"_qs)) {
        const qsizetype budget = 16 * 1024 * 1024;
        const auto at = static_cast<zip_uint64_t>(names.indexOf(u"META-INF/manifest.xml"_qs));
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(zip.get(), at, 0));
        if (file) {
            QByteArray raw;
            QByteArray chunk(64 * 1024, Qt::Uninitialized);
            zip_int64_t got = 0;
            while (raw.size() < budget &&
                   (got = zip_fread(file.get(), chunk.data(), chunk.size())) > 0)
                raw.append(chunk.constData(), got);
            if (raw.contains("encryption-data"))
                return failed("encrypted");
        }
    }
    Flavour flavour;
    const QStringList parts = textParts(names, &flavour);
    if (parts.isEmpty())
        return failed("unsupported");
    QString text;
    qint64 budget = kMaxInflatedBytes;
    for (const QString& part : parts) {
        QByteArray why;
        if (!readPart(zip.get(), static_cast<zip_uint64_t>(names.indexOf(part)), flavour, budget,
                      text, why))
            return failed(why.constData());
        if (text.size() >= kMaxTextChars)
            break;
        if (!text.endsWith(u'\n') && !text.isEmpty())
            text += QLatin1Char('\n');
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
