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
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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
#ifdef Q_OS_WIN
        QSKIP("Linux's opener only: on Windows the system opens the file or address itself and "
              "says whether an application took it, which the offscreen platform cannot do");
#endif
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

    // A short message still gives the title bar room for the whole caption beside the
    // window's icon and its three buttons (about a hundred pixels on a usual desktop).
    void captionIsNotCut() {
        WidgetPrompter real;
        int width = 0;
        QTimer::singleShot(0, [&width] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                width = box->width();
                box->close();
            }
        });
        real.message({u"是"_qs, u"Orra 提示"_qs});
        QFont title = QApplication::font();
        title.setBold(true);
        QVERIFY2(width >= QFontMetrics(title).horizontalAdvance(u"Orra 提示"_qs) + 100,
                 qPrintable(QString::number(width)));
    }

    // Every button of a question answers to its letter, pressed alone; Enter takes the
    // default button the question names.
    void questionButtonsHaveLetters_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        const int yesNo = MbYes | MbNo;
        const int all = MbYes | MbNo | MbYesToAll | MbNoToAll;
        QTest::newRow("Y") << yesNo << int(MbNo) << int(Qt::Key_Y) << int(MbYes);
        QTest::newRow("N") << yesNo << int(MbYes) << int(Qt::Key_N) << int(MbNo);
        QTest::newRow("Enter, default No")
            << yesNo << int(MbNo) << int(Qt::Key_Return) << int(MbNo);
        QTest::newRow("A") << all << int(MbNo) << int(Qt::Key_A) << int(MbYesToAll);
        QTest::newRow("S") << all << int(MbNo) << int(Qt::Key_S) << int(MbNoToAll);
        QTest::newRow("C") << (yesNo | MbCancel) << int(MbYes) << int(Qt::Key_C) << int(MbCancel);
        QTest::newRow("O") << (MbOk | MbCancel) << int(MbCancel) << int(Qt::Key_O) << int(MbOk);
    }
    void questionButtonsHaveLetters() {
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, key);
        QFETCH(int, answer);
        WidgetPrompter real;
        QStringList texts;
        QTimer::singleShot(0, [&texts, key] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            for (const QPushButton* b : box->findChildren<QPushButton*>())
                texts << b->text();
            QTest::keyClick(box, Qt::Key(key));
            // A key no button answers to leaves the box up: it goes after a while, and the
            // answer is wrong instead of the test hanging.
            QTimer::singleShot(2000, box, [box] { box->close(); });
        });
        Message m{u"要替换它吗？"_qs, u"Orra 提示"_qs, MsgIcon::Warning, buttons,
                  MsgButton(defaultButton)};
        m.noToAllText = u"全部跳过(&S)"_qs;
        QCOMPARE(int(real.message(m)), answer);
        for (const QString& text : texts)
            QVERIFY2(text.contains(u'&'), qPrintable(text));
        if (buttons & MbNoToAll)
            QVERIFY(texts.contains(u"全部跳过(&S)"_qs));
    }

    // Once a message box or the progress window of a run has gone, the keyboard is back
    // where it was, also when nothing took it meanwhile (some window managers activate no
    // window then): the next shortcut reaches the window.
    void keyboardComesBack() {
        QWidget window;
        auto* edit = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit);
        WidgetPrompter real;
        real.setParentWidget(&window);
        QTimer::singleShot(0, [edit] {
            edit->clearFocus(); // the window keeps no widget to give the keys to
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        real.message({u"已备份"_qs, u"Orra 提示"_qs});
        QTRY_COMPARE(QApplication::focusWidget(), edit);

        {
            WidgetProgress progress;
            progress.show();
            edit->clearFocus();
        }
        QTRY_COMPARE(QApplication::focusWidget(), edit);
    }

    // The program's own file dialog shows sizes, kinds and dates whole.
    void fileDialogColumnsAreNotCut() {
        QTemporaryDir folder;
        for (const QString& name :
             {u"a rather long document name for the column.doc"_qs, u"报告一.doc"_qs}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(123456, 'x'));
        }
        QStringList cut;
        bool looked = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* view = dialog ? dialog->findChild<QTreeView*>(u"treeView"_qs) : nullptr;
            if (!view) {
                if (dialog)
                    dialog->reject();
                return;
            }
            QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(view->rootIndex()), 2, 5000);
            QTest::qWait(100);
            const QFontMetrics fm(view->font());
            for (int row = 0; row < 2; ++row)
                for (int column = 1; column < view->model()->columnCount(); ++column) {
                    if (view->isColumnHidden(column))
                        continue;
                    const QString text =
                        view->model()->index(row, column, view->rootIndex()).data().toString();
                    if (fm.horizontalAdvance(text) > view->columnWidth(column))
                        cut << text;
                }
            looked = true;
            dialog->reject();
        });
        WidgetPrompter real;
        real.openFileName({u"打开"_qs, folder.path(), u"Word (*.doc)"_qs, {}});
        QVERIFY(looked);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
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
