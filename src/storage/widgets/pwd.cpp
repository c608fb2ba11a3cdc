/*
 * Builds the fixed-size password dialog: a masked line edit with a label placed beside it, and two
 * buttons wired to accept and reject. The typed text stays in the public LabeledEdit1.
 */
#include "pwd.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFrmPwd::TFrmPwd(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPwd"));
    setWindowTitle(tr("密码验证"));
    setFixedSize(234, 123);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    LabeledEdit1->setGeometry(88, 16, 121, 20);
    LabeledEdit1->setEchoMode(QLineEdit::Password);
    Label1 = new QLabel(tr("请输入密码："), this);
    Label1->setBuddy(LabeledEdit1);
    Label1->adjustSize();
    // The label is sized to its text first and then placed so it ends 3 pixels left of the edit at
    // x 88; a label 60 pixels wide lands at x 25.
    Label1->move(88 - 3 - Label1->width(), 18);
    BitBtn1 = new QPushButton(tr("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(56, 56, 75, 25);
    // As the default button, it accepts the dialog when Enter is pressed in the edit.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(tr("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(136, 56, 75, 25);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}
