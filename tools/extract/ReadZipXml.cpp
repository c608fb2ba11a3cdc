// Office Open XML and OpenDocument packages: the parts that hold the text, read through
// ZipPackage under its budget.
#include "ExtractFormats.h"
#include "ZipPackage.h"

#include <algorithm>

namespace extract {
namespace {

enum class Flavour { Ooxml, Odf };

// Collects the text of one part. OOXML keeps its text in <t> elements (w:t, a:t);
// OpenDocument in the character data of its body.
class TextCollector {
public:
    TextCollector(Flavour flavour, QString& out) : flavour_(flavour), out_(out) {}

    bool full() const { return out_.size() >= kMaxTextChars; }

    void feed(QXmlStreamReader& xml) {
        while (!xml.atEnd() && !full()) {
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
        else if (name == u"p" || name == u"h" || name == u"row")
            out_ += QLatin1Char('\n');
        else if (name == u"table-cell")
            out_ += QLatin1Char('\t');
    }

    Flavour flavour_;
    QString& out_;
    int inText_ = 0;
};

// The parts that hold a package's text, in reading order; empty when it is no package we know.
QStringList textParts(const ZipPackage& package, Flavour* flavour) {
    *flavour = Flavour::Ooxml;
    if (package.has(u"word/document.xml"_qs))
        return {u"word/document.xml"_qs};
    if (package.has(u"ppt/presentation.xml"_qs))
        return package.numbered(u"ppt/slides/slide"_qs);
    if (package.has(u"content.xml"_qs)) {
        *flavour = Flavour::Odf;
        return {u"content.xml"_qs};
    }
    return {};
}

} // namespace

Result readZipXml(const QString& path, const QString&) {
    ZipPackage package(path);
    if (!package.error().isEmpty())
        return failed(package.error().constData());
    // An OpenDocument file with a password keeps its parts encrypted and says so in its manifest.
    if (package.has(u"META-INF/manifest.xml"_qs) && package.has(u"content.xml"_qs) &&
        package.raw(u"META-INF/manifest.xml"_qs, 16 * 1024 * 1024).contains("encryption-data"))
        return failed("encrypted");
    if (package.has(u"xl/workbook.xml"_qs))
        return readWorkbook(package);
    Flavour flavour;
    const QStringList parts = textParts(package, &flavour);
    if (parts.isEmpty())
        return failed("unsupported");
    QString text;
    TextCollector collect(flavour, text);
    return package.readText(parts, collect, text);
}

} // namespace extract
