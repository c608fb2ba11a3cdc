#pragma once
// The grid both ledger windows show: number, library name and creation date, one row per
// library.
class QTableWidget;
class TGcList;

// Rewrites the grid from the ledger (no row when it holds no library), keeping the current
// row where the grid still has it, else the nearest. The date column widens, from
// minDateWidth, when the user's date and time format needs more room; returns its width.
int FillLedgerGrid(QTableWidget& grid, const TGcList* list, int minDateWidth);
