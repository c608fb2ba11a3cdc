#pragma once
// Changing the logon password: the old one, the new one twice. An empty new password turns
// the logon off. The new password reaches the disk with the ledger at the end of the run.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TModiPwdFrm : public QDialog {
    Q_OBJECT
public:
    explicit TModiPwdFrm(QWidget* parent = nullptr);

    QLineEdit* edtOrgPwd;
    QLineEdit* edtNewPwd;
    QLineEdit* edtSureNewPwd;
    QPushButton* bbtnOk;    // OK
    QPushButton* bbtn_Exit; // 取消

    void bbtnOkClick();
};
