// The settings dialog and the settings file.
#include "IniFile.h"
#include "OperateSetU.h"
#include "Settings.h"
#include "ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Qt Test class that drives the settings dialog through the prompt queue of a ShellFixture and
// checks both the dialog's fields and the exact bytes of the settings file.
class TestOperateSetU : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    QString ini() const { return settingsFile(); }

private slots:
    void init() {
        // Resetting first destroys the previous fixture before the next one is built, so two
        // fixtures never exist at once.
        fx.reset();
        fx = std::make_unique<ShellFixture>();
    }
    void cleanup() {
        // Problems are copied out before the fixture is destroyed; the check comes after the reset
        // because a failing QVERIFY2 returns at once and would otherwise skip the teardown.
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void noFileNoDialog() {
        // With no settings file the call returns false, creates no file and raises no prompt of
        // any kind.
        QVERIFY(!ShowSettingsDialog(ini()));
        QVERIFY(!QFile::exists(ini()));
        QVERIFY(fx->prompts.shown().empty());
    }

    // 1500 is shown as 999 and confirming writes 999 (kept generations: 250 as 99); the
    // other key stays as it was.
    void valueKeptInRangeAndWritten() {
        WriteBytes(ini(), "[Config]\nAutoSaveTime=1500\nIsDelOrgNode=0\nBackupKeep=250\n");
        // Both start at -1, so if the dialog callback never runs, the comparisons against 999 and
        // 99 fail.
        int shown = -1, keep = -1;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            shown = frm.edtSaveTime->value();
            keep = frm.edtBackupKeep->value();
            frm.bbtnOk->click();
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        QCOMPARE(shown, 999);
        QCOMPARE(keep, 99);
        const QByteArray text = ReadBytes(ini());
        QVERIFY(text.contains("[Config]"));
        QVERIFY(text.contains("AutoSaveTime=999"));
        QVERIFY(text.contains("BackupKeep=99"));
        QVERIFY(text.contains("IsDelOrgNode=0"));
    }

    // Confirming changes the one value and keeps every other byte: comments, line ends and
    // GBK text in other keys (QSettings would drop the comment and mangle the GBK).
    void confirmKeepsEveryOtherByte() {
        // The head ends just before the value, so replacing "5" by "45" must leave the CRLF
        // endings, the comment line and the non-ASCII bytes on either side untouched.
        const QByteArray head = "; \xd7\xa2\xca\xcd\r\n[Config]\r\nAutoSaveTime=";
        const QByteArray tail = "\r\nFolder=\xc4\xe3\xba\xc3\r\nIsDelOrgNode=0\r\n";
        WriteBytes(ini(), head + "5" + tail);
        fx->prompts.answerDialog([](QDialog& d) {
            dynamic_cast<TOperateSetFrm&>(d).edtSaveTime->setValue(45);
            Click(d, QStringLiteral("bbtnOk"));
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        QCOMPARE(ReadBytes(ini()), head + "45" + tail);
    }

    // A missing interval reads 0, missing kept generations 1, missing days between
    // verifications of the backups 7.
    void missingKeysReadDefaults() {
        WriteBytes(ini(), "[Config]\nIsDelOrgNode=1\n");
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            const int value = frm.edtSaveTime->value();
            // The written value tells which default was shown: 15 means the field read 0, 77 means
            // it read anything else; the next two lines do the same for 1 and 7.
            frm.edtSaveTime->setValue(value == 0 ? 15 : 77);
            frm.edtBackupKeep->setValue(frm.edtBackupKeep->value() == 1 ? 4 : 88);
            frm.edtVerifyDays->setValue(frm.edtVerifyDays->value() == 7 ? 30 : 99);
            frm.bbtnOk->click();
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        QVERIFY(ReadBytes(ini()).contains("AutoSaveTime=15"));
        QVERIFY(ReadBytes(ini()).contains("BackupKeep=4"));
        QVERIFY(ReadBytes(ini()).contains("BackupVerifyDays=30"));
    }

    // The trash setting is on unless the file says no; it is written only when it changes.
    void trashSetting_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("written");
        // Each row gives the file, the expected check state when shown, the state set by the test
        // and the line that must appear afterwards; an empty QByteArray means the key must stay
        // absent.
        QTest::newRow("missing, kept") << QByteArray("[Config]\n") << true << true << QByteArray();
        QTest::newRow("missing, off")
            << QByteArray("[Config]\n") << true << false << QByteArray("TrashOnDelete=0");
        QTest::newRow("off, on") << QByteArray("[Config]\nTrashOnDelete=0\n") << false << true
                                 << QByteArray("TrashOnDelete=1");
        // A value that is not a number shows as checked, so the on default applies.
        QTest::newRow("no number") << QByteArray("[Config]\nTrashOnDelete=x\n") << true << false
                                   << QByteArray("TrashOnDelete=0");
    }
    void trashSetting() {
        QFETCH(QByteArray, file);
        QFETCH(bool, shown);
        QFETCH(bool, set);
        QFETCH(QByteArray, written);
        WriteBytes(ini(), file);
        // Starting from the opposite of the expected value makes the comparison fail if the
        // callback never runs.
        bool was = !shown;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            was = frm.cbTrashOnDelete->isChecked();
            frm.cbTrashOnDelete->setChecked(set);
            frm.bbtnOk->click();
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        QCOMPARE(was, shown);
        const QByteArray text = ReadBytes(ini());
        if (written.isEmpty())
            QVERIFY(!text.contains("TrashOnDelete"));
        else
            QVERIFY2(text.contains(written), text.constData());
        // Reading the file back through ReadSettings checks that what was written parses to the
        // state that was set.
        QCOMPARE(ReadSettings(ini()).TrashOnDelete, set);
    }

    void cancelWritesNothing() {
        const QByteArray before = "; kept as it is\n[Config]\nAutoSaveTime=5\n";
        WriteBytes(ini(), before);
        fx->prompts.answerDialog([](QDialog& d) {
            dynamic_cast<TOperateSetFrm&>(d).edtSaveTime->setValue(30);
            // Closing with the exit button after changing the interval must leave the file as it
            // was and make the call return false.
            Click(d, QStringLiteral("bbtn_Exit"));
            return d.result();
        });
        QVERIFY(!ShowSettingsDialog(ini()));
        QCOMPARE(ReadBytes(ini()), before);
    }

    // The habits show their defaults when the file does not name them, and reach the file
    // only once changed.
    void habitsWrittenWhenChanged() {
        WriteBytes(ini(), "[Config]\nAutoSaveTime=5\n");
        bool keep = true, dup = false;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            keep = frm.cbKeepPlace->isChecked();
            dup = frm.cbCheckDup->isChecked();
            frm.bbtnOk->click();
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        QVERIFY(!keep && dup);
        // Confirming without changes keeps the file byte for byte, so defaults shown in the dialog
        // are not written out.
        QCOMPARE(ReadBytes(ini()), QByteArray("[Config]\nAutoSaveTime=5\n"));

        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            frm.cbKeepPlace->setChecked(true);
            frm.cbCheckDup->setChecked(false);
            // The language is picked by the item's data, not by its position or text.
            frm.cbLanguage->setCurrentIndex(frm.cbLanguage->findData(QStringLiteral("en")));
            frm.bbtnOk->click();
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        const QByteArray text = ReadBytes(ini());
        QVERIFY(text.contains("KeepPlace=1"));
        QVERIFY(text.contains("CheckDuplicates=0"));
        QVERIFY(text.contains("Language=en"));
    }
    // The folder of the second copy: empty and unwritten by default, chosen with 选择… (or
    // typed), written once changed, shown again as written, and cleared.
    void secondDestinationSetting() {
        WriteBytes(ini(), "[Config]\nAutoSaveTime=5\n");
        const QString folder = QDir::toNativeSeparators(u"/media/外接盘/备份"_qs);
        QString shown = u"?"_qs;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            shown = frm.edtBackupSecond->text();
            // The browse button asks for a directory, which the answer queued with answerDirectory
            // supplies before OK is clicked.
            frm.btnBackupSecond->click();
            frm.bbtnOk->click();
            return d.result();
        });
        fx->prompts.answerDirectory(folder);
        QVERIFY(ShowSettingsDialog(ini()));
        QCOMPARE(shown, QString());
        // value_or gives "?" when the key is missing, so the comparison fails unless the folder
        // really was written.
        QCOMPARE(IniReadString(ini(), u"Config"_qs, u"BackupSecond"_qs).value_or(u"?"_qs), folder);

        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            shown = frm.edtBackupSecond->text();
            frm.edtBackupSecond->clear();
            frm.bbtnOk->click();
            return d.result();
        });
        QVERIFY(ShowSettingsDialog(ini()));
        QCOMPARE(shown, folder);
        // Comparing against an empty string with "?" as the fallback shows that clearing writes
        // the key with an empty value instead of removing it.
        QCOMPARE(IniReadString(ini(), u"Config"_qs, u"BackupSecond"_qs).value_or(u"?"_qs),
                 QString());
    }

    // A relative path, or one the settings file cannot keep as it is, is refused with a
    // message and the dialog stays open; a path of any other characters (kana, an emoji) is
    // written and read back as it was typed.
    void secondDestinationRefusedOrKept_data() {
        QTest::addColumn<QString>("folder");
        // Rows with a non-empty text expect a message containing that text; an empty text means
        // the path is accepted.
        QTest::addColumn<QString>("refused"); // what the message says; empty: kept
        QTest::newRow("relative") << u"备份/第二份"_qs << u"完整的路径"_qs;
        // A lone high surrogate such as 0xD83D has no valid encoding, so the file could not keep
        // it as typed.
        QTest::newRow("half a surrogate pair")
            << QDir::toNativeSeparators(QDir::rootPath() + u"备份"_qs + QChar(0xD83D))
            << u"不能保存的字符"_qs;
        // Written as is, the embedded line break would put a TrashOnDelete line of its own into
        // the file.
        QTest::newRow("line break")
            << QDir::toNativeSeparators(QDir::rootPath() + u"备份\nTrashOnDelete=0"_qs)
            << u"不能保存的字符"_qs;
        QTest::newRow("kana and an emoji")
            << QDir::toNativeSeparators(QDir::rootPath() + u"home/ユーザー/備份😀"_qs) << QString();
    }
    void secondDestinationRefusedOrKept() {
        QFETCH(QString, folder);
        QFETCH(QString, refused);
        WriteBytes(ini(), "[Config]\nAutoSaveTime=5\n");
        bool stayedOpen = false;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TOperateSetFrm&>(d);
            frm.edtBackupSecond->setText(folder);
            frm.bbtnOk->click();
            // A refused path leaves the dialog's result unaccepted; the exit button then closes it
            // so the call can return.
            stayedOpen = d.result() != QDialog::Accepted;
            if (stayedOpen)
                frm.bbtn_Exit->click();
            return d.result();
        });
        // The refusal message is answered only in rows that expect one; an unexpected message
        // would show up among the fixture's problems in cleanup.
        if (!refused.isEmpty())
            fx->prompts.answerMessage(MbOk);
        QCOMPARE(ShowSettingsDialog(ini()), refused.isEmpty());
        QCOMPARE(stayedOpen, !refused.isEmpty());
        if (refused.isEmpty()) {
            QCOMPARE(IniReadString(ini(), u"Config"_qs, u"BackupSecond"_qs), folder);
            return;
        }
        // value(0) returns an empty string when no message was shown, so the check fails instead
        // of reading out of range.
        QVERIFY2(fx->prompts.messages().value(0).contains(refused),
                 qPrintable(fx->prompts.messages().value(0)));
        // A refused path leaves the file exactly as written before the dialog opened.
        QCOMPARE(ReadBytes(ini()), QByteArray("[Config]\nAutoSaveTime=5\n"));
    }
};

// QTEST_MAIN runs every private slot as a test, with init before and cleanup after each one.
QTEST_MAIN(TestOperateSetU)
#include "tst_OperateSetU.moc"
