#pragma once
// The logon window: one masked field for the password. It ends only by its two buttons: OK,
// or exit, which ends the program. Esc and the window's close box do nothing.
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

    // Esc and the close box come here; only the exit button gets through.
    void reject() override;

private:
    bool exiting_ = false;
};
