/*
 * Fills a QTableWidget with one read-only row per ledger entry: its place counted from one, its
 * name decoded from GBK and its creation date as FormatCreDate writes it.
 */
#include "LedgerGrid.h"

#include "CreDate.h"
#include "DataStruc.h"
#include "Gbk.h"

#include <QTableWidget>

#include <algorithm>

namespace {

// The flags leave out ItemIsEditable, so the user can select a cell but never type into it.
QTableWidgetItem* cell(const QString& text,
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align);
    return item;
}

} // namespace

int FillLedgerGrid(QTableWidget& grid, const TGcList* list, int minDateWidth) {
    const int n = list ? list->Count() : 0;
    // The current row is read before the rows change so it can be restored; for example, row 7
    // with a ledger now holding 5 entries clamps to row 4, and -1 (no current row) becomes row 0.
    const int current = grid.currentRow();
    grid.clearContents();
    // With no library the grid shows no row at all: an empty row would look chosen.
    grid.setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const TGcOb* ob = list->GetObject(i);
        grid.setItem(i, 0, cell(QString::number(i + 1), Qt::AlignCenter));
        grid.setItem(i, 1, cell(ob ? fromGbk(ob->Mc) : QString()));
        // A null entry still gets its row, with an empty name and date.
        grid.setItem(i, 2, cell(ob ? FormatCreDate(ob->CreDate) : QString()));
    }
    if (n > 0)
        grid.setCurrentCell(std::clamp(current, 0, n - 1), 1);
    grid.resizeColumnToContents(2);
    // The date column is never narrower than minDateWidth; for example, a minimum of 120 and
    // contents needing 140 give 140, and that width is returned.
    const int dateWidth = std::max(minDateWidth, grid.columnWidth(2));
    grid.setColumnWidth(2, dateWidth);
    return dateWidth;
}
