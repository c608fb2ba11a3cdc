// The main frame: start-up, the activation step with the logon, the commands it runs
// itself, forwarding to the library window, and the ways out.
#include "AppEnd.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "InputU.h"
#include "LibraryWindowOps.h"
#include "LogonPassword.h"
#include "LogonU.h"
#include "MainU.h"
#include "MenuLetters.h"
#include "ModiPwdU.h"
#include "NewGcU.h"
#include "OperateSetU.h"
#include "ShellFixture.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

const QString kRetry = QStringLiteral("您输入的密码错误！请重新输入");
const QString kThreeTimes = QStringLiteral("您输入的密码已经连续三次错误！软件将强制退出！");

// Answers the logon window with text and OK.
std::function<int(QDialog&)> logon(const QString& text) {
    return [text](QDialog& d) {
        auto& frm = dynamic_cast<TLogonFrm&>(d);
        if (!frm.edtPwd->text().isEmpty())
            return 0; // every try must start empty
        frm.edtPwd->setText(text);
        frm.bbtnOk->click();
        return d.result();
    };
}

// Answers the ledger window: selects row (from 1) and runs the command named caption.
std::function<int(QDialog&)> ledger(const QString& caption = QStringLiteral("退出管理"),
                                    int row = 1) {
    return [caption, row](QDialog& d) {
        auto& led = dynamic_cast<TGcTzFrm&>(d);
        led.SelectRow(row);
        Click(led, caption);
        return d.result();
    };
}

std::function<int(QDialog&)> newLibrary(const QString& name) {
    return [name](QDialog& d) {
        auto& frm = dynamic_cast<TNewGcFrm&>(d);
        frm.GcMcLedt->setText(name);
        frm.bbtnOk->click();
        return d.result();
    };
}

void addFolder(const QString& name) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    app().CurCodeList->AddOb(std::move(ob));
}

} // namespace

class TestMainU : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    QAction* action(const QString& name) const {
        auto* a = frame->findChild<QAction*>(name);
        if (!a)
            qWarning("no action %s", qPrintable(name));
        return a;
    }

    void start(const QStringList& libraries, const QByteArray& password = {}) {
        QList<LedgerEntry> entries;
        for (const QString& name : libraries) {
            entries << LedgerEntry{name};
            MakeLibrary(name, {name + QStringLiteral("-目录")});
        }
        WriteLedger(entries, password, 9);
        frame = std::make_unique<TMainFrm>();
    }

    void openLibrary(int row) {
        fx->prompts.answerDialog(ledger(QStringLiteral("打开信息库"), row));
        frame->OpentbtClick();
        FlushDeletes();
    }

