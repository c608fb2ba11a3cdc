// Office Open XML workbooks: the workbook's settings, its number formats, its shared strings,
// then every sheet's cells in the sheets' order, a tab between the cells that show something
// and a line end after each row that does.
#include "SheetDates.h"
#include "ZipPackage.h"

#include <QHash>

#include <vector>

namespace extract {
namespace {

// Whether the workbook counts its days from 1904 (<workbookPr date1904="1"/>).
struct WorkbookSettings {
    bool date1904 = false;
    // Set at the first workbookPr or sheets element; feed stops once it is set, so workbook.xml is
    // not read past its settings.
    bool done = false;
    bool full() const { return done; }
    void feed(QXmlStreamReader& xml) {
        while (!xml.atEnd() && !done) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                // Only "1" or "true" turn it on; a missing attribute gives an empty value and
                // leaves it false.
                date1904 = v == u"1" || v == u"true";
                done = true;
            } else if (xml.name() == u"sheets") {
                done = true; // the settings come before the sheets
            }
        }
    }
};

// The number formats of the workbook's cell styles, and which of them show dates.
class CellStyles {
public:
    // This bounds both the custom formats and the cell-style list, at 1,048,576 entries each,
    // however many numFmt or xf elements the part repeats.
    static constexpr size_t kMaxStyles = 1 << 20;

    // Never full, so the styles part is read to its end.
    bool full() const { return false; }
    void feed(QXmlStreamReader& xml) {
        while (!xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"numFmt" && formats_.size() < qsizetype(kMaxStyles)) {
                    const auto a = xml.attributes();
                    // A repeated numFmtId keeps the last code, and a missing or non-numeric id
                    // becomes 0. Codes are cut to 256 characters.
                    formats_.insert(a.value(QLatin1String("numFmtId")).toUInt(),
                                    a.value(QLatin1String("formatCode")).left(256).toString());
                } else if (xml.name() == u"cellXfs") {
                    inCellStyles_ = true;
                } else if (xml.name() == u"xf" && inCellStyles_ &&
                           styleFormat_.size() < kMaxStyles) {
                    styleFormat_.push_back(
                        xml.attributes().value(QLatin1String("numFmtId")).toUInt());
                }
                break;
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"cellXfs")
                    inCellStyles_ = false;
                break;
            default:
                break;
            }
        }
    }

    // The format code of the cell style when it shows a date; else empty.
    QString dateFormat(unsigned style) {
        // An index past the list shows no date. This is always the case when the workbook has no
        // styles part.
        if (style >= styleFormat_.size())
            return {};
        const unsigned id = styleFormat_[style];
        // Results are cached by format id, including the empty "not a date" answer, so each id is
        // judged once.
        const auto known = dateFormats_.constFind(id);
        if (known != dateFormats_.constEnd())
            return *known;
        const auto custom = formats_.constFind(id);
        // A custom numFmt with the same id takes the place of builtInDateFormat's code.
        QString code = custom != formats_.constEnd() ? *custom : builtInDateFormat(id);
        if (!isDateFormat(code))
            code.clear();
        dateFormats_.insert(id, code);
        return code;
    }

private:
    QHash<unsigned, QString> formats_;
    std::vector<unsigned> styleFormat_;
    QHash<unsigned, QString> dateFormats_;
    bool inCellStyles_ = false;
};

// The shared strings, one after another in one pool; their phonetic guides left out.
class SharedStrings {
public:
    static constexpr size_t kMaxStrings = 1 << 22;

    // Full at kMaxTextChars characters or 4,194,304 strings. Later strings are not recorded, and
    // at() gives an empty view for their indices.
    bool full() const { return pool_.size() >= kMaxTextChars || ends_.size() >= kMaxStrings; }
    void feed(QXmlStreamReader& xml) {
        while (!xml.atEnd() && !full()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                if (xml.name() == u"t")
                    ++inText_;
                else if (xml.name() == u"rPh")
                    ++inPhonetic_;
                break;
            case QXmlStreamReader::EndElement:
                // The depth counters never go below zero, so a stray end tag cannot make later
                // text count as outside t or inside rPh.
                if (xml.name() == u"t")
                    inText_ = std::max(0, inText_ - 1);
                else if (xml.name() == u"rPh")
                    inPhonetic_ = std::max(0, inPhonetic_ - 1);
                else if (xml.name() == u"si")
                    ends_.push_back(static_cast<quint32>(pool_.size()));
                break;
            case QXmlStreamReader::Characters:
                // The text of several runs in one si joins into one string; text inside rPh is
                // left out.
                if (inText_ > 0 && inPhonetic_ == 0)
                    pool_ += xml.text().left(kMaxTextChars - pool_.size());
                break;
            default:
                break;
            }
        }
    }
    QStringView at(qulonglong i) const {
        if (i >= ends_.size())
            return {};
        // Example: ends_ = {3, 3, 8} makes string 1 empty and string 2 the pool's characters 3 to
        // 7.
        const quint32 start = i == 0 ? 0 : ends_[i - 1];
        return QStringView(pool_).sliced(start, ends_[i] - start);
    }

private:
    QString pool_;
    std::vector<quint32> ends_;
    int inText_ = 0;
    int inPhonetic_ = 0;
};

