// The logon window and the password dialog.
#include "AppEnd.h"
#include "LogonPassword.h"
#include "LogonU.h"
#include "ModiPwdU.h"
#include "ShellFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Tests the logon window and the password-change dialog, each test on a fresh ShellFixture. A test
// puts a stored password in place with setUpLedger and scripts the answers to the message boxes on
// fx->prompts. It then drives the dialog's widgets and checks the messages shown and the password
// left in app().GcAttOb. cleanup fails the test if the fixture reports any prompt problems.
class TestLogonU : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    void setUpLedger(const QByteArray& password) {
        app().GcList = std::make_unique<TGcList>();
        auto att = std::make_unique<TGcAttOb>();
        att->PassWord = password;
        // GcAttOb must take the raw pointer before the move, because att is empty once GcList owns
        // the object.
        app().GcAttOb = att.get();
        app().GcList->AttOb = std::move(att);
    }

    // Fills the three fields and presses OK; returns whether the dialog closed with OK.
    bool change(const QString& org, const QString& fresh, const QString& sure) {
        TModiPwdFrm frm;
        frm.edtOrgPwd->setText(org);
        frm.edtNewPwd->setText(fresh);
        frm.edtSureNewPwd->setText(sure);
        // The click runs the dialog's checks at once, so result() can be read right after it
        // without running an event loop.
        frm.bbtnOk->click();
        return frm.result() == QDialog::Accepted;
    }

private slots:
    void init() {
        // Resetting first destroys the old fixture before the new one is built, so two fixtures
        // never exist at the same time.
        fx.reset();
        fx = std::make_unique<ShellFixture>();
    }
    void cleanup() {
        // The problems are read before the reset because the prompts belong to the fixture.
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        // The check comes after the reset so the fixture is torn down even when QVERIFY2 fails and
        // returns early.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void logonWindow() {
        TLogonFrm frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("登陆验证"));
        QCOMPARE(frm.size(), QSize(164, 90));
        QCOMPARE(frm.edtPwd->echoMode(), QLineEdit::Password);
        QCOMPARE(frm.lblPwd->text(), QStringLiteral("请输入密码："));
        QVERIFY(frm.bbtnOk->isDefault()); // Enter in the field presses it
        frm.bbtnOk->click();
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QVERIFY(!EndApplicationRequested());
    }

    void logonExitEndsTheProgram() {
        TLogonFrm frm;
        frm.bbtn_Exit->click();
        QVERIFY(EndApplicationRequested());
        QCOMPARE(frm.result(), int(QDialog::Rejected));
    }

    // Only OK or exit end the logon: Esc and the close box would let the program in without
    // the password.
    void escAndCloseBoxDoNotEndTheLogon() {
        TLogonFrm frm;
        frm.open();
        QVERIFY(frm.isVisible());
        QTest::keyClick(frm.edtPwd, Qt::Key_Escape);
        QVERIFY(frm.isVisible());
        // close() returns false here because the window refused the close request.
        QVERIFY(!frm.close());
        QVERIFY(frm.isVisible());
        QCOMPARE(frm.result(), 0);
        QVERIFY(!EndApplicationRequested());
        frm.bbtn_Exit->click();
        QVERIFY(!frm.isVisible());
        QVERIFY(EndApplicationRequested());
    }

    void passwordFieldsAreMasked() {
        TModiPwdFrm frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("登陆密码修改"));
        for (QLineEdit* e : {frm.edtOrgPwd, frm.edtNewPwd, frm.edtSureNewPwd})
            QCOMPARE(e->echoMode(), QLineEdit::Password);
    }

    void wrongOldPassword() {
        setUpLedger(HashLogonPassword(QStringLiteral("old"), kQuickHash));
        const QByteArray before = app().GcAttOb->PassWord;
        fx->prompts.answerMessage(MbOk);
        // "old " with a trailing blank is rejected against "old", so the old password is compared
        // as typed, without trimming.
        QVERIFY(!change(QStringLiteral("old "), QStringLiteral("n"), QStringLiteral("n")));
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral("您的原始密码输入错误!请重新输入!")});
        QCOMPARE(fx->prompts.shown().front().caption, QStringLiteral("Orra 提示"));
        QCOMPARE(fx->prompts.shown().front().buttons, int(MbOk));
        // A refused change leaves the stored digest byte for byte as it was.
        QCOMPARE(app().GcAttOb->PassWord, before);
    }

    void confirmationDiffers() {
        setUpLedger({});
        fx->prompts.answerMessage(MbOk);
        // The empty old field matches the empty stored password, so the only failure left is the
        // confirmation, "abc" against "abd".
        QVERIFY(!change(QString(), QStringLiteral("abc"), QStringLiteral("abd")));
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral("您两次输入的密码不同!请重新输入!")});
        QVERIFY(app().GcAttOb->PassWord.isEmpty());
    }

    // The new password is kept trimmed, as a digest; the logon then wants it without blanks.
    void newPasswordStoredTrimmedAndHashed() {
        setUpLedger({});
        fx->prompts.answerMessage(MbOk);
        QVERIFY(change(QString(), QStringLiteral(" 新口令 "), QStringLiteral(" 新口令 ")));
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("恭喜您!您的密码修改成功!")});
        const QByteArray stored = app().GcAttOb->PassWord;
        QVERIFY(IsHashedPassword(stored));
        QVERIFY(CheckLogonPassword(stored, QStringLiteral("新口令")));
        QVERIFY(!CheckLogonPassword(stored, QStringLiteral(" 新口令 ")));
    }

    // A password still kept as typed by an older version is the old password as well.
    void blankPasswordTurnsTheLogonOff() {
        // The password is stored as plain bytes, not as a digest.
        setUpLedger(QByteArray("legacy"));
        fx->prompts.answerMessage(MbOk);
        // Three blanks trim to an empty password, which is stored as an empty value.
        QVERIFY(change(QStringLiteral("legacy"), QStringLiteral("   "), QStringLiteral("   ")));
        QVERIFY(app().GcAttOb->PassWord.isEmpty());
    }
};

QTEST_MAIN(TestLogonU)
#include "tst_LogonU.moc"
