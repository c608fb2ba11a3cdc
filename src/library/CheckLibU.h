#pragma once
// The report of the library check: the counts, the lists of problems, and the buttons of
// the three repairs. The library window fills it and carries out the repairs.
#include <QDialog>

struct LibraryCheckReport;
class QLabel;
class QPushButton;
class QTreeWidget;

class TCheckLibFrm : public QDialog {
    Q_OBJECT
public:
    explicit TCheckLibFrm(QWidget* parent = nullptr);

    // Shows report, replacing what was shown.
    void ShowReport(const LibraryCheckReport& report);
    // The index in the report's missing list of the selected entry, or -1.
    int SelectedMissing() const;

    QLabel* lblSummary;
    QTreeWidget* tvReport;
    QPushButton* bbtnAdopt;         // 登记未登记文件
    QPushButton* bbtnRemoveMissing; // 删除缺失文档记录
    QPushButton* bbtnRelink;        // 重新链接文件...
    QPushButton* bbtnClose;         // 关闭

private:
    void updateButtons();
    int missingCount_ = 0;
};
