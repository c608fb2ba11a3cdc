#pragma once
// The new-library dialog: on OK it has put a new entry at the top of the ledger, written the
// library's empty file and made its document folder.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TNewGcFrm : public QDialog {
    Q_OBJECT
public:
    explicit TNewGcFrm(QWidget* parent = nullptr);

    QLabel* GcMcLabel;
    QLineEdit* GcMcLedt;
    QPushButton* bbtnOk;     // 确定
    QPushButton* bbtnCancel; // 取消

    void bbtnOkClick();
    void GcMcLedtChange();
};
