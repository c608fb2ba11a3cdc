// Excel 97-2003 workbooks (and the WPS Office spreadsheets that share their format) through
// FreeXL, which reads the cells themselves: their strings in whatever code page the workbook
// names, their numbers, and their dates as dates. Formulas are not read (FreeXL keeps no
// cached result of theirs).
#include "ExtractFormats.h"

#include <QFile>

#include <freexl.h>

namespace extract {
namespace {

struct Workbook {
    const void* handle = nullptr;
    ~Workbook() {
        if (handle)
            freexl_close(handle);
    }
};

QString cellText(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // As many digits as the spreadsheet keeps, without the binary fraction's tail.
        return QString::number(cell.value.double_value, 'g', 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    default:
        return {};
    }
}

bool hasPassword(const void* handle) {
    unsigned int info = 0;
    return freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
           info == FREEXL_BIFF_OBFUSCATED;
}

} // namespace

Result readExcelBiff(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    Workbook book;
    const int opened = freexl_open(name.constData(), &book.handle);
    if (opened == FREEXL_INSUFFICIENT_MEMORY)
        return failed("too-large");
    if (opened != FREEXL_OK) {
        // A workbook with a password keeps its cells encrypted, which a full reading may take
        // for damage: the workbook's own header says which it is.
        Workbook header;
        return freexl_open_info(name.constData(), &header.handle) == FREEXL_OK &&
                       hasPassword(header.handle)
                   ? failed("encrypted")
                   : failed("damaged");
    }
    if (hasPassword(book.handle))
        return failed("encrypted");
    unsigned int sheets = 0;
    if (freexl_get_info(book.handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK ||
        sheets > 0xFFFF)
        return failed("damaged");
    QString text;
    for (unsigned int sheet = 0; sheet < sheets && text.size() < kMaxTextChars; ++sheet) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(book.handle, static_cast<unsigned short>(sheet)) !=
                FREEXL_OK ||
            freexl_worksheet_dimensions(book.handle, &rows, &columns) != FREEXL_OK)
            return failed("damaged");
        // A tab between the cells that show something, a line end after each row that does.
        for (unsigned int row = 0; row < rows && text.size() < kMaxTextChars; ++row) {
            bool rowHasText = false;
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(book.handle, row, column, &cell) != FREEXL_OK ||
                    cell.type == FREEXL_CELL_NULL)
                    continue;
                const QString shown = cellText(cell);
                if (shown.isEmpty())
                    continue;
                if (rowHasText)
                    text += QLatin1Char('\t');
                text += shown;
                rowHasText = true;
            }
            if (rowHasText)
                text += QLatin1Char('\n');
        }
    }
    text.truncate(kMaxTextChars);
    return Result{true, text, {}};
}

} // namespace extract
