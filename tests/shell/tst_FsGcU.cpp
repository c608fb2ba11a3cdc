// The attached-library ledger and the library window's attached pane: choosing, replacing,
// failing and closing, and the pane of a reopened library window.
#include "FsGcU.h"
#include "Gbk.h"
#include "HelpU.h"
#include "MyTV.h"
#include "ShellFixture.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace {

// The grid's texts, row by row.
QStringList gridRows(const QTableWidget& grid) {
    QStringList rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QTableWidgetItem* item = grid.item(r, 1);
        rows << (item ? item->text() : QString());
    }
    return rows;
}

// The top-level labels of a tree below its root; "<empty>" for a tree without nodes.
QStringList topLevel(TMyTreeView& tree) {
    if (tree.ItemsCount() == 0)
        return {u"<empty>"_qs};
    QStringList out{tree.ItemAt(0)->Text()};
    for (int i = 0; i < tree.ItemAt(0)->Count(); ++i)
        out << tree.ItemAt(0)->Item(i)->Text();
    return out;
}

} // namespace

class tst_FsGcU : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TTxtFrm> frm;

    // A library window on 本库, with the ledger 本库, 附件, 其他.
    void openWindow() {
        WriteLedger({{u"本库"_qs}, {u"附件"_qs}, {u"其他"_qs}});
        MakeLibrary(u"本库"_qs, {u"本地"_qs});
        MakeLibrary(u"附件"_qs, {u"甲"_qs, u"乙"_qs});
        MakeLibrary(u"其他"_qs, {u"丙"_qs});
        app().GcList = ReadLedger();
        app().GcAttOb = app().GcList->GetAttOb();
        app().CurGcOb = app().GcList->GetObject(0);
        app().CurCodeList = std::make_unique<TCodeList>();
        app().SaveOnClose = false;
        frm = std::make_unique<TTxtFrm>();
        InstallAttachedLedger();
    }

    // Runs "打开附属信息库" and, in the ledger, opens row r (0: leaves with "关闭台帐"),
    // answering the messages shown there with OK.
    void attach(int r, int messages = 0) {
        fx->prompts.answerDialog([r](QDialog& d) {
            auto& led = dynamic_cast<TFsGcFrm&>(d);
            if (r == 0) {
                led.closeBit->click();
            } else {
                led.SelectRow(r);
                led.openBit->click();
            }
            return d.result();
        });
        for (int i = 0; i < messages; ++i)
            fx->prompts.answerMessage(MbOk);
        frm->findChild<QAction*>(u"N_OpenFS"_qs)->trigger();
    }

