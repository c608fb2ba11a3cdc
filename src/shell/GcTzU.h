#pragma once
// The ledger window: the list of libraries with their creation dates, and the commands that
// open, create, delete, import, export, rename and reorder them. Changes to the ledger stay
// in memory until the program ends; library files and folders change at once.
#include <QDialog>

class ColumnWidths;
class QTableWidget;
class QGroupBox;
class QLabel;
class QToolButton;

class TGcTzFrm : public QDialog {
    Q_OBJECT
public:
    explicit TGcTzFrm(QWidget* parent = nullptr);

    // Rewrites the grid from GcList.
    void FillList();
    // Is the selected library's file there? Drops the entry when it is not.
    bool CheckLibFile();
    // The grid's current row counted from 1 (row 0 is the header), 0 when there is none.
    int SelectedRow() const;
    // The text of the name column in the current row.
    QString SelectedName() const;
    void SelectRow(int r);

    // The command bar, top to bottom.
    void fcOutlookBar1OutlookList1Items0Click(); // 打开信息库
    void fcOutlookBar1OutlookList1Items1Click(); // 新建信息库
    void fcOutlookBar1OutlookList1Items2Click(); // 删除信息库
    void fcOutlookBar1OutlookList1Items4Click(); // 导入信息库
    void fcOutlookBar1OutlookList1Items3Click(); // 导出信息库
    void fcOutlookBar1OutlookList1Items5Click(); // 更名信息库
    void fcOutlookBar1OutlookList1Items6Click(); // 退出管理
    void fcOutlookBar1OutlookList1Items7Click(); // 退出系统
    void RestoreBackupClick();                   // 从备份恢复
    void sbUpClick();
    void sbDownClick();
    void sgFileListDblClickCell();

    QTableWidget* sgFileList;
    QGroupBox* fcOutlookBar1; // the command bar
    QToolButton* sbUp;
    QToolButton* sbDown;
    // In the grid's place while the ledger holds no library: how to begin.
    QLabel* lblEmpty;

protected:
    // Enter in the grid opens the selected library.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the selected library is the one shown in the library window.
    bool selectedIsOpen() const;
    // The widths the user gives the name and date columns, kept for the next time.
    ColumnWidths* widths_;
};
