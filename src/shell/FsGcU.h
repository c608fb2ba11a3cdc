#pragma once
// The attached-library ledger: the same list of libraries as the ledger window, from which
// the library shown in the library window's right-hand pane is chosen. The chosen library
// is loaded into FsCodeList (only ever read, never saved) and shown in the pane.
#include <QDialog>

class TGcOb;

class QPushButton;
class QTableWidget;

class TFsGcFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFsGcFrm(QWidget* parent = nullptr);

    // Rewrites the grid from GcList: one row per library, or one empty row.
    void FillList();
    // Is the selected library's file there? Drops the entry from the ledger when it is not.
    bool CheckLibFile();
    // The grid's current row counted from 1, 0 when there is none.
    int SelectedRow() const;
    void SelectRow(int r);

    void FsFileListDblClickCell();
    // Loads the selected library as the attached library and ends the window with OK.
    void openBitClick();
    void closeBitClick();

    QTableWidget* FsFileList;
    QPushButton* openBit;
    QPushButton* closeBit;

private:
    void FormShow();
};

// Makes the library window open this window for its "打开附属信息库".
void InstallAttachedLedger();
// Lets go of the attached library, if any: the library window's pane first, since its nodes
// point into the attached records.
void ReleaseAttachedLibrary();
// Whether the attached library is the ledger's entry, or the library of that name (whose
// files a delete or a rename is about to take away).
bool IsAttachedLibrary(const TGcOb* entry, const QString& name);
