/*
 * Keeps one table of document kinds, indexed by TDocType value, and answers every question by kind
 * from it: extension, family, label, stored name and the dialog filters built from these.
 * kDocTypeInfo pairs the table's names with keepName and keptName. These give a well-formed name
 * outside the table a value from 0x10000 up and map such a value back to its name. A kept kind has
 * no row, so its extension comes from its name by the "Dt" rule, and it falls back to the Other
 * family and the generic label.
 */
#include "DocKinds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>
#include <QStringList>
#include <array>
#include <deque>
#include <mutex>

namespace {

using enum TDocType;

// The rows, by the order of TDocType's values (folders first, with no extension).
constexpr std::array<DocKind, 21> kKinds{{
    {DtFolder, "DtFolder", "", DocFamily::Other, ""},
    {DtDoc, "DtDoc", ".doc", DocFamily::Word, QT_TRANSLATE_NOOP("DocKinds", "Word文档")},
    {DtXls, "DtXls", ".xls", DocFamily::Excel, QT_TRANSLATE_NOOP("DocKinds", "Excel文档")},
    {DtDocx, "DtDocx", ".docx", DocFamily::Word, QT_TRANSLATE_NOOP("DocKinds", "Word文档")},
    {DtXlsx, "DtXlsx", ".xlsx", DocFamily::Excel, QT_TRANSLATE_NOOP("DocKinds", "Excel工作簿")},
    {DtPpt, "DtPpt", ".ppt", DocFamily::Presentation,
     QT_TRANSLATE_NOOP("DocKinds", "PowerPoint演示文稿")},
    {DtPptx, "DtPptx", ".pptx", DocFamily::Presentation,
     QT_TRANSLATE_NOOP("DocKinds", "PowerPoint演示文稿")},
    {DtPdf, "DtPdf", ".pdf", DocFamily::Pdf, QT_TRANSLATE_NOOP("DocKinds", "PDF文档")},
    {DtWps, "DtWps", ".wps", DocFamily::Word, QT_TRANSLATE_NOOP("DocKinds", "WPS文字文档")},
    {DtEt, "DtEt", ".et", DocFamily::Excel, QT_TRANSLATE_NOOP("DocKinds", "WPS表格")},
    {DtDps, "DtDps", ".dps", DocFamily::Presentation, QT_TRANSLATE_NOOP("DocKinds", "WPS演示文稿")},
    {DtOdt, "DtOdt", ".odt", DocFamily::Word, QT_TRANSLATE_NOOP("DocKinds", "OpenDocument文本")},
    {DtOds, "DtOds", ".ods", DocFamily::Excel,
     QT_TRANSLATE_NOOP("DocKinds", "OpenDocument电子表格")},
    {DtOdp, "DtOdp", ".odp", DocFamily::Presentation,
     QT_TRANSLATE_NOOP("DocKinds", "OpenDocument演示文稿")},
    {DtTxt, "DtTxt", ".txt", DocFamily::Text, QT_TRANSLATE_NOOP("DocKinds", "文本文件")},
    {DtJpg, "DtJpg", ".jpg", DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "JPEG图片")},
    {DtJpeg, "DtJpeg", ".jpeg", DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "JPEG图片")},
    {DtPng, "DtPng", ".png", DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "PNG图片")},
    {DtTif, "DtTif", ".tif", DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "TIFF图片")},
    {DtTiff, "DtTiff", ".tiff", DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "TIFF图片")},
    {DtBmp, "DtBmp", ".bmp", DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "BMP图片")},
}};

// Checked at compile time so that kKinds[size_t(kind)] is always the row of kind, which
// FindDocKind relies on: a row out of place or a value without a row stops the build.
constexpr bool rowsInOrder() {
    for (size_t i = 0; i < kKinds.size(); ++i)
        if (size_t(kKinds[i].type) != i)
            return false;
    return true;
}
static_assert(rowsInOrder(), "one row per TDocType value, in the order of the values");