private slots:
    void init() {
        fx = std::make_unique<ShellFixture>();
        setPrompter(&fx->prompts);
        openWindow();
    }
    void cleanup() {
        frm.reset();
        setPrompter(nullptr);
        TTxtFrm::ShowAttachedLedger = nullptr;
        fx.reset();
    }

    void theLedgerListsEveryLibrary() {
        TFsGcFrm led;
        QCOMPARE(led.windowTitle(), u"附属信息库台帐"_qs);
        QCOMPARE(gridRows(*led.FsFileList), (QStringList{u"本库"_qs, u"附件"_qs, u"其他"_qs}));
        QCOMPARE(led.FsFileList->horizontalHeaderItem(1)->text(), u" 信息库名称"_qs);
        QCOMPARE(led.FsFileList->horizontalHeaderItem(2)->text(), u"  建立时间"_qs);
        QCOMPARE(led.openBit->text(), u"打开信息库"_qs);
        QCOMPARE(led.closeBit->text(), u"关闭台帐"_qs);
        // An empty ledger shows no row, and opening does nothing.
        app().CurGcOb = nullptr;
        frm.reset();
        app().GcList = std::make_unique<TGcList>();
        led.FillList();
        QCOMPARE(gridRows(*led.FsFileList), QStringList());
        led.openBit->click();
        QCOMPARE(led.result(), int(QDialog::Rejected));
        QVERIFY(!app().FsCodeList);
    }

    // A ledger longer than the grid brings a vertical scroll bar, and no horizontal one.
    void longLedgerNeedsNoSidewaysScrolling() {
        frm.reset();
        app().CurGcOb = nullptr;
        QList<LedgerEntry> many;
        for (int i = 0; i < 30; ++i)
            many << LedgerEntry{u"信息库%1"_qs.arg(i)};
        WriteLedger(many);
        app().GcList = ReadLedger();
        TFsGcFrm led;
        led.show();
        QVERIFY(QTest::qWaitForWindowExposed(&led));
        QTRY_VERIFY(led.FsFileList->verticalScrollBar()->isVisible());
        QVERIFY(!led.FsFileList->horizontalScrollBar()->isVisible());
    }

    void attachReplaceCancelAndClose() {
        QCOMPARE(topLevel(*frm->TvMB), QStringList{u"<empty>"_qs});
        QVERIFY(!frm->N_CloseFS->isEnabled());

        attach(2);
        QCOMPARE(topLevel(*frm->TvMB), (QStringList{u"附件"_qs, u"甲"_qs, u"乙"_qs}));
        QCOMPARE(fromGbk(app().FsGcOb->Mc), u"附件"_qs);
        QCOMPARE(app().FsDocPath, QDir::toNativeSeparators(u"信息库文件/附件/"_qs));
        QVERIFY(frm->N_CloseFS->isEnabled());

        // Leaving the ledger changes nothing.
        attach(0);
        QCOMPARE(topLevel(*frm->TvMB), (QStringList{u"附件"_qs, u"甲"_qs, u"乙"_qs}));
        QVERIFY(frm->N_CloseFS->isEnabled());

        // A second choice replaces the first; the open library can attach itself (as saved).
        attach(3);
        QCOMPARE(topLevel(*frm->TvMB), (QStringList{u"其他"_qs, u"丙"_qs}));
        attach(1);
        QCOMPARE(topLevel(*frm->TvMB), (QStringList{u"本库"_qs, u"本地"_qs}));
        QCOMPARE(app().FsDocPath, QDir::toNativeSeparators(u"信息库文件/本库/"_qs));

        // A reopened library window starts with an empty pane; the attached records stay.
        const TCodeList* attached = app().FsCodeList.get();
        frm.reset();
        app().CurCodeList = std::make_unique<TCodeList>();
        frm = std::make_unique<TTxtFrm>();
        QCOMPARE(topLevel(*frm->TvMB), QStringList{u"<empty>"_qs});
        QVERIFY(!frm->N_CloseFS->isEnabled());
        QCOMPARE(app().FsCodeList.get(), attached);

        attach(2);
        frm->findChild<QAction*>(u"N_CloseFS"_qs)->trigger();
        QCOMPARE(topLevel(*frm->TvMB), QStringList{u"<empty>"_qs});
        QVERIFY(!app().FsCodeList);
        QVERIFY(!app().FsGcOb);
        QVERIFY(!frm->N_CloseFS->isEnabled());
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));
    }

    void failuresLeaveNothingReachable() {
        attach(2);
        // A missing library file leaves the ledger; the window stays open.
        QFile::remove(libraryFile(u"其他"_qs));
        attach(3, 1);
        QCOMPARE(fx->prompts.messages(), QStringList{u"信息库文件不存在！"_qs});
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(LedgerNames(), (QStringList{u"本库"_qs, u"附件"_qs}));
        QCOMPARE(topLevel(*frm->TvMB), (QStringList{u"附件"_qs, u"甲"_qs, u"乙"_qs}));

        // A damaged one loads nothing, and the pane lets go of what it showed.
        WriteBytes(libraryFile(u"本库"_qs), "\x10\0\0\0damaged");
        attach(1, 1);
        QCOMPARE(fx->prompts.messages().last(), u"文件已经被损坏！"_qs);
        QVERIFY(!app().FsCodeList);
        QCOMPARE(topLevel(*frm->TvMB), QStringList{u"<empty>"_qs});
        QVERIFY(!frm->N_CloseFS->isEnabled());
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));
    }

    // The open library's file is gone (removed outside the program): choosing it says so,
    // but its entry stays, since the library window works with it and saving writes the
    // file anew.
    void openLibraryKeepsItsEntryWhenItsFileIsMissing() {
        TGcOb* open = app().CurGcOb;
        QVERIFY(QFile::remove(libraryFile(u"本库"_qs)));
        attach(1, 1);
        QCOMPARE(fx->prompts.messages(), QStringList{u"信息库文件不存在！"_qs});
        QCOMPARE(LedgerNames(), (QStringList{u"本库"_qs, u"附件"_qs, u"其他"_qs}));
        QCOMPARE(app().GcList->GetObject(0), open);
        QCOMPARE(app().CurGcOb, open);
        QCOMPARE(frm->LibraryName(), u"本库"_qs);
        QVERIFY(!app().FsCodeList);
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));
    }

    void doubleClickingThePaneShowsHelp() {
        fx->prompts.answerDialog([](QDialog& d) {
            auto& help = dynamic_cast<THelpFrm&>(d);
            [&] {
                QCOMPARE(help.windowTitle(), u"即时帮助信息！ ：）"_qs);
                QVERIFY(help.Mem->isReadOnly());
                QCOMPARE(
                    help.Mem->toPlainText(),
                    u"打开附属信息库后，可以直接拖拉附属信息库中的文件夹或者文档到主窗体的信息库"
                    u"中！（相当于复制功能）\n\n主窗体信息库中也可直接拖拉文件夹或者文档到所要放置"
                    u"的位置！（相当于剪切功能）"_qs);
            }();
            return int(QDialog::Accepted);
        });
        emit frm->TvMB->DblClick();
        QVERIFY2(fx->prompts.problems().isEmpty(), qPrintable(fx->prompts.problems().join(u'\n')));
    }
};

QTEST_MAIN(tst_FsGcU)
#include "tst_FsGcU.moc"