private slots:
    void init() {
        fx.reset();
        fx = std::make_unique<ShellFixture>();
    }
    void cleanup() {
        frame.reset();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // A fresh installation: no ledger, no folders. The folder and the settings file are
    // made, no logon is asked for and the ledger opens empty, again at every activation.
    void firstStart() {
        frame = std::make_unique<TMainFrm>();
        QCOMPARE(frame->windowTitle(), QStringLiteral("卷匣 VV4.2"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("卷匣"));
        QCOMPARE(app().MainFrm, frame.get());
        QVERIFY(app().GcList);
        QCOMPARE(app().GcList->Count(), 0);
        QVERIFY(app().GcAttOb);
        QCOMPARE(app().GcAttOb, app().GcList->GetAttOb());
        QVERIFY(app().GcAttOb->PassWord.isEmpty());
        QCOMPARE(app().LogonState, 0);
        QVERIFY(QFileInfo(libraryFolder()).isDir());
        QVERIFY(QFileInfo(settingsFile()).isFile());
        QVERIFY(ReadBytes(settingsFile()).contains("\n[Update]\nServer=https://"));
        QVERIFY(frame->findChild<QObject*>(QStringLiteral("DownFile")));

        int rows = -1;
        for (int i = 0; i < 2; ++i)
            fx->prompts.answerDialog([&](QDialog& d) {
                rows = dynamic_cast<TGcTzFrm&>(d).sgFileList->rowCount();
                Click(d, QStringLiteral("退出管理"));
                return d.result();
            });
        frame->FormActivate();
        QCOMPARE(rows, 0);
        QCOMPARE(app().LogonState, 0);
        frame->FormActivate();
        QVERIFY(fx->prompts.problems().isEmpty());
    }

    // A new user makes a library, sees it listed, and finds the ledger written at the end.
    void newUserMakesALibrary() {
        frame = std::make_unique<TMainFrm>();
        QString listed;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            fx->prompts.answerDialog(newLibrary(QStringLiteral("我的资料")));
            Click(led, QStringLiteral("新建信息库"));
            listed = led.sgFileList->item(0, 1)->text() + QLatin1Char('|') +
                     led.sgFileList->item(0, 2)->text();
            Click(led, QStringLiteral("打开信息库"));
            return d.result();
        });
        frame->FormActivate();
        QVERIFY(listed.startsWith(QStringLiteral("我的资料|")));
        QVERIFY(listed.size() > QStringLiteral("我的资料|").size());
        QVERIFY(app().TxtFrm);
        frame->close();
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral("我的资料")});
        QVERIFY(EndApplicationRequested());
    }

    // The frame comes back where and as large as the user left it; kept per user in the
    // settings file. Nothing kept: no place to restore (the program starts maximised).
    void geometryIsRemembered() {
        frame = std::make_unique<TMainFrm>();
        QVERIFY(!frame->RestoreGeometry());
        const QRect place(40, 50, 640, 420);
        frame->setGeometry(place);
        frame->RememberGeometry();
        frame.reset();
        frame = std::make_unique<TMainFrm>();
        QVERIFY(frame->geometry() != place);
        QVERIFY(frame->RestoreGeometry());
        QCOMPARE(frame->geometry(), place);
        QVERIFY(!frame->isMaximized());
    }

    void startWithLedger() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        QCOMPARE(LedgerNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        QCOMPARE(app().GcAttOb->Count, 1); // the stored count is not used
    }

    // A ledger that cannot be read is put aside before the end of the run replaces it.
    void damagedLedgerIsKeptAside() {
        QDir().mkpath(libraryFolder());
        WriteBytes(ledgerFile(), "not a ledger");
        fx->prompts.answerMessage(MbOk);
        frame = std::make_unique<TMainFrm>();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("文件已经被损坏！")});
        QCOMPARE(app().GcList->Count(), 0);
        const QStringList aside =
            QDir(libraryFolder()).entryList({QStringLiteral("XxkList.orr.*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadBytes(libraryFolder() + aside.front()), QByteArray("not a ledger"));
    }

    void statusBar() {
        start({});
        auto* panel0 = frame->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        auto* panel1 = frame->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
        QCOMPARE(panel0->width(), 220);
        QCOMPARE(panel1->width(), 300);
        QCOMPARE(panel0->text(), TMainFrm::CreditLine());
        QCOMPARE(panel1->text(), frame->HomePage());
        QStatusTipEvent tip(QStringLiteral("新建信息库"));
        QCoreApplication::sendEvent(frame.get(), &tip);
        QCOMPARE(panel1->text(), QStringLiteral("新建信息库"));
        QStatusTipEvent none{QString()};
        QCoreApplication::sendEvent(frame.get(), &none);
        QCOMPARE(panel1->text(), frame->HomePage());
    }

    void menuItems_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        const char16_t* rows[][3] = {
            {u"NewN", u"新建信息库(&N)...", u""},
            {u"OpenN", u"信息库台帐(&O)", u""},
            {u"mm_OpenFS", u"打开附属信息库", u""},
            {u"mm_CloseFS", u"关闭附属信息库", u""},
            {u"mmSave", u"保存信息库", u"Ctrl+S"},
            {u"mm_CheckLib", u"检查信息库", u""},
            {u"mmSaveExit", u"存盘退出", u"Ctrl+Q"},
            {u"mm_NotSaveExit", u"不存盘退出", u"Ctrl+N"},
            {u"mmPwdSet", u"登陆密码设置", u""},
            {u"mm_OperateSet", u"信息库设置", u"Ctrl+Y"},
            {u"mm_Undo", u"撤销", u"Ctrl+Z"},
            {u"mm_Redo", u"重做", u"Ctrl+Shift+Z"},
            {u"mm_AddNode", u"新建文件夹", u"Ctrl+F"},
            {u"mm_InsertNode", u"插入文件夹", u"Ctrl+I"},
            {u"mm_AddDoc", u"导入文档(新增)", u"Ctrl+W"},
            {u"mm_InsertDoc", u"导入文档(插入)", u"Ctrl+J"},
            {u"mm_BatchImp", u"批量导入文档", u""},
            {u"mm_ExpNowDoc", u"导出当前文档", u""},
            {u"mm_ExpFolder", u"导出当前文件夹下文档", u""},
            {u"mm_ExpAll", u"导出当前所有文档", u""},
            {u"mm_AddBlankWord", u"新增空 Word 文档", u""},
            {u"mm_AddBlankExcel", u"新增空 Excel 文档", u""},
            {u"mm_InsBlankWord", u"插入空 Word  文档", u""},
            {u"mm_InsBlankExcel", u"插入空 Excel  文档", u""},
            {u"mm_ModiNode", u"修改名称", u"Ctrl+R"},
            {u"mm_ModiDoc", u"编辑文档信息", u""},
            {u"mm_Copy", u"复制", u""},
            {u"mm_Paste", u"粘贴", u""},
            {u"mm_DelNode", u"删除", u"Ctrl+D"},
            {u"mm_FullExp", u"展开所有目录", u""},
            {u"mmOneLev", u"展开一级目录", u""},
            {u"mm_FullCol", u"折叠所有目录", u""},
            {u"N_Help", u"帮助文档", u"F1"},
            {u"mm_About", u"关于", u""},
            {u"mm_OnLine", u"在线帮助", u"Ctrl+O"},
            {u"mm_mailMe", u"给我写信", u"Ctrl+E"},
        };
        for (const auto& r : rows)
            QTest::newRow(QString::fromUtf16(r[0]).toLatin1().constData())
                << QString::fromUtf16(r[0]) << QString::fromUtf16(r[1]) << QString::fromUtf16(r[2]);
    }
    void menuItems() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        start({});
        QAction* a = action(name);
        QVERIFY(a);
        // The caption the table gives; an item it gives no letter has one added after it.
        if (caption.contains(u'&'))
            QCOMPARE(a->text(), caption);
        else
            QCOMPARE(MenuCaption(a->text()), caption);
        QCOMPARE(a->shortcut().toString(), shortcut);
        // Without a library window there is nothing to close, take back or do again.
        const QStringList off{u"mm_CloseFS"_qs, u"mm_Undo"_qs, u"mm_Redo"_qs};
        QCOMPARE(a->isEnabled(), !off.contains(name));
    }

    // Menus, submenus and separators in order ("-" a separator, "name>" a submenu).
    void menuLayout() {
        start({});
        const auto layout = [](QMenu* menu) {
            QStringList out;
            for (QAction* a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-")
                        : a->menu()      ? MenuCaption(a->menu()->title()) + QLatin1Char('>')
                                         : a->objectName());
            return out.join(u' ');
        };
        const QList<QAction*> menus = frame->menuBar()->actions();
        QStringList titles;
        for (QAction* m : menus)
            titles << m->text();
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("数据管理(&M)"), QStringLiteral("系统设置(&S)"),
                              QStringLiteral("节点管理(&N)"), QStringLiteral("帮助(&H)")}));
        QCOMPARE(
            layout(menus[0]->menu()),
            QStringLiteral("NewN OpenN - mm_OpenFS mm_CloseFS - mmSave mm_CheckLib - mmSaveExit "
                           "mm_NotSaveExit"));
        QCOMPARE(layout(menus[2]->menu()),
                 QStringLiteral(
                     "mm_Undo mm_Redo - mm_AddNode mm_InsertNode 导入文档> 导出文档> - 新建空文档> "
                     "插入空文档> - "
                     "mm_ModiNode mm_ModiDoc - mm_Copy mm_Paste mm_DelNode - mm_FullExp "
                     "mmOneLev mm_FullCol"));
        QCOMPARE(layout(menus[3]->menu()),
                 QStringLiteral("N_Help mm_About - mm_OnLine mm_mailMe mm_CheckUpdate"));
        QCOMPARE(layout(frame->findChild<QMenu*>(QStringLiteral("mm_ImpDoc"))),
                 QStringLiteral("mm_AddDoc mm_InsertDoc mm_BatchImp"));
    }

    void toolBar() {
        start({});
        QStringList names, tips;
        for (QAction* a : frame->ToolBar->actions()) {
            names << a->objectName();
            tips << a->toolTip();
        }
        QCOMPARE(names.join(u' '),
                 QStringLiteral(
                     "Newtbt Opentbt tbFS tbSave tbUndo tbRedo tbAddNode tb_InsertNode tbAddDoc "
                     "tb_InsertDoc "
                     "tbNewBlankWord tbNewBlankExcel tbReName tbModiDoc tbDelNode tbMoveUp "
                     "tbMoveDown ToolButton18 ToolButton21 tbExit"));
        QCOMPARE(tips.mid(0, 4),
                 (QStringList{QStringLiteral("新建信息库"), QStringLiteral("信息库台帐"),
                              QStringLiteral("打开附属信息库"), QStringLiteral("保存信息库")}));
        QCOMPARE(tips.mid(4, 2), (QStringList{QStringLiteral("撤销"), QStringLiteral("重做")}));
        QCOMPARE(tips.mid(12, 5),
                 (QStringList{QStringLiteral("修改节点名称"), QStringLiteral("编辑文档"),
                              QStringLiteral("删除"), QStringLiteral("节点上移"),
                              QStringLiteral("节点下移")}));
        QCOMPARE(tips.last(), QStringLiteral("退出"));
        QCOMPARE(frame->ToolBar->iconSize(), QSize(25, 25));
    }

    // A right password on the third try opens the ledger; later activations open nothing.
    void logonRightOnThirdTry() {
        start({QStringLiteral("甲")}, HashLogonPassword(QStringLiteral("秘密"), kQuickHash));
        fx->prompts.answerDialog(logon(QStringLiteral("错")));
        fx->prompts.answerMessage(MbOk);
        fx->prompts.answerDialog(logon(QStringLiteral("秘密 "))); // blanks count
        fx->prompts.answerMessage(MbOk);
        fx->prompts.answerDialog(logon(QStringLiteral("秘密")));
        fx->prompts.answerDialog(ledger());
        frame->FormActivate();
        QCOMPARE(fx->prompts.messages(), (QStringList{kRetry, kRetry}));
        const auto& retry = fx->prompts.shown()[1];
        QCOMPARE(retry.caption, QStringLiteral("Orra 提示"));
        QCOMPARE(retry.buttons, int(MbOk));
        QCOMPARE(app().LogonState, 1);
        QCOMPARE(app().GcAttOb->Count, 3);
        QVERIFY(!EndApplicationRequested());
        // The weaker digest was renewed at the logon.
        QVERIFY(!NeedsRehash(app().GcAttOb->PassWord));
        QVERIFY(CheckLogonPassword(app().GcAttOb->PassWord, QStringLiteral("秘密")));

        frame->FormActivate(); // after the ledger was left: nothing
    }

    void threeWrongPasswordsEndTheProgram() {
        start({QStringLiteral("甲")}, HashLogonPassword(QStringLiteral("秘密"), kQuickHash));
        const QByteArray ledgerBytes = ReadBytes(ledgerFile());
        for (int i = 0; i < 3; ++i) {
            fx->prompts.answerDialog(logon(QStringLiteral("错%1").arg(i)));
            fx->prompts.answerMessage(MbOk);
        }
        frame->FormActivate();
        QCOMPARE(fx->prompts.messages(), (QStringList{kRetry, kRetry, kThreeTimes}));
        QVERIFY(EndApplicationRequested());
        QCOMPARE(ReadBytes(ledgerFile()), ledgerBytes); // not written on this path
    }

    void logonExitButton() {
        start({}, HashLogonPassword(QStringLiteral("秘密"), kQuickHash));
        fx->prompts.answerDialog([](QDialog& d) {
            Click(d, QStringLiteral("bbtn_Exit"));
            return d.result();
        });
        frame->FormActivate();
        QVERIFY(EndApplicationRequested());
        QCOMPARE(app().LogonState, 0);
    }

    // A password an older version kept as typed is accepted and written back as a digest.
    void legacyPasswordBecomesADigest() {
        start({QStringLiteral("甲")}, toGbk(QStringLiteral("旧口令")));
        fx->prompts.answerDialog(logon(QStringLiteral("旧口令")));
        fx->prompts.answerDialog(ledger());
        frame->FormActivate();
        QCOMPARE(app().LogonState, 1);
        frame->close();
        const auto stored = ReadLedger();
        const QByteArray password = stored->GetAttOb()->PassWord;
        QVERIFY(IsHashedPassword(password));
        QVERIFY(!password.contains(toGbk(QStringLiteral("旧口令"))));

        // The next run asks for the same password and takes it.
        frame.reset();
        ResetAppState(fx->dir.path());
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog(logon(QStringLiteral("旧口令")));
        fx->prompts.answerDialog(ledger());
        frame->FormActivate();
        QCOMPARE(app().LogonState, 1);
    }

    // The password set in a run is asked for at the next start, when the frame closed normally.
    void passwordChangeReachesTheNextStart() {
        start({});
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TModiPwdFrm&>(d);
            frm.edtNewPwd->setText(QStringLiteral("新"));
            frm.edtSureNewPwd->setText(QStringLiteral("新"));
            frm.bbtnOk->click();
            return d.result();
        });
        fx->prompts.answerMessage(MbOk);
        action(QStringLiteral("mmPwdSet"))->trigger();
        frame->close();
        frame.reset();
        ResetAppState(fx->dir.path());
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog(logon(QStringLiteral("新")));
        fx->prompts.answerDialog(ledger());
        frame->FormActivate();
        QCOMPARE(app().LogonState, 1);
    }

    // The step runs at the first activation and when the user comes back from another
    // program, not when one of the program's own windows closes.
    void activationEvents() {
        start({});
        QEvent activate(QEvent::WindowActivate);
        fx->prompts.answerDialog(ledger());
        QCoreApplication::sendEvent(frame.get(), &activate);
        QVERIFY(fx->prompts.shown().empty()); // runs once the event is handled
        QCoreApplication::processEvents();
        QCOMPARE(fx->prompts.shown().size(), size_t(1));

        QCoreApplication::sendEvent(frame.get(), &activate); // a dialog of ours closed
        QCoreApplication::processEvents();
        QCOMPARE(fx->prompts.shown().size(), size_t(1));

        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        fx->prompts.answerDialog(ledger());
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::sendEvent(frame.get(), &activate);
        QCoreApplication::processEvents();
        QCOMPARE(fx->prompts.shown().size(), size_t(2));

        // Coming back into one of our modal windows leaves it to carry on.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QCoreApplication::processEvents();
        modal.hide();
        QCoreApplication::sendEvent(frame.get(), &activate);
        QCoreApplication::processEvents();
        QCOMPARE(fx->prompts.shown().size(), size_t(2));
    }

    void forwardingWithoutLibraryDoesNothing() {
        start({});
        for (const char* name : {"tbAddNode", "tb_InsertNode", "tbAddDoc", "tbDelNode", "tbMoveUp",
                                 "tbFS", "mm_ExpAll", "mm_Paste", "mm_FullCol", "mmOneLev"})
            action(QLatin1String(name))->trigger();
        QVERIFY(fx->prompts.shown().empty());
    }

    void forwardingRunsTheLibraryItem() {
        start({QStringLiteral("甲")});
        openLibrary(1);
        QVERIFY(app().TxtFrm);
        fx->prompts.answerInput(QStringLiteral("来自工具栏"));
        action(QStringLiteral("tbAddNode"))->trigger();
        QCOMPARE(LedgerNames(app().CurCodeList.get()),
                 (QStringList{QStringLiteral("甲-目录"), QStringLiteral("来自工具栏")}));
        // A disabled item stays inert: nothing was copied, so there is nothing to paste.
        action(QStringLiteral("mm_Paste"))->trigger();
        QCOMPARE(app().CurCodeList->Count(), 2);
        // "关闭附属信息库" follows the library window's own item.
        QMenu* data = frame->findChild<QMenu*>(QStringLiteral("mmData"));
        emit data->aboutToShow();
        QVERIFY(!action(QStringLiteral("mm_CloseFS"))->isEnabled());
    }

    // "撤销" and "重做" of the menu and the toolbar name the library window's step, are on
    // while there is one, and go off with the window.
    void undoItemsFollowTheWindow() {
        start({QStringLiteral("甲")});
        openLibrary(1);
        QAction* undo = action(QStringLiteral("mm_Undo"));
        QAction* tool = action(QStringLiteral("tbUndo"));
        QVERIFY(!undo->isEnabled());
        fx->prompts.answerInput(QStringLiteral("新的"));
        action(QStringLiteral("tbAddNode"))->trigger();
        QCOMPARE(MenuCaption(undo->text()), QStringLiteral("撤销 新建文件夹“新的”"));
        QCOMPARE(tool->toolTip(), QStringLiteral("撤销 新建文件夹“新的”"));
        QVERIFY(undo->isEnabled() && tool->isEnabled());
        undo->trigger();
        QCOMPARE(app().CurCodeList->Count(), 1);
        QAction* redo = action(QStringLiteral("mm_Redo"));
        QCOMPARE(MenuCaption(redo->text()), QStringLiteral("重做 新建文件夹“新的”"));
        QCOMPARE(redo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
        action(QStringLiteral("tbRedo"))->trigger();
        QCOMPARE(app().CurCodeList->Count(), 2);
        QVERIFY(!redo->isEnabled());
        QVERIFY(CloseLibraryWindow());
        FlushDeletes();
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("撤销(&U)"));
    }

    void saveCommand() {
        start({QStringLiteral("甲")});
        fx->prompts.answerMessage(MbOk);
        action(QStringLiteral("tbSave"))->trigger();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("您还没有选择信息库")});
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Information);

        openLibrary(1);
        addFolder(QStringLiteral("已保存"));
        action(QStringLiteral("mmSave"))->trigger();
        QCOMPARE(LibraryFolders(QStringLiteral("甲")).last(), QStringLiteral("已保存"));
        QVERIFY(fx->prompts.progressShown() > 0);
    }

    void openingReplacesTheLibraryWindow() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        openLibrary(1);
        addFolder(QStringLiteral("留下"));
        openLibrary(2);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("乙"));
        QCOMPARE(frame->MdiArea->subWindowList().size(), 1);
        QCOMPARE(app().TxtFrm->windowTitle(), QStringLiteral("乙"));
        QCOMPARE(LibraryFolders(QStringLiteral("甲")).last(), QStringLiteral("留下"));
    }

    void newLibraryFromTheFrame() {
        start({QStringLiteral("甲")});
        openLibrary(1);
        addFolder(QStringLiteral("留下"));
        fx->prompts.answerDialog([](QDialog& d) {
            Click(d, QStringLiteral("bbtnCancel"));
            return d.result();
        });
        app().LogonState = 1;
        action(QStringLiteral("Newtbt"))->trigger();
        QCOMPARE(app().LogonState, 3); // before the dialog, whatever its outcome
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("甲"));

        fx->prompts.answerDialog(newLibrary(QStringLiteral("新库")));
        action(QStringLiteral("NewN"))->trigger();
        FlushDeletes();
        QCOMPARE(LedgerNames().first(), QStringLiteral("新库"));
        QCOMPARE(app().CurGcOb, app().GcList->GetObject(0));
        QVERIFY(app().CurCodeList);
        QCOMPARE(app().TxtFrm->windowTitle(), QStringLiteral("新库"));
        QCOMPARE(frame->MdiArea->subWindowList().size(), 1);
        QCOMPARE(LibraryFolders(QStringLiteral("甲")).last(),
                 QStringLiteral("留下")); // saved on close
    }

    void exits_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer"); // to the command's question; MbNone: no question
        QTest::addColumn<bool>("librarySaved");
        QTest::addColumn<bool>("ends");
        QTest::newRow("存盘退出") << QStringLiteral("mmSaveExit") << int(MbNone) << true << true;
        QTest::newRow("不存盘退出, Yes")
            << QStringLiteral("mm_NotSaveExit") << int(MbYes) << false << true;
        QTest::newRow("不存盘退出, No")
            << QStringLiteral("mm_NotSaveExit") << int(MbNo) << false << false;
        QTest::newRow("退出, OK") << QStringLiteral("tbExit") << int(MbOk) << true << true;
        QTest::newRow("退出, Cancel")
            << QStringLiteral("tbExit") << int(MbCancel) << false << false;
        QTest::newRow("title bar") << QString() << int(MbNone) << true << true;
    }
    void exits() {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, librarySaved);
        QFETCH(bool, ends);
        start({QStringLiteral("甲")});
        openLibrary(1);
        addFolder(QStringLiteral("改动"));
        fx->prompts.answerDialog(newLibrary(QStringLiteral("新库")));
        frame->NewtbtClick(); // saves 甲 with its change
        const QByteArray before = ReadBytes(libraryFile(QStringLiteral("新库")));
        addFolder(QStringLiteral("新库改动"));
        if (!command.isEmpty())
            app().SaveOnClose = !librarySaved; // the exit commands set it themselves
        if (answer != MbNone)
            fx->prompts.answerMessage(MsgButton(answer));
        if (command.isEmpty())
            frame->close();
        else
            action(command)->trigger();
        if (answer != MbNone && command == QLatin1String("tbExit")) {
            QCOMPARE(fx->prompts.messages().back(), QStringLiteral("你确定要离开嘛?"));
            QCOMPARE(fx->prompts.shown().back().buttons, int(MbOk | MbCancel));
        } else if (answer != MbNone) {
            // Leaving without saving asks first when there is something to lose; No is the
            // default, so that a hurried Enter keeps the work.
            QCOMPARE(fx->prompts.messages().back(), QStringLiteral("放弃本次修改并退出吗？"));
            QCOMPARE(fx->prompts.shown().back().buttons, int(MbYes | MbNo));
            QCOMPARE(fx->prompts.shown().back().defaultButton, MbNo);
            QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Question);
        }
        QCOMPARE(EndApplicationRequested(), ends);
        if (!ends) {
            QVERIFY(app().TxtFrm);
            QCOMPARE(LedgerNames(app().CurCodeList.get()), QStringList{QStringLiteral("新库改动")});
            return;
        }
        QVERIFY(!app().GcList);
        QVERIFY(!app().TxtFrm);
        QCOMPARE(LedgerNames(ReadLedger().get()),
                 (QStringList{QStringLiteral("新库"), QStringLiteral("甲")}));
        if (librarySaved)
            QCOMPARE(LibraryFolders(QStringLiteral("新库")),
                     QStringList{QStringLiteral("新库改动")});
        else
            QCOMPARE(ReadBytes(libraryFile(QStringLiteral("新库"))), before);
    }

    // With nothing to lose, "不存盘退出" leaves at once: a library just saved, one just made
    // (its file has no ID counter yet), one changed and changed back.
    void notSaveExitWithNothingUnsaved_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("saved") << QStringLiteral("saved");
        QTest::newRow("new") << QStringLiteral("new");
        QTest::newRow("changed back") << QStringLiteral("changed back");
    }
    void notSaveExitWithNothingUnsaved() {
        QFETCH(QString, how);
        start({QStringLiteral("甲")});
        if (how == QLatin1String("new")) {
            fx->prompts.answerDialog(newLibrary(QStringLiteral("新库")));
            frame->NewtbtClick();
        } else {
            openLibrary(1);
            addFolder(QStringLiteral("改动"));
            if (how == QLatin1String("saved"))
                frame->tbSaveClick();
            else
                app().CurCodeList->DeleteOb(app().CurCodeList->Count() - 1);
        }
        QVERIFY(app().TxtFrm);
        action(QStringLiteral("mm_NotSaveExit"))->trigger();
        QVERIFY(fx->prompts.messages().isEmpty());
        QVERIFY(EndApplicationRequested());
    }

    // A library that cannot be saved keeps the program open with its edits, whichever way
    // the user leaves; leaving without saving still works.
    void failedSaveKeepsTheLibrary_data() {
        QTest::addColumn<QString>("command"); // empty: the library window's close box
        QTest::newRow("存盘退出") << QStringLiteral("mmSaveExit");
        QTest::newRow("title bar") << QStringLiteral("frame");
        QTest::newRow("close box") << QString();
        QTest::newRow("保存信息库") << QStringLiteral("tbSave");
    }
    void failedSaveKeepsTheLibrary() {
        QFETCH(QString, command);
        start({QStringLiteral("甲")});
        openLibrary(1);
        addFolder(QStringLiteral("改动"));
        QVERIFY(QFile::remove(libraryFile(QStringLiteral("甲"))));
        QVERIFY(QDir().mkdir(libraryFile(QStringLiteral("甲")))); // no file can go there
        fx->prompts.answerMessage(MbOk);
        if (command == QLatin1String("frame"))
            QVERIFY(!frame->close());
        else if (command.isEmpty())
            QVERIFY(!frame->MdiArea->subWindowList().first()->close());
        else
            action(command)->trigger();
        FlushDeletes();
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库保存失败！")});
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
        QVERIFY(!EndApplicationRequested());
        QVERIFY(app().TxtFrm);
        QCOMPARE(frame->MdiArea->subWindowList().size(), 1);
        QCOMPARE(LedgerNames(app().CurCodeList.get()).last(), QStringLiteral("改动"));
        QCOMPARE(app().TxtFrm->MTV->ItemAt(0)->Count(), 1); // the tree is still there

        fx->prompts.answerMessage(MbYes); // "放弃本次修改并退出吗？"
        action(QStringLiteral("mm_NotSaveExit"))->trigger();
        QVERIFY(EndApplicationRequested());
        QVERIFY(!app().TxtFrm);
    }

    // A ledger that cannot be written keeps the program open, whichever way the user leaves,
    // with the ledger's changes in memory; once the ledger can be written, leaving works.
    void failedLedgerSaveKeepsTheProgramOpen_data() {
        QTest::addColumn<QString>("command"); // "frame": the title bar
        QTest::newRow("存盘退出") << QStringLiteral("mmSaveExit");
        QTest::newRow("不存盘退出") << QStringLiteral("mm_NotSaveExit");
        QTest::newRow("title bar") << QStringLiteral("frame");
        QTest::newRow("退出系统") << QStringLiteral("退出系统");
    }
    void failedLedgerSaveKeepsTheProgramOpen() {
        QFETCH(QString, command);
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        openLibrary(1);
        app().GcList->DeleteOb(1);
        QVERIFY(QFile::remove(ledgerFile()));
        QVERIFY(QDir().mkdir(ledgerFile())); // no file can go there
        // fails: the message that the ledger could not be saved is answered.
        auto leave = [&](bool fails) {
            if (command == QStringLiteral("退出系统"))
                fx->prompts.answerDialog(ledger(command));
            if (fails)
                fx->prompts.answerMessage(MbOk);
            if (command == QLatin1String("frame"))
                frame->close();
            else if (command == QStringLiteral("退出系统"))
                frame->OpentbtClick();
            else
                action(command)->trigger();
            FlushDeletes();
        };
        leave(true);
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库台帐保存失败！")});
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
        QVERIFY(!EndApplicationRequested());
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("甲")});
        // "退出系统" leaves the library alone; the other ways have closed it already.
        QCOMPARE(bool(app().TxtFrm), command == QStringLiteral("退出系统"));

        QVERIFY(QDir().rmdir(ledgerFile()));
        leave(false);
        QVERIFY(EndApplicationRequested());
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral("甲")});
    }

    // Another user's copy on the same folder wrote the ledger while this one ran: leaving
    // keeps what it added and drops what it deleted, as well as this copy's own changes.
    void ledgerChangesOfAnotherCopyAreKept() {
        start({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        app().GcList->DeleteOb(2); // this copy takes 丙 off its list
        // The other copy made 丁, deleted 乙 with its files, and left.
        MakeLibrary(QStringLiteral("丁"));
        QVERIFY(QFile::remove(libraryFile(QStringLiteral("乙"))));
        WriteLedger({{QStringLiteral("丁")}, {QStringLiteral("甲")}, {QStringLiteral("丙")}});
        action(QStringLiteral("mmSaveExit"))->trigger();
        QVERIFY(EndApplicationRequested());
        QCOMPARE(LedgerNames(ReadLedger().get()),
                 (QStringList{QStringLiteral("丁"), QStringLiteral("甲")}));
    }

    // A library file handed over by a later start opens as from the ledger, also through
    // the ledger window when that is up; a file the ledger does not list, or one of another
    // folder, is refused with its path.
    void openHandedOverFile() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        frame->OpenLibraryFile(libraryFile(QStringLiteral("乙")));
        QVERIFY(app().TxtFrm);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("乙"));
        QCOMPARE(app().LogonState, 3);

        MakeLibrary(QStringLiteral("丙"));
        QFile::copy(libraryFile(QStringLiteral("甲")),
                    fx->outside.filePath(QStringLiteral("甲.xxk")));
        for (const QString& refused :
             {libraryFile(QStringLiteral("丙")), fx->outside.filePath(QStringLiteral("甲.xxk"))}) {
            fx->prompts.clear();
            fx->prompts.answerMessage(MbOk);
            frame->OpenLibraryFile(refused);
            QCOMPARE(fx->prompts.messages().size(), 1);
            QVERIFY(fx->prompts.messages().first().endsWith(QDir::toNativeSeparators(refused)));
            QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("乙"));
        }

        // While the ledger is shown, the file opens from it and the ledger closes.
        fx->prompts.clear();
        fx->prompts.answerDialog([&](QDialog& d) {
            d.setModal(true);
            d.show();
            frame->OpenLibraryFile(libraryFile(QStringLiteral("甲")));
            return d.result();
        });
        frame->OpentbtClick();
        FlushDeletes();
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("甲"));
        QVERIFY(app().TxtFrm);
        QCOMPARE(frame->MdiArea->subWindowList().size(), 1);
    }

    // Behind the logon password, nothing opens before the logon.
    void handedOverFileWaitsForTheLogon() {
        start({QStringLiteral("甲")}, HashLogonPassword(QStringLiteral("秘密"), kQuickHash));
        fx->prompts.answerMessage(MbOk);
        frame->OpenLibraryFile(libraryFile(QStringLiteral("甲")));
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral("请先输入登陆密码，再打开信息库。")});
        QVERIFY(!app().TxtFrm);
    }

    // Every button of every dialog speaks Chinese.
    void dialogButtonsSpeakChinese() {
        start({QStringLiteral("甲")});
        std::vector<std::unique_ptr<QDialog>> dialogs;
        dialogs.push_back(std::make_unique<TLogonFrm>());
        dialogs.push_back(std::make_unique<TModiPwdFrm>());
        dialogs.push_back(std::make_unique<TOperateSetFrm>());
        dialogs.push_back(std::make_unique<TNewGcFrm>());
        dialogs.push_back(std::make_unique<TGcTzFrm>());
        dialogs.push_back(std::make_unique<TInputFrm>());
        for (const auto& d : dialogs)
            for (const QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
                const QString text = b->text();
                if (text.isEmpty())
                    continue; // arrow buttons
                const bool chinese = std::any_of(text.begin(), text.end(), [](QChar c) {
                    return c.script() == QChar::Script_Han;
                });
                QVERIFY2(chinese, qPrintable(d->objectName() + u": "_qs + text));
            }
    }

    // A library opens with the keyboard in its tree, and Ctrl+W there reaches
    // "导入文档(新增)" (the sub-window's own Close must not claim it as well).
    void keyboardInTheLibraryTree() {
        start({QStringLiteral("甲")});
        openLibrary(1);
        app().LogonState = 3; // the activation opens nothing
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QCOMPARE(QApplication::focusWidget(), app().TxtFrm->MTV);
        fx->prompts.clear();
        fx->prompts.answerOpenFile(QString()); // the import's file dialog, cancelled
        QTest::keyClick(app().TxtFrm->MTV, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(fx->prompts.shown().size(), size_t(1));
        QCOMPARE(fx->prompts.shown().front().kind, ScriptedPrompter::Kind::OpenFile);
        QVERIFY(app().TxtFrm);
        QCOMPARE(frame->MdiArea->subWindowList().size(), 1);
        // Ctrl+F4 no longer closes the library window behind the user's back either.
        QTest::keyClick(app().TxtFrm->MTV, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(frame->MdiArea->subWindowList().size(), 1);
    }

    void settingsCommand() {
        start({QStringLiteral("甲")});
        openLibrary(1);
        WriteBytes(settingsFile(), "[Config]\nAutoSaveTime=0\n");
        fx->prompts.answerDialog([](QDialog& d) {
            dynamic_cast<TOperateSetFrm&>(d).edtSaveTime->setValue(5);
            Click(d, QStringLiteral("bbtnOk"));
            return d.result();
        });
        action(QStringLiteral("mm_OperateSet"))->trigger();
        // The library window has read the new value and armed its timer.
        QCOMPARE(app().AutoSaveTime, 5);
        QCOMPARE(app().TxtFrm->TimerBak->interval(), 300000);
        QVERIFY(app().TxtFrm->TimerBak->isActive());

        QFile::remove(settingsFile());
        action(QStringLiteral("mm_OperateSet"))->trigger(); // no file: nothing at all
    }
};

QTEST_MAIN(TestMainU)
#include "tst_MainU.moc"