// The families in the order the open dialog lists them, with their labels.
struct Family {
    DocFamily family;
    const char* label;
};
// One entry per family but Other, so a kept kind, having no row, never appears in a family's
// filter.
constexpr std::array<Family, 6> kFamilies{{
    {DocFamily::Word, QT_TRANSLATE_NOOP("DocKinds", "文字文档")},
    {DocFamily::Excel, QT_TRANSLATE_NOOP("DocKinds", "电子表格")},
    {DocFamily::Presentation, QT_TRANSLATE_NOOP("DocKinds", "演示文稿")},
    {DocFamily::Pdf, QT_TRANSLATE_NOOP("DocKinds", "PDF文档")},
    {DocFamily::Text, QT_TRANSLATE_NOOP("DocKinds", "文本文件")},
    {DocFamily::Picture, QT_TRANSLATE_NOOP("DocKinds", "图片")},
}};

// Views of the stored names at the index of their value, handed to kDocTypeInfo; they point into
// the literals of kKinds, which live for the whole run.
const std::array<QByteArrayView, kKinds.size()> kNames = [] {
    std::array<QByteArrayView, kKinds.size()> names;
    for (size_t i = 0; i < kKinds.size(); ++i)
        names[i] = QByteArrayView(kKinds[i].name);
    return names;
}();

// Kind names of later versions, kept for the run. Their values start well past ours so that
// one is never taken for a row; how many there can be is bounded, since a file may hold any
// number of made-up names.
constexpr int kFirstKept = 0x10000;
constexpr int kMaxKept = 256;
// A deque leaves each element in place when another is pushed, so a view keptName hands out stays
// valid after the lock is released; values lets a name read twice get the same value.
struct Kept {
    std::mutex lock;
    std::deque<QByteArray> names; // by value - kFirstKept; never moved once added
    QHash<QByteArray, int> values;
};
Kept& kept() {
    static Kept k;
    return k;
}

// A name a later version of this program can have written: "Dt" and a short extension.
bool couldBeKindName(QByteArrayView name) {
    // Three to fourteen bytes: "Dt" and one to twelve ASCII letters or digits, so "DtMd" passes
    // while "Dt", "Dt.md" and "dtmd" do not.
    if (name.size() < 3 || name.size() > 14 || !name.startsWith("Dt"))
        return false;
    for (char c : name.sliced(2))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

// -1 for a name of the wrong shape or once 256 names are kept; a name seen before gets its earlier
// value; otherwise the next one, so a run's first unknown name gets 0x10000 and its second
// 0x10001.
int keepName(QByteArrayView name) {
    if (!couldBeKindName(name))
        return -1;
    Kept& k = kept();
    const std::lock_guard guard(k.lock);
    const QByteArray key = name.toByteArray();
    if (const auto it = k.values.constFind(key); it != k.values.cend())
        return it.value();
    if (int(k.names.size()) >= kMaxKept)
        return -1;
    const int value = kFirstKept + int(k.names.size());
    k.names.push_back(key);
    k.values.insert(key, value);
    return value;
}

// An empty view for any value below 0x10000 or not given yet, so a table value never reads as
// kept.
QByteArrayView keptName(int value) {
    Kept& k = kept();
    const std::lock_guard guard(k.lock);
    const int at = value - kFirstKept;
    return at >= 0 && at < int(k.names.size()) ? QByteArrayView(k.names[size_t(at)])
                                               : QByteArrayView();
}

const EnumInfo kDocTypeInfo{kNames, &keepName, &keptName};

// Uses the same context as the QT_TRANSLATE_NOOP marks in the tables, so the marked labels find
// their translations.
QString tr(const char* text) {
    return QCoreApplication::translate("DocKinds", text);
}

// Space-separated globs: every kind when all is set, else only those of family only; for Word
// "*.doc *.docx *.wps *.odt".
QString patterns(DocFamily only, bool all) {
    QStringList out;
    for (const DocKind& kind : DocumentKinds())
        if (all || kind.family == only)
            out << u'*' + QLatin1String(kind.extension);
    return out.join(u' ');
}

} // namespace

const EnumInfo& enumInfo(TDocType*) {
    return kDocTypeInfo;
}

std::span<const DocKind> DocumentKinds() {
    return std::span<const DocKind>(kKinds).subspan(1);
}

