#pragma once
// The logon window: one masked field for the password. Its exit button ends the program.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TLogonFrm : public QDialog {
    Q_OBJECT
public:
    explicit TLogonFrm(QWidget* parent = nullptr);

    QLabel* lblPwd;
    QLineEdit* edtPwd;
    QPushButton* bbtnOk;    // 确定
    QPushButton* bbtn_Exit; // 退出

    void bbtnOkClick();
    void bbtn_ExitClick();
};
