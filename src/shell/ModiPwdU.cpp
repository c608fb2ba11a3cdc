/*
 * Password-change dialog with three masked edits. On OK, bbtnOkClick checks the old entry against
 * the digest held in the shared application state and requires the two new entries to match. It
 * then stores the digest of the trimmed new password, or an empty digest when the new password is
 * blank.
 */
#include "ModiPwdU.h"

#include "AppState.h"
#include "LogonPassword.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Builds one masked line edit with an object name, so the dialog's three password fields are made
// the same way.
QLineEdit* maskedEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}
// All of this dialog's messages go through here, with one caption, no icon and only an OK button.
void tell(const QString& text) {
    showMessage(text, QCoreApplication::translate("TModiPwdFrm", "Orra 提示"), MsgIcon::None, MbOk);
}
} // namespace

TModiPwdFrm::TModiPwdFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ModiPwdFrm"));
    setWindowTitle(tr("登陆密码修改"));
    edtOrgPwd = maskedEdit("edtOrgPwd", this);
    edtNewPwd = maskedEdit("edtNewPwd", this);
    edtSureNewPwd = maskedEdit("edtSureNewPwd", this);
    auto* note = new QLabel(tr("若密码设置为空 , 登陆时将不出现该登陆窗体 !"), this);
    QPalette green = note->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    note->setPalette(green);
    bbtnOk = new QPushButton(tr("确定"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    bbtn_Exit = new QPushButton(tr("取消"), this);
    bbtn_Exit->setObjectName(QStringLiteral("bbtn_Exit"));

    auto* form = new QFormLayout;
    form->addRow(tr("原密码"), edtOrgPwd);
    form->addRow(tr("新密码"), edtNewPwd);
    form->addRow(tr("确认新密码"), edtSureNewPwd);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);

    connect(bbtnOk, &QPushButton::clicked, this, &TModiPwdFrm::bbtnOkClick);
    connect(bbtn_Exit, &QPushButton::clicked, this, &QDialog::reject); // Esc as well
}

void TModiPwdFrm::bbtnOkClick() {
    TGcAttOb* att = app().GcAttOb;
    // With no shared state object the click does nothing and the dialog stays open.
    if (!att)
        return;
    if (!CheckLogonPassword(att->PassWord, edtOrgPwd->text())) {
        tell(tr("您的原始密码输入错误!请重新输入!"));
        edtOrgPwd->setFocus();
        return;
    }
    // The two entries are compared as typed, so "abc " and "abc" count as different, even though
    // both would be trimmed to the same password below.
    if (edtNewPwd->text() != edtSureNewPwd->text()) {
        tell(tr("您两次输入的密码不同!请重新输入!"));
        edtNewPwd->setFocus();
        return;
    }
    const QString password = edtNewPwd->text().trimmed();
    const QByteArray digest = password.isEmpty() ? QByteArray() : HashLogonPassword(password);
    // A non-empty password whose hash comes back empty is treated as a failure, and the stored
    // digest is left unchanged.
    if (!password.isEmpty() && digest.isEmpty()) {
        tell(tr("内存不足，密码未能修改！"));
        return;
    }
    // This only replaces the digest in memory; nothing is written here.
    att->PassWord = digest;
    tell(tr("恭喜您!您的密码修改成功!"));
    accept();
}