// A sheet's cells as the sheet shows them.
class SheetCells {
public:
    // styles is not const because dateFormat fills its cache. out is the same string readWorkbook
    // later hands to readText.
    SheetCells(const SharedStrings& strings, CellStyles& styles, bool date1904, QString& out)
        : strings_(strings), styles_(styles), date1904_(date1904), out_(out) {}

    bool full() const { return out_.size() >= kMaxTextChars; }
    void feed(QXmlStreamReader& xml) {
        while (!xml.atEnd() && !full()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                start(xml);
                break;
            case QXmlStreamReader::EndElement:
                end(xml.name());
                break;
            case QXmlStreamReader::Characters:
                // A value keeps growing only while it is under 1,024 characters. Inline text is
                // capped only by kMaxTextChars.
                if (inValue_ && value_.size() < 1024)
                    value_ += xml.text();
                else if (inInline_ > 0 && inText_ > 0 && inPhonetic_ == 0)
                    inline_ += xml.text().left(kMaxTextChars - inline_.size());
                break;
            default:
                break;
            }
        }
    }

private:
    void start(QXmlStreamReader& xml) {
        const QStringView name = xml.name();
        if (name == u"c") {
            const auto a = xml.attributes();
            // Each c resets type, style and text, so a cell with neither v nor is shows empty and
            // is skipped.
            type_ = a.value(QLatin1String("t")).toString();
            // A missing s gives style 0, the first cellXfs entry.
            style_ = a.value(QLatin1String("s")).toUInt();
            value_.clear();
            inline_.clear();
        } else if (name == u"v") {
            inValue_ = true;
        } else if (name == u"is") {
            ++inInline_;
        } else if (name == u"t") {
            ++inText_;
        } else if (name == u"rPh") {
            ++inPhonetic_;
        }
    }
    void end(QStringView name) {
        if (name == u"v") {
            inValue_ = false;
        } else if (name == u"is") {
            inInline_ = std::max(0, inInline_ - 1);
        } else if (name == u"t") {
            inText_ = std::max(0, inText_ - 1);
        } else if (name == u"rPh") {
            inPhonetic_ = std::max(0, inPhonetic_ - 1);
        } else if (name == u"c") {
            const QString cell = shown();
            // An empty cell adds nothing, not even a tab, so columns are not kept aligned.
            // Example: A1 "a", B1 empty and C1 "c" give "a\tc\n".
            if (!cell.isEmpty()) {
                if (rowHasText_)
                    out_ += QLatin1Char('\t');
                out_ += cell;
                rowHasText_ = true;
            }
        } else if (name == u"row") {
            // A row of only empty cells adds no line end, so blank rows leave no blank lines.
            if (rowHasText_)
                out_ += QLatin1Char('\n');
            rowHasText_ = false;
        }
    }

    // The cell's text: its shared or inline string, its truth value, its figure, its date.
    QString shown() {
        if (type_ == u"s") {
            bool ok = false;
            const qulonglong i = value_.trimmed().toULongLong(&ok);
            // An index that does not parse, or points past the strings read, gives an empty cell.
            return ok ? strings_.at(i).toString() : QString();
        }
        if (type_ == u"inlineStr")
            return inline_;
        if (type_ == u"b")
            return value_.trimmed() == u"1" ? u"TRUE"_qs : u"FALSE"_qs;
        if (type_.isEmpty() || type_ == u"n") {
            const QString code = styles_.dateFormat(style_);
            bool ok = false;
            const double serial = value_.trimmed().toDouble(&ok);
            // A date is shown only for a number cell whose style has a date code and whose value
            // parses; if showDate returns empty, the raw figure is shown.
            if (!code.isEmpty() && ok) {
                const QString date = showDate(serial, code, date1904_);
                if (!date.isEmpty())
                    return date;
            }
        }
        return value_.trimmed(); // a figure, a formula's text, an error, an ISO date
    }

    const SharedStrings& strings_;
    CellStyles& styles_;
    bool date1904_;
    QString& out_;
    QString type_;
    unsigned style_ = 0;
    QString value_;
    QString inline_;
    bool inValue_ = false;
    int inInline_ = 0;
    int inText_ = 0;
    int inPhonetic_ = 0;
    bool rowHasText_ = false;
};

} // namespace

Result readWorkbook(ZipPackage& package) {
    QByteArray why;
    WorkbookSettings settings;
    // Settings are read first because the date system is passed into SheetCells.
    if (!package.read(u"xl/workbook.xml"_qs, settings, why))
        return failed(why.constData());
    CellStyles styles;
    // Styles and shared strings are optional parts. If one is present but cannot be read, the
    // workbook fails with the reader's reason.
    if (package.has(u"xl/styles.xml"_qs) && !package.read(u"xl/styles.xml"_qs, styles, why))
        return failed(why.constData());
    SharedStrings strings;
    if (package.has(u"xl/sharedStrings.xml"_qs) &&
        !package.read(u"xl/sharedStrings.xml"_qs, strings, why))
        return failed(why.constData());
    QString text;
    // Strings and styles must be complete by now, since cells look them up as each one ends. The
    // sheets read are those numbered() lists under xl/worksheets/sheet.
    SheetCells cells(strings, styles, settings.date1904, text);
    return package.readText(package.numbered(u"xl/worksheets/sheet"_qs), cells, text);
}

} // namespace extract
