// The name filter of line edits, the password prompt and the progress window.
#include "NameFilter.h"
#include "Progress.h"
#include "ScriptedPrompter.h"
#include "WidgetPrompter.h"
#include "pwd.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class tst_StorageWidgets : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPrompter> prompts;

private slots:
    void init() { prompts = std::make_unique<ScriptedPrompter>(); }
    void cleanup() {
        QVERIFY2(prompts->problems().isEmpty(), qPrintable(prompts->problems().join(u'\n')));
        prompts.reset();
    }

    void refusedKeyIsNotInsertedAndSaidOnce() {
        QLineEdit edit;
        QVERIFY(FilterNameKey(&edit));
        prompts->answerMessage(MbOk);
        QTest::keyClicks(&edit, u"a?b"_qs);
        QCOMPARE(edit.text(), u"ab"_qs);
        QCOMPARE(prompts->messages(),
                 QStringList{u"该处不能输入 \\、/、:、*、?、<、>、| 等非法字符"_qs});
        QCOMPARE(prompts->shown().at(0).caption, u"提示"_qs);
        QCOMPARE(prompts->shown().at(0).icon, MsgIcon::None);
    }

    void everyIllegalCharacterIsRefused() {
        QLineEdit edit;
        FilterNameKey(&edit);
        const QString illegal = u"\\/:*?<>|"_qs;
        for (int i = 0; i < illegal.size(); ++i)
            prompts->answerMessage(MbOk);
        QTest::keyClicks(&edit, u"x"_qs + illegal + u"\"y"_qs);
        QCOMPARE(edit.text(), u"x\"y"_qs);
    }

    void pastedTextIsFiltered() {
        QLineEdit edit;
        FilterNameKey(&edit);
        QApplication::clipboard()->setText(u"年度/报告:*2024"_qs);
        prompts->answerMessage(MbOk);
        edit.paste();
        QCOMPARE(edit.text(), u"年度报告2024"_qs);
        QCOMPARE(prompts->messages().size(), 1);
    }

    void passwordPromptMasksWhatIsTyped() {
        TFrmPwd frm;
        QCOMPARE(frm.windowTitle(), u"密码验证"_qs);
        QCOMPARE(frm.LabeledEdit1->echoMode(), QLineEdit::Password);
        QCOMPARE(frm.size(), QSize(234, 123));
        QCOMPARE(frm.BitBtn1->text(), u"确定"_qs);
        QCOMPARE(frm.BitBtn2->text(), u"取消"_qs);
    }

    // A document, a web page or a new mail is opened through the desktop's opener; that the
    // opener started says nothing, its exit status tells whether an application took it.
    void openReportsTheOpenersFailure_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("opened");
        const QUrl doc = QUrl::fromLocalFile(QDir::temp().filePath(u"报告_1.doc"_qs));
        const QUrl page(u"https://juanxia.example.org/"_qs);
        const QUrl mail(u"mailto:juanxia@example.org"_qs);
        QTest::newRow("no application") << QByteArray("exit 3") << doc << false;
        QTest::newRow("handed over") << QByteArray("exit 0") << doc << true;
        QTest::newRow("opener waits for the application")
            << QByteArray("exec /bin/sleep 3") << doc << true;
        QTest::newRow("no web browser") << QByteArray("exit 3") << page << false;
        QTest::newRow("web page handed over") << QByteArray("exit 0") << page << true;
        QTest::newRow("no mail program") << QByteArray("exit 3") << mail << false;
        QTest::newRow("mail handed over") << QByteArray("exit 0") << mail << true;
    }
    void openReportsTheOpenersFailure() {
        QFETCH(QByteArray, script);
        QFETCH(QUrl, url);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        QFile opener(bin.filePath(u"xdg-open"_qs));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The opener leaves what it was given beside itself.
        opener.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/given\"\n" + script +
                     "\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ":/usr/bin:/bin");
        WidgetPrompter real;
        real.setOpenerWait(1000);
        const bool result = real.openUrl(url);
        qputenv("PATH", path);
        QCOMPARE(result, opened);
        QFile given(bin.filePath(u"given"_qs));
        QVERIFY(given.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(given.readAll()),
                 url.isLocalFile() ? url.toLocalFile() : url.toString());
    }

    // The input box's buttons speak Chinese even without Qt's own translation.
    void inputBoxButtons() {
        WidgetPrompter real;
        QStringList texts;
        QTimer::singleShot(0, [&texts] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            for (QAbstractButton* b : box->findChild<QDialogButtonBox*>()->buttons())
                texts << b->text();
            QMetaObject::invokeMethod(box, "reject", Qt::QueuedConnection);
        });
        QCOMPARE(real.inputText(u"更名"_qs, u"新名称"_qs, u"甲"_qs), std::nullopt);
        texts.sort();
        QCOMPARE(texts, (QStringList{u"取消"_qs, u"确定"_qs}));
    }

    void progressWindow() {
        WidgetProgress progress;
        TFrmProgress& frm = progress.window();
        QCOMPARE(frm.windowTitle(), u"进度条"_qs);
        QCOMPARE(frm.size(), QSize(304, 67));
        progress.setMaximum(10);
        progress.show();
        for (int i = 0; i < 15; ++i)
            progress.step(); // past the maximum it stays full
        progress.repaint();
        QCOMPARE(frm.Gauge1->value(), 10);
        QCOMPARE(frm.Gauge1->maximum(), 10);
        QVERIFY(!progress.canceled()); // without a Cancel button nothing cancels
    }

    // The bar is the style's own, so that its percentage reads as on any progress bar: it
    // draws exactly as a plain bar of its size, font and value does.
    void progressBarIsTheStyles() {
        TFrmProgress frm;
        frm.Gauge1->setValue(50);
        QProgressBar plain;
        plain.setFont(frm.Gauge1->font());
        plain.resize(frm.Gauge1->size());
        plain.setRange(0, 100);
        plain.setValue(50);
        QVERIFY(frm.Gauge1->isTextVisible());
        QCOMPARE(frm.Gauge1->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 plain.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    void progressWindowCancel() {
        WidgetProgress progress;
        TFrmProgress& frm = progress.window();
        QVERIFY(frm.bbtnCancel->isHidden());
        progress.setCancelable(true);
        progress.setMaximum(3);
        progress.show();
        QVERIFY(frm.isModal()); // nothing else takes input while the run lets it in
        QVERIFY(frm.bbtnCancel->isVisible());
        QVERIFY(frm.rect().contains(frm.bbtnCancel->geometry()));
        QVERIFY(!progress.canceled());
        QTest::mouseClick(frm.bbtnCancel, Qt::LeftButton);
        QVERIFY(progress.canceled());
    }

    // A run that may be over at once shows its window only once it has lasted the delay; its
    // label reaches the window when the window paints.
    void progressWindowShowDelay() {
        WidgetProgress progress;
        TFrmProgress& frm = progress.window();
        progress.setCancelable(true);
        progress.setShowDelay(150);
        progress.setMaximum(3);
        progress.setLabel(u"正在导入文档 1 / 3"_qs);
        progress.show();
        progress.repaint();
        QVERIFY(!progress.canceled());
        QVERIFY(!frm.isVisible());
        QTest::qWait(200);
        QVERIFY(!progress.canceled());
        QVERIFY(frm.isVisible());
        QCOMPARE(frm.Label1->text(), u"正在导入文档 1 / 3"_qs);
        QTest::mouseClick(frm.bbtnCancel, Qt::LeftButton);
        QVERIFY(progress.canceled());

        // A run busy with one long copy, painting but never asking, shows it all the same,
        // with the label it has by then; a question asked meanwhile stays on top until it is
        // answered.
        WidgetProgress waiting;
        waiting.setCancelable(true);
        waiting.setShowDelay(50);
        waiting.show();
        QDialog question;
        question.setModal(true);
        question.show();
        waiting.setLabel(u"正在导出文档 2 / 9"_qs);
        QTest::qWait(200);
        QVERIFY(!waiting.window().isVisible());
        question.close();
        QTRY_VERIFY(waiting.window().isVisible());
        QCOMPARE(waiting.window().Label1->text(), u"正在导出文档 2 / 9"_qs);
    }
};

QTEST_MAIN(tst_StorageWidgets)
#include "tst_StorageWidgets.moc"
