// The main frame and the library window at the keyboard: every shortcut is claimed once,
// the desktop's copy and paste keys work in the library tree, Tab goes through the panes in
// order, the two trees' rows stand side by side, and the windows show the program's icon.
#include "Gbk.h"
#include "GcTzU.h"
#include "MainU.h"
#include "OperateSetU.h"
#include "ShellFixture.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTest>

// A widget that claims a key before any window shortcut, as a line edit does with its editing
// keys (on Windows its redo includes Ctrl+Y).
class ClaimsKey : public QObject {
public:
    explicit ClaimsKey(const QKeySequence& key) : key_(key) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride ||
            QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()) != key_)
            return false;
        event->accept();
        return true;
    }

private:
    QKeySequence key_;
};

class TestMainKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    // The frame, shown and active, with library 甲 (one folder) open in it.
    void openLibrary() {
        WriteLedger({{QStringLiteral("甲")}});
        MakeLibrary(QStringLiteral("甲"), {QStringLiteral("甲-目录")});
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog([](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(1);
            Click(led, QStringLiteral("打开信息库"));
            return d.result();
        });
        frame->OpentbtClick();
        FlushDeletes();
        app().LogonState = 3; // the activation opens nothing
        frame->resize(900, 600);
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    }

private slots:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() {
        if (app().TxtFrm)
            app().SaveOnClose = false;
        frame.reset();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // No key sequence starts two commands: across the main frame's menus and toolbar and
    // the library window's menus and keys, each is claimed once.
    void everyShortcutOnce() {
        openLibrary();
        QMap<QString, QStringList> owners;
        for (QAction* a : frame->findChildren<QAction*>())
            for (const QKeySequence& key : a->shortcuts())
                owners[key.toString()] << a->objectName();
        for (QShortcut* s : frame->findChildren<QShortcut*>())
            if (!s->key().isEmpty())
                owners[s->key().toString()] << s->objectName();
        QStringList twice;
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            if (it->size() > 1)
                twice << it.key() + u": "_qs + it->join(u", ");
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(u'\n')));
        for (const char* key : {"Ctrl+C", "Ctrl+V", "Ctrl+N", "Ctrl+S", "Ctrl+F", "Ctrl+Shift+F"})
            QVERIFY2(owners.contains(QLatin1String(key)), key);
    }

    // Ctrl+C and Ctrl+V in the library tree copy and paste; in the find line they stay the
    // line's own.
    void copyAndPasteKeys() {
        openLibrary();
        TTxtFrm* frm = app().TxtFrm;
        TMyTreeNode* folder = frm->MTV->ItemAt(0)->Item(0);
        folder->SetSelected(true);
        frm->MTV->setFocus();
        QCOMPARE(QApplication::focusWidget(), frm->MTV);
        QTest::keyClick(frm->MTV, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(app().CopyOb);
        QCOMPARE(fromGbk(app().CopyOb->Mc), QStringLiteral("甲-目录"));
        QVERIFY(frm->N_Paste->isEnabled());
        frm->MTV->ItemAt(0)->SetSelected(true);
        QTest::keyClick(frm->MTV, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app().CurCodeList->Count(), 2);

        app().CopyOb.reset();
        frm->edtFind->setFocus();
        frm->edtFind->setText(QStringLiteral("目录"));
        frm->edtFind->selectAll();
        QTest::keyClick(frm->edtFind, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!app().CopyOb);
        QCOMPARE(app().CurCodeList->Count(), 2);
        frm->ClearFind(false);
    }

    // A menu of the menu bar opened, by its letter or by a click, and closed with Escape
    // leaves the bar holding the focus; copy, cut and paste still work in the library tree.
    void copyAndPasteKeysAfterAMenu_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("clicked");
        for (const char* menu : {"mmData", "mmSystem", "mmNode", "mmHelp"})
            QTest::addRow("%s by its letter", menu) << QString::fromLatin1(menu) << false;
        QTest::newRow("mmNode by a click") << u"mmNode"_qs << true;
    }
    void copyAndPasteKeysAfterAMenu() {
        QFETCH(QString, menu);
        QFETCH(bool, clicked);
        openLibrary();
        TTxtFrm* frm = app().TxtFrm;
        auto* opened = frame->findChild<QMenu*>(menu);
        QVERIFY(opened);
        const int letter = QKeySequence::mnemonic(opened->title())[0].key();
        QVERIFY(letter != 0);
        QMenuBar* bar = frame->menuBar();
        auto escaped = [&] {
            frm->MTV->ItemAt(0)->Item(0)->SetSelected(true);
            frm->MTV->setFocus();
            if (clicked)
                QTest::mouseClick(bar, Qt::LeftButton, {},
                                  bar->actionGeometry(opened->menuAction()).center());
            else
                QTest::keyClick(frm->MTV, Qt::Key(letter), Qt::AltModifier);
            QTRY_COMPARE(QApplication::activePopupWidget(), opened);
            QTest::keyClick(opened, Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QCOMPARE(QApplication::focusWidget(), bar);
        };
        escaped();
        QTest::keyClick(bar, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(app().CopyOb);
        QVERIFY(frm->N_Paste->isEnabled());
        QCOMPARE(QApplication::focusWidget(), frm->MTV);
        escaped();
        frm->MTV->ItemAt(0)->SetSelected(true);
        QTest::keyClick(bar, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(app().CurCodeList->Count(), 2);
        escaped();
        QTest::keyClick(bar, Qt::Key_X, Qt::ControlModifier);
        QVERIFY(frm->HasCut());
    }

    // Tab goes from the find line to the library tree and on to the attached pane (while a
    // library is attached), whose rows stand beside the library tree's; the windows show the
    // program's icon, the library window maximised in the frame too.
    void panesInOrder() {
        openLibrary();
        TTxtFrm* frm = app().TxtFrm;
        frm->edtFind->setFocus();
        QTest::keyClick(frm->edtFind, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frm->MTV);
        QTest::keyClick(frm->MTV, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != frm->TvMB); // no attached library: no pane
        frm->BuildTree(frm->TvMB, app().CurCodeList.get(), QStringLiteral("附属"));
        frm->MTV->setFocus();
        QTest::keyClick(frm->MTV, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frm->TvMB);

        QCOMPARE(frm->TvMB->mapTo(frm, QPoint()).y(), frm->MTV->mapTo(frm, QPoint()).y());
        QCOMPARE(frm->TvMB->height(), frm->MTV->height());

        QVERIFY(!QApplication::windowIcon().isNull());
        auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget());
        QVERIFY(sub && sub->isMaximized());
        QCOMPARE(sub->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    // Ctrl+Y opens "信息库设置" from the find line, the library tree and the attached pane, also
    // where the focused widget claims the key for itself; the find line keeps its own undo
    // and redo keys.
    void settingsKeyFromEveryPane() {
        openLibrary();
        TTxtFrm* frm = app().TxtFrm;
        frm->BuildTree(frm->TvMB, app().CurCodeList.get(), QStringLiteral("附属"));
        ClaimsKey claim(QKeySequence(Qt::CTRL | Qt::Key_Y));
        for (QWidget* pane : {static_cast<QWidget*>(frm->edtFind), static_cast<QWidget*>(frm->MTV),
                              static_cast<QWidget*>(frm->TvMB)}) {
            for (bool claimed : {false, true}) {
                if (claimed)
                    pane->installEventFilter(&claim);
                pane->setFocus();
                QCOMPARE(QApplication::focusWidget(), pane);
                int opened = 0;
                fx->prompts.answerDialog([&opened](QDialog& d) {
                    opened += qobject_cast<TOperateSetFrm*>(&d) != nullptr;
                    return int(QDialog::Rejected);
                });
                QTest::keyClick(pane, Qt::Key_Y, Qt::ControlModifier);
                QVERIFY2(opened == 1, qPrintable(pane->objectName()));
                pane->removeEventFilter(&claim);
            }
        }

        frm->edtFind->setFocus();
        QTest::keyClicks(frm->edtFind, QStringLiteral("abc"));
        QTest::keyClick(frm->edtFind, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(frm->edtFind->text(), QString());
        if (QKeySequence::keyBindings(QKeySequence::Redo)
                .contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z))) {
            QTest::keyClick(frm->edtFind, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(frm->edtFind->text(), QStringLiteral("abc"));
        }
        frm->ClearFind(false);
    }

    // "检查新版本" is in the help menu too and runs the check.
    void checkForUpdatesFromTheMenu() {
        WriteBytes(settingsFile(),
                   "[Config]\nAutoSaveTime=0\n[Update]\nServer=https://127.0.0.1:9\n");
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerMessage(MbOk);
        frame->findChild<QAction*>(QStringLiteral("mm_CheckUpdate"))->trigger();
        QVERIFY(
            fx->prompts.messages().value(0).startsWith(QStringLiteral("无法取得最新版本的信息")));
    }
};

QTEST_MAIN(TestMainKeys)
#include "tst_MainKeys.moc"
