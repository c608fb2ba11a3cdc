/*
 * Builds the frameless logon dialog, with a masked password field above OK and exit buttons on a
 * grid. Rejection is reachable only through the exit button. OK simply accepts, and the caller
 * reads edtPwd afterwards.
 */
#include "LogonU.h"

#include "AppEnd.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLogonFrm::TLogonFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LogonFrm"));
    setWindowTitle(tr("登陆验证"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(164, 90);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 0));
    setPalette(pal);

    lblPwd = new QLabel(tr("请输入密码："), this);
    lblPwd->setObjectName(QStringLiteral("lblPwd"));
    QPalette white = lblPwd->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    lblPwd->setPalette(white);
    edtPwd = new QLineEdit(this);
    edtPwd->setObjectName(QStringLiteral("edtPwd"));
    edtPwd->setEchoMode(QLineEdit::Password);
    lblPwd->setBuddy(edtPwd);
    bbtnOk = new QPushButton(tr("确定"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true); // Enter in edtPwd presses it
    bbtn_Exit = new QPushButton(tr("退出"), this);
    bbtn_Exit->setObjectName(QStringLiteral("bbtn_Exit"));
    // The exit button never becomes the default, even when it has focus, so Enter presses OK and
    // cannot end the program.
    bbtn_Exit->setAutoDefault(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(lblPwd, 0, 0, 1, 2);
    layout->addWidget(edtPwd, 1, 0, 1, 2);
    layout->addWidget(bbtnOk, 2, 0);
    layout->addWidget(bbtn_Exit, 2, 1);

    connect(bbtnOk, &QPushButton::clicked, this, &TLogonFrm::bbtnOkClick);
    connect(bbtn_Exit, &QPushButton::clicked, this, &TLogonFrm::bbtn_ExitClick);
}

void TLogonFrm::bbtnOkClick() {
    accept();
}

void TLogonFrm::bbtn_ExitClick() {
    // exiting_ must be set before reject(), because the override drops the call while it is false.
    EndApplication();
    exiting_ = true;
    reject();
}

void TLogonFrm::reject() {
    // Leaving the window any other way would pass the logon by.
    if (exiting_)
        QDialog::reject();
}