// Kept values lie at 0x10000 and beyond, past the table, so they fall to nullptr along with
// DtFolder.
const DocKind* FindDocKind(TDocType kind) {
    const auto at = size_t(kind);
    return kind != DtFolder && at < kKinds.size() ? &kKinds[at] : nullptr;
}

bool IsKeptDocKind(TDocType kind) {
    return !kDocTypeInfo.nameOf(int(kind)).isEmpty() && int(kind) >= kFirstKept;
}

std::optional<TDocType> DocKindNamed(QByteArrayView name) {
    const int value = kDocTypeInfo.ordinalKeeping(name);
    return value < 0 ? std::nullopt : std::optional(TDocType(value));
}

QByteArray DocKindName(TDocType kind) {
    return kDocTypeInfo.nameOf(int(kind)).toByteArray();
}

// Only the part from the last dot counts, compared whole: "a.tar.DOCX" gives DtDocx, while
// "notes.docx.bak" and a name with no dot give none.
std::optional<TDocType> DocKindOfFile(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    const QStringView extension = QStringView(fileName).mid(dot);
    for (const DocKind& kind : DocumentKinds())
        if (extension.compare(QLatin1String(kind.extension), Qt::CaseInsensitive) == 0)
            return kind.type;
    return std::nullopt;
}

// The extension matched has as many characters as its row's, whatever its case, so "报告.DOCX" loses
// five.
QString DocumentNameOfFile(const QString& path) {
    const QString fileName = QFileInfo(path).fileName();
    if (const std::optional<TDocType> kind = DocKindOfFile(fileName))
        return fileName.chopped(DocumentExtension(*kind).size());
    return fileName;
}

QString DocumentExtension(TDocType kind) {
    if (const DocKind* row = FindDocKind(kind))
        return QLatin1String(row->extension);
    // A later version's kind: its name without "Dt", as the naming rule has it.
    const QByteArrayView name = kDocTypeInfo.nameOf(int(kind));
    // The size check also turns away a value with no kept name, which reads as empty; otherwise
    // "DtMd" gives ".md".
    if (kind == DtFolder || name.size() < 3)
        return QString();
    return u'.' + QString::fromLatin1(name.sliced(2)).toLower();
}

// 报告, 42 and DtDocx give "报告_42.docx"; the identifier is written in decimal with no padding.
QString DocumentFileName(const QString& name, qint32 id, TDocType kind) {
    // Made for every file of a bulk run: one string of its pieces.
    if (const DocKind* row = FindDocKind(kind))
        return name % u'_' % QString::number(id) % QLatin1String(row->extension);
    return name % u'_' % QString::number(id) % DocumentExtension(kind);
}

DocFamily DocFamilyOf(TDocType kind) {
    const DocKind* row = FindDocKind(kind);
    return row ? row->family : DocFamily::Other;
}

QString DocKindLabel(TDocType kind) {
    const DocKind* row = FindDocKind(kind);
    return row ? tr(row->label) : QCoreApplication::translate("DocKinds", "其他文档");
}

// With all set, the family passed to patterns is not looked at. The entries are joined with ";;",
// the separator Qt's file dialogs split a filter on.
QString ImportFilter() {
    QStringList entries{QCoreApplication::translate("DocKinds", "所有文档") + QStringLiteral(" (") +
                        patterns(DocFamily::Other, true) + u')'};
    for (const Family& family : kFamilies)
        entries << tr(family.label) + QStringLiteral(" (") + patterns(family.family, false) + u')';
    return entries.join(QStringLiteral(";;"));
}

QString ExportFilter(TDocType kind) {
    return DocKindLabel(kind) + QStringLiteral(" (*") + DocumentExtension(kind) + u')';
}

QString WithDocumentExtension(const QString& chosen, TDocType kind) {
    const QString extension = DocumentExtension(kind);
    // A substring match on the file name, not its folder: for DtDoc, "a.docx" is kept as it is,
    // since it holds ".doc".
    if (QFileInfo(chosen).fileName().contains(extension, Qt::CaseInsensitive))
        return chosen;
    return chosen + extension;
}
