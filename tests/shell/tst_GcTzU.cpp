// The ledger window: every command with its messages and its effects in memory and on disk.
#include "AppEnd.h"
#include "CreDate.h"
#include "DocFolder.h"
#include "FsGcU.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "InputU.h"
#include "LibrarySearch.h"
#include "MainU.h"
#include "MyTV.h"
#include "NewGcU.h"
#include "SearchIndex.h"
#include "ShellFixture.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Captions of the ledger window's command buttons. The tests hand them to Click to press a
// command, and commandBarOrder compares them in bar order, so a caption changed in the window must
// be changed here as well.
const QString kOpen = QStringLiteral("打开信息库");
const QString kNew = QStringLiteral("新建信息库");
const QString kDelete = QStringLiteral("删除信息库");
const QString kImport = QStringLiteral("导入信息库");
const QString kExport = QStringLiteral("导出信息库");
const QString kRename = QStringLiteral("更名信息库");

// Gives an empty string for a cell that holds no item, so a comparison against a missing cell
// fails as a plain mismatch instead of dereferencing a null item.
QString cellText(const TGcTzFrm& led, int row, int column) {
    const QTableWidgetItem* item = led.sgFileList->item(row, column);
    return item ? item->text() : QString();
}

// Every file and folder below dir, relative to it.
QStringList tree(const QString& dir) {
    QStringList out;
    const QDir root(dir);
    // Hidden entries are listed so that dot-named working files and folders count in
    // before-and-after comparisons. NoDotAndDotDot keeps "." and ".." out, which would otherwise
    // recurse without end.
    const auto entries = root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& e : entries) {
        out << e.fileName();
        // A link to a folder is listed by its own name but not entered. A link to a folder
        // elsewhere, as in deleteFolderThatCannotGo, therefore does not pull the target's contents
        // into the listing, and a link cycle cannot recurse forever.
        if (e.isDir() && !e.isSymLink())
            for (const QString& sub : tree(e.filePath()))
                out << e.fileName() + QLatin1Char('/') + sub;
    }
    // Sorting makes the result independent of the order the file system returns entries in.
    // Because it runs after the nested names are appended, "a" comes before "a/x" and two listings
    // of the same tree compare equal.
    out.sort();
    return out;
}

// Answers the new-library dialog with name and OK.
std::function<int(QDialog&)> newLibrary(const QString& name) {
    // The returned answer is given to fx->prompts before the command runs, because the dialog is
    // shown inside that command and answered there.
    return [name](QDialog& d) {
        // The reference dynamic_cast throws std::bad_cast if some other dialog comes up. The test
        // then fails instead of typing into the wrong widgets.
        auto& frm = dynamic_cast<TNewGcFrm&>(d);
        frm.GcMcLedt->setText(name);
        // OK is off for a blank name; its handler must refuse such a name all the same.
        if (frm.bbtnOk->isEnabled())
            frm.bbtnOk->click();
        else
            frm.bbtnOkClick();
        // The result comes from the dialog itself. It is Accepted only when the OK handler
        // accepted the name, so a refused name reaches the command as not accepted.
        return d.result();
    };
}

// Answers the name dialog with name and OK.
std::function<int(QDialog&)> newName(const QString& name) {
    // Unlike newLibrary, OK is clicked unconditionally. A name that leaves OK disabled therefore
    // changes nothing; renameRefusesHostileNames uses accept() for that case.
    return [name](QDialog& d) {
        auto& frm = dynamic_cast<TInputFrm&>(d);
        frm.edtName->setText(name);
        frm.bbtnOk->click();
        return d.result();
    };
}

} // namespace

// Each test slot runs between init and cleanup, with a fresh fixture in fx. A test that needs the
// main frame creates it through start or directly, and cleanup destroys it before the fixture.
class TestGcTzU : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    // Writes the ledger and the library files, then starts the frame, which loads them.
    void start(const QStringList& libraries, const QStringList& unlisted = {}) {
        // Ledger entries are built in the order given, so the first name becomes row 1 of the
        // grid.
        QList<LedgerEntry> entries;
        for (const QString& name : libraries) {
            entries << LedgerEntry{name};
            // Each listed library gets a file holding one folder named after it with "-目录"
            // appended. For 甲 that is 甲-目录, which the LibraryFolders checks later expect.
            MakeLibrary(name, {name + QStringLiteral("-目录")});
        }
        // Unlisted libraries get a file in the library folder but no ledger entry. importLibrary
        // uses this to test the case of a file that is found but not listed.
        for (const QString& name : unlisted)
            MakeLibrary(name);
        WriteLedger(entries);
        // The frame is created only after all files and the ledger are on disk, since it loads
        // them as it starts.
        frame = std::make_unique<TMainFrm>();
    }

    // Opens library number row (from 1) through the main frame's ledger command.
    void openThroughFrame(int row) {
        // The answer must be in place before OpentbtClick, because the ledger dialog runs inside
        // that call. SelectRow counts from 1, so row 1 is the first library passed to start.
        fx->prompts.answerDialog([row](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(row);
            Click(led, kOpen);
            return d.result();
        });
        frame->OpentbtClick();
        // Every frame command in these tests is followed by FlushDeletes before anything is
        // checked, as openWithoutHeaderPassword does after its own OpentbtClick.
        FlushDeletes();
    }

    // Paths under the fixture's outside folder serve as export targets, import sources and files
    // that must stay untouched, all away from the library folder.
    QString outside(const QString& rel) const {
        return fx->outside.path() + QLatin1Char('/') + rel;
    }

private slots:
    void init() {
        // The old fixture is destroyed before the new one is built, so two fixtures never exist at
        // the same time.
        fx.reset();
        fx = std::make_unique<ShellFixture>();
    }
    void cleanup() {
        // The frame goes first, while the fixture it works in still exists.
        frame.reset();
        // The unanswered or unexpected prompts are read before the fixture is destroyed, because
        // they cannot be read once it is gone.
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        // The check comes after fx.reset. A failing QVERIFY2 returns from cleanup at once, so
        // checking earlier would leave the fixture alive on failure.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void fillList() {
        // Two entries with creation dates 45000.5 and 45001.0. The second name ends in a blank,
        // which must appear in the grid exactly as stored.
        WriteLedger({{QStringLiteral("甲"), 45000.5}, {QStringLiteral("乙 "), 45001.0}});
        frame = std::make_unique<TMainFrm>();
        TGcTzFrm led(frame.get());
        QCOMPARE(led.windowTitle(), QStringLiteral("信息库台帐"));
        QCOMPARE(led.sgFileList->rowCount(), 2);
        QCOMPARE(led.sgFileList->horizontalHeaderItem(1)->text(), QStringLiteral("信息库名称"));
        QCOMPARE(led.sgFileList->horizontalHeaderItem(2)->text(), QStringLiteral("建立时间"));
        // Column 0 holds the row number counted from 1, not a value from the ledger.
        QCOMPARE(cellText(led, 0, 0), QStringLiteral("1"));
        QCOMPARE(cellText(led, 1, 0), QStringLiteral("2"));
        QCOMPARE(cellText(led, 1, 1), QStringLiteral("乙 "));
        QCOMPARE(cellText(led, 0, 2), FormatCreDate(45000.5));
        QCOMPARE(cellText(led, 1, 2), FormatCreDate(45001.0));
        // After filling, the first row is selected, and SelectedRow reports it counted from 1.
        QCOMPARE(led.SelectedRow(), 1);

        // The higher index is deleted first so that index 0 still names the first entry. Deleting
        // 0 first would shift 乙 to index 0 and make DeleteOb(1) miss.
        app().GcList->DeleteOb(1);
        app().GcList->DeleteOb(0);
        led.FillList();
        QCOMPARE(led.sgFileList->rowCount(), 0); // no row that would look chosen
        QCOMPARE(led.SelectedName(), QString());
        // With no rows, SelectedRow reports 0 and SelectedName is empty, meaning nothing is
        // chosen.
        QCOMPARE(led.SelectedRow(), 0);
    }

    // An empty ledger shows an empty grid, nothing highlighted, and the keyboard is on
    // "新建信息库": Enter makes the first library. Deleting the last one leads there too.
    void emptyLedgerStartsAtNewLibrary() {
        start({});
        {
            TGcTzFrm led(frame.get());
            led.show();
            // Focus checks only mean something once the window is active, because
            // QApplication::focusWidget belongs to the active window.
            QVERIFY(QTest::qWaitForWindowActive(&led));
            QCOMPARE(led.sgFileList->rowCount(), 0);
            QVERIFY(led.sgFileList->selectionModel()->selectedIndexes().isEmpty());
            // In the grid's place: what to do first.
            QVERIFY(led.lblEmpty->isVisible());
            QVERIFY(led.lblEmpty->text().contains(u"点右边的“新建信息库”"));
            // Items1 is the kNew button, as the index-to-caption order in commandBarOrder shows.
            QCOMPARE(QApplication::focusWidget()->objectName(),
                     QStringLiteral("fcOutlookBar1OutlookList1Items1"));
            // The new-library dialog opens inside the key press, so its answer is given first.
            fx->prompts.answerDialog(newLibrary(QStringLiteral("第一个")));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(LedgerNames(), QStringList{QStringLiteral("第一个")});
            QCOMPARE(led.SelectedName(), QStringLiteral("第一个"));
            QVERIFY(led.lblEmpty->isHidden());
            // The next Enter opens the new library, not a second new-library dialog.
            QCOMPARE(QApplication::focusWidget(), led.sgFileList);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(led.result(), int(QDialog::Accepted));
            // Library names are held as GBK bytes, so Mc is decoded with fromGbk before it is
            // compared.
            QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("第一个"));
        }
        // The first window has been destroyed at the end of the block. This second one lists the
        // new library, so the grid takes focus at once.
        TGcTzFrm led(frame.get());
        led.show();
        QVERIFY(QTest::qWaitForWindowActive(&led));
        QCOMPARE(QApplication::focusWidget(), led.sgFileList);
        // MbYes answers the deletion confirmation. Once the last library is gone, focus returns to
        // the kNew button as it does for an empty ledger.
        fx->prompts.answerMessage(MbYes);
        Click(led, kDelete);
        QCOMPARE(LedgerNames(), QStringList());
        QCOMPARE(led.sgFileList->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 QStringLiteral("fcOutlookBar1OutlookList1Items1"));
    }

    // The widths the user gives the grid's columns come back the next time; the grid's own
    // widths until then.
    void columnWidthsAreRemembered() {
        start({QStringLiteral("甲")});
        int dateWidth = 0; // wider than the dates need, in this system's font
        {
            TGcTzFrm led(frame.get());
            // 257 is the name column's width before anything has been remembered.
            QCOMPARE(led.sgFileList->columnWidth(1), 257);
            dateWidth = led.sgFileList->columnWidth(2) + 60;
            led.sgFileList->setColumnWidth(1, 320);
            led.sgFileList->setColumnWidth(2, dateWidth);
        }
        // The second window is built after the first is destroyed, and it must show the widths set
        // in the first.
        TGcTzFrm led(frame.get());
        QCOMPARE(led.sgFileList->columnWidth(1), 320);
        QCOMPARE(led.sgFileList->columnWidth(2), dateWidth);
        // Refilling the grid must keep the widths and not return to the grid's own defaults.
        led.FillList();
        QCOMPARE(led.sgFileList->columnWidth(1), 320);
        QCOMPARE(led.sgFileList->columnWidth(2), dateWidth);
    }

    void commandBarOrder() {
        start({});
        TGcTzFrm led(frame.get());
        QStringList captions;
        // The numbers in the object names do not follow the bar's order: Items4 is import and
        // Items3 is export. Visiting 0, 1, 2, 4, 3, 5, 6, 7 yields the captions in the order
        // shown.
        for (int i : {0, 1, 2, 4, 3, 5, 6, 7})
            captions
                << Button(led, QStringLiteral("fcOutlookBar1OutlookList1Items%1").arg(i))->text();
        QCOMPARE(captions, (QStringList{kOpen, kNew, kDelete, kImport, kExport, kRename,
                                        QStringLiteral("退出管理"), QStringLiteral("退出系统")}));
        QCOMPARE(led.sbUp->toolTip(), QStringLiteral("信息库上移"));
        QCOMPARE(led.sbDown->toolTip(), QStringLiteral("信息库下移"));
    }

    void openLibrary() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        TGcTzFrm led(frame.get());
        // Row 2 counted from 1 is 乙. The double-clicked cell (1, 2) is the same row counted from
        // 0, in the date column.
        led.SelectRow(2);
        emit led.sgFileList->cellDoubleClicked(1, 2); // a double click opens as well
        QCOMPARE(led.result(), int(QDialog::Accepted));
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("乙"));
        // CurGcOb is compared by pointer, so it must be the ledger's own entry at index 1 and not
        // a copy of it.
        QCOMPARE(app().CurGcOb, app().GcList->GetObject(1));
        // The current list is loaded from 乙's file, which start gave the single folder 乙-目录.
        QCOMPARE(LedgerNames(app().CurCodeList.get()), QStringList{QStringLiteral("乙-目录")});
        QVERIFY(TCodeList::GetAttOb(app().CurCodeList.get()));
        QCOMPARE(app().LogonState, 3);
    }

    // The keyboard alone runs the ledger: Enter in the grid opens the selected library, and
    // Tab reaches every command button.
    void keyboard() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        TGcTzFrm led(frame.get());
        led.show();
        QVERIFY(QTest::qWaitForWindowActive(&led));
        QCOMPARE(QApplication::focusWidget(), led.sgFileList);
        QSet<QString> reached;
        // Twenty Tab presses leave room to go round the whole focus chain, with its eight command
        // buttons, sbUp and the grid. The set records each widget that was reached.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << QApplication::focusWidget()->objectName();
        }
        for (int i = 0; i < 8; ++i)
            QVERIFY2(reached.contains(QStringLiteral("fcOutlookBar1OutlookList1Items%1").arg(i)),
                     qPrintable(QString::number(i)));
        QVERIFY(reached.contains(QStringLiteral("sbUp")));

        led.sgFileList->setFocus();
        // The first row is selected on showing, so Down moves to row 2 (乙) and Enter opens it.
        QTest::keyClick(led.sgFileList, Qt::Key_Down);
        QTest::keyClick(led.sgFileList, Qt::Key_Return);
        QCOMPARE(led.result(), int(QDialog::Accepted));
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("乙"));
    }

    void openMissingFile() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        // Only the file goes; the ledger still lists 乙.
        QFile::remove(libraryFile(QStringLiteral("乙")));
        TGcTzFrm led(frame.get());
        led.SelectRow(2);
        fx->prompts.answerMessage(MbOk);
        Click(led, kOpen);
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库文件不存在！")});
        QCOMPARE(fx->prompts.shown().front().icon, MsgIcon::Error);
        QCOMPARE(fx->prompts.shown().front().caption, QStringLiteral("Orra 提示"));
        // The entry whose file is missing is dropped from memory and from the ledger on disk,
        // leaving only 甲.
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("甲")});
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral("甲")});
        QCOMPARE(led.sgFileList->rowCount(), 1);
        QVERIFY(led.result() != QDialog::Accepted);
        // Nothing is loaded when the open fails.
        QVERIFY(!app().CurCodeList);
    }

    // Bytes that are no stored file, and a compressed file cut short: damaged, and no
    // password is asked for.
    void openDamagedFile_data() {
        QTest::addColumn<bool>("truncated");
        QTest::newRow("not a stored file") << false;
        QTest::newRow("truncated") << true;
    }
    void openDamagedFile() {
        QFETCH(bool, truncated);
        start({QStringLiteral("甲")});
        const QByteArray good = ReadBytes(libraryFile(QStringLiteral("甲")));
        WriteBytes(libraryFile(QStringLiteral("甲")),
                   truncated ? good.left(good.size() / 2) : QByteArray("no stored file here"));
        TGcTzFrm led(frame.get());
        fx->prompts.answerMessage(MbOk);
        Click(led, kOpen);
        // The damage message must be the only message shown.
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("文件已经被损坏！")});
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("甲")});
        QVERIFY(!app().CurCodeList);
        QVERIFY(!app().CurGcOb);
    }

    // A library whose header password is not given is not opened, so it can never be saved
    // back empty.
    void openWithoutHeaderPassword() {
        start({QStringLiteral("甲"), QStringLiteral("密")});
        TCodeList guarded;
        // A header password makes opening ask for it. The list is saved straight to 密's path,
        // replacing the file start wrote.
        guarded.HeadPassword = "pw";
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = "inside";
        guarded.AddOb(std::move(ob));
        QVERIFY(SaveToFile(guarded, libraryFile(QStringLiteral("密")), 10000, false));
        // The saved bytes are kept to prove at the end that the failed open did not write the file
        // back.
        const QByteArray stored = ReadBytes(libraryFile(QStringLiteral("密")));
        // 甲 is opened first so that the failed open of 密 has an open library window to replace.
        openThroughFrame(1); // 甲 is open in the library window
        QVERIFY(app().TxtFrm);

        fx->prompts.answerDialog([](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(2);
            Click(led, kOpen);
            return d.result();
        });
        // std::nullopt answers the password prompt as cancelled.
        fx->prompts.answerPassword(std::nullopt);
        frame->OpentbtClick();
        FlushDeletes();
        // The library window is closed and no list stays current. The refused open has already
        // released 甲.
        QVERIFY(!app().TxtFrm);
        QVERIFY(!app().CurCodeList);
        // Closing the frame would save an open library, so comparing bytes afterwards shows that
        // nothing was written into 密's file.
        frame->close();
        QCOMPARE(ReadBytes(libraryFile(QStringLiteral("密"))), stored);
    }

    void openTheOpenOneSavesAndReloads() {
        start({QStringLiteral("甲")});
        openThroughFrame(1);
        QVERIFY(app().TxtFrm);
        auto added = std::make_unique<TCodeOb>();
        added->Mc = toGbk(QStringLiteral("新目录"));
        app().CurCodeList->AddOb(std::move(added));
        // Opening the library that is already open saves the in-memory change first and then
        // reloads it. The file on disk therefore holds both folders, and the reloaded list counts
        // 2.
        openThroughFrame(1);
        QCOMPARE(LibraryFolders(QStringLiteral("甲")),
                 (QStringList{QStringLiteral("甲-目录"), QStringLiteral("新目录")}));
        QCOMPARE(app().CurCodeList->Count(), 2);
        QVERIFY(app().TxtFrm);
        // Exactly one TxtFrm child shows that reopening reused the library window rather than
        // adding a second one.
        QCOMPARE(frame->findChildren<QWidget*>(QStringLiteral("TxtFrm")).size(), 1);
    }

    // The open library's file was deleted outside the program: opening it again writes it
    // back from memory instead of dropping the entry the library window still uses (which
    // would leave CurGcOb pointing at a released entry).
    void openTheOpenOneWhoseFileWasDeleted() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        openThroughFrame(1);
        auto added = std::make_unique<TCodeOb>();
        added->Mc = toGbk(QStringLiteral("新目录"));
        app().CurCodeList->AddOb(std::move(added));
        // The file goes while the library is open, so the next open finds it missing.
        QVERIFY(QFile::remove(libraryFile(QStringLiteral("甲"))));
        openThroughFrame(1);
        // No message at all, so the missing file was not treated as in openMissingFile: the entry
        // stays and the file is written back from memory.
        QVERIFY(fx->prompts.messages().isEmpty());
        QCOMPARE(LedgerNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(app().TxtFrm);
        QCOMPARE(app().TxtFrm->windowTitle(), QStringLiteral("甲"));
        // CurGcOb must still be the ledger's first entry, the same object as before.
        QCOMPARE(app().CurGcOb, app().GcList->GetObject(0));
        QCOMPARE(LibraryFolders(QStringLiteral("甲")),
                 (QStringList{QStringLiteral("甲-目录"), QStringLiteral("新目录")}));
        // Everything that reads the open library's entry still works.
        frame->tbSaveClick();
        TGcTzFrm led(frame.get());
        led.SelectRow(1);
        fx->prompts.answerMessage(MbOk);
        Click(led, kRename);
        QCOMPARE(fx->prompts.messages().last(),
                 QStringLiteral("要更名的信息库正在运行!不能更名！要更名的话，请先关闭该信息库！"));
        // Closing the frame also closes the library window.
        frame->close();
        QVERIFY(!app().TxtFrm);
    }

    // Opening another library while the open one cannot be saved keeps the open one, in
    // memory and on screen, and the ledger stays.
    void openAnotherWhenTheSaveFails() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        openThroughFrame(1);
        app().CurCodeList->AddOb(std::make_unique<TCodeOb>());
        QVERIFY(QFile::remove(libraryFile(QStringLiteral("甲"))));
        // A folder at the library file's path makes writing the file fail.
        QVERIFY(QDir().mkdir(libraryFile(QStringLiteral("甲")))); // no file can go there
        TGcTzFrm led(frame.get());
        led.SelectRow(2);
        fx->prompts.answerMessage(MbOk);
        Click(led, kOpen);
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库保存失败！")});
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
        QVERIFY(led.result() != QDialog::Accepted);
        QVERIFY(app().TxtFrm);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), QStringLiteral("甲"));
        // Two records: the folder start made plus the one added here, so nothing was reloaded.
        QCOMPARE(app().CurCodeList->Count(), 2);
        // This keeps the frame's destruction in cleanup from attempting the same save that failed
        // here.
        app().SaveOnClose = false;
    }

    // A library made beside others is the one selected afterwards, on top of the list.
    void newLibraryIsSelected() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        TGcTzFrm led(frame.get());
        led.show();
        QVERIFY(QTest::qWaitForWindowActive(&led));
        led.SelectRow(2);
        QVERIFY(led.lblEmpty->isHidden());
        fx->prompts.answerDialog(newLibrary(QStringLiteral("丙")));
        Click(led, kNew);
        // The new library is inserted as row 1, above the row that was selected.
        QCOMPARE(led.SelectedRow(), 1);
        QCOMPARE(led.SelectedName(), QStringLiteral("丙"));
        QCOMPARE(QApplication::focusWidget(), led.sgFileList);
        // A cancelled dialog leaves the selection where it was.
        led.SelectRow(3);
        fx->prompts.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
        Click(led, kNew);
        QCOMPARE(led.SelectedName(), QStringLiteral("乙"));
    }

    void newLibraryTwice() {
        start({});
        TGcTzFrm led(frame.get());
        QString initial;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TNewGcFrm&>(d);
            // The text the dialog proposes is recorded before the name is typed over it.
            initial = frm.GcMcLedt->text();
            return newLibrary(QStringLiteral(" 财务 "))(d);
        });
        Click(led, kNew);
        QCOMPARE(initial, QStringLiteral("新建信息库"));
        // Kept as typed, blanks included, on top of the list with the time it was made.
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral(" 财务 ")});
        QVERIFY(QFileInfo(libraryFile(QStringLiteral(" 财务 "))).isFile());
        QVERIFY(QFileInfo(libraryDocFolder(QStringLiteral(" 财务 "))).isDir());
        // The creation date must lie within 1.0/1440 of NowCreDate, the same scale as the dates in
        // fillList.
        QVERIFY(qAbs(app().GcList->GetObject(0)->CreDate - NowCreDate()) < 1.0 / 1440);
        QCOMPARE(cellText(led, 0, 1), QStringLiteral(" 财务 "));
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral(" 财务 ")});
        QVERIFY(led.result() != QDialog::Accepted); // listed, not opened
        QVERIFY(!app().CurCodeList);

        // The second attempt uses the very same name, blanks included, and is refused with the
        // ledger unchanged.
        fx->prompts.answerDialog(newLibrary(QStringLiteral(" 财务 ")));
        fx->prompts.answerMessage(MbOk);
        Click(led, kNew);
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral("此信息库存在，请用其他信息库")});
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral(" 财务 ")});
    }

    // The dialog proposes "新建信息库" with the text selected: the name typed replaces it,
    // and OK as it stands keeps it.
    void newLibraryNameTypedReplacesTheProposal() {
        start({});
        TNewGcFrm frm(frame.get());
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        QCOMPARE(QApplication::focusWidget(), frm.GcMcLedt);
        // The whole proposal is selected, so the typed "xz" replaces it instead of being added to
        // it.
        QCOMPARE(frm.GcMcLedt->selectedText(), QStringLiteral("新建信息库"));
        QTest::keyClicks(frm.GcMcLedt, QStringLiteral("xz"));
        QCOMPARE(frm.GcMcLedt->text(), QStringLiteral("xz"));
        // Enter accepts the dialog, which makes the library without any ledger window around it.
        QTest::keyClick(frm.GcMcLedt, Qt::Key_Return);
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("xz")});
    }

    void newLibraryRefusesIllegalNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("climbing") << QStringLiteral("../逃逸");
        QTest::newRow("newline") << QStringLiteral("a\nb");
        // The NUL sits between two letters and is built by concatenation.
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    }
    void newLibraryRefusesIllegalNames() {
        QFETCH(QString, name);
        start({});
        // The listing starts one level above the fixture folder, so a name such as "../逃逸" that
        // wrote beside the fixture would show up as a difference.
        const QStringList before =
            tree(QDir(fx->dir.path()).absolutePath() + QStringLiteral("/.."));
        TGcTzFrm led(frame.get());
        fx->prompts.answerDialog(newLibrary(name));
        fx->prompts.answerMessage(MbOk);
        Click(led, kNew);
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库名为非法值!")});
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
        QVERIFY(LedgerNames().isEmpty());
        // The library folder must still hold nothing but the ledger file.
        QCOMPARE(tree(libraryFolder()), QStringList{QStringLiteral("XxkList.orr")});
        QCOMPARE(tree(QDir(fx->dir.path()).absolutePath() + QStringLiteral("/..")), before);
    }

    void deleteLibrary() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        TGcTzFrm led(frame.get());
        // Answering No first must leave both libraries and 甲's file in place.
        fx->prompts.answerMessage(MbNo);
        Click(led, kDelete);
        const auto& ask = fx->prompts.shown().back();
        QCOMPARE(ask.text, QStringLiteral("此操作将永久删除信息库文件，不可恢复，请确认是否删除?"));
        QCOMPARE(ask.icon, MsgIcon::Warning);
        QCOMPARE(ask.buttons, int(MbYes | MbNo));
        QCOMPARE(ask.defaultButton, MbNo);
        QCOMPARE(LedgerNames().size(), 2);
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("甲"))));

        // The library's search index goes with it.
        const QString index = IndexPathOf(app().AppPath, libraryFile(QStringLiteral("甲")));
        QVERIFY(MakeIndexFolder(index));
        // A file inside the index folder makes its removal require deleting a folder that is not
        // empty.
        QVERIFY(QFile(index + QStringLiteral("/iamglass")).open(QIODevice::WriteOnly));
        fx->prompts.answerMessage(MbYes);
        Click(led, kDelete);
        QVERIFY(!QFileInfo::exists(index));
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("乙")});
        QVERIFY(!QFile::exists(libraryFile(QStringLiteral("甲"))));
        QVERIFY(!QFileInfo::exists(libraryDocFolder(QStringLiteral("甲"))));
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("乙"))));
        // Written at once: a run that ends abnormally now lists no library that is gone.
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{QStringLiteral("乙")});
    }

    // The index of a library lies where no library's files can be: a library named after
    // another and ".index" (where indexes once lay) keeps exactly its files whatever the
    // ledger does with the other one and its index.
    void indexesLieOutsideTheLibraries_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("open") << kOpen;
        QTest::newRow("delete") << kDelete;
        QTest::newRow("rename") << kRename;
    }
    void indexesLieOutsideTheLibraries() {
        QFETCH(QString, command);
        // 甲.index is a library named after 甲 plus ".index". Its document folder must never be
        // taken for 甲's index.
        start({QStringLiteral("甲"), QStringLiteral("甲.index")});
        const QString neighbour = libraryDocFolder(QStringLiteral("甲.index"));
        // libraryDocFolder ends with a separator, so a file name is appended directly.
        WriteBytes(neighbour + QStringLiteral("合同_2.docx"), "a document");
        const QStringList files = tree(neighbour);
        const QString index = IndexPathOf(app().AppPath, libraryFile(QStringLiteral("甲")));
        // For delete and rename an index is made beforehand. For open, the library window's search
        // builds one.
        if (command != kOpen)
            QVERIFY(MakeIndexFolder(index));
        if (command == kOpen) {
            openThroughFrame(1);
            QVERIFY(app().TxtFrm && app().TxtFrm->Search());
            // Building runs in the background, so the test polls for up to 20000 ms.
            QTRY_VERIFY_WITH_TIMEOUT(!app().TxtFrm->Search()->Building(), 20000);
            QVERIFY(IsIndexFolder(index));
        } else {
            TGcTzFrm led(frame.get());
            led.SelectRow(1);
            if (command == kDelete)
                fx->prompts.answerMessage(MbYes);
            else
                fx->prompts.answerDialog(newName(QStringLiteral("乙")));
            Click(led, command);
            QVERIFY(!QFileInfo::exists(index));
            // After a rename the index follows to 乙's path; after a delete no index exists there.
            QCOMPARE(IsIndexFolder(IndexPathOf(app().AppPath, libraryFile(QStringLiteral("乙")))),
                     command == kRename);
        }
        // Whichever command ran, the neighbour library's folder keeps exactly its files, and its
        // file still exists.
        QCOMPARE(tree(neighbour), files);
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("甲.index"))));
    }

    // Deleting or renaming the attached library closes the attached pane first: its tree
    // would go on copying from files that are gone or under another name.
    void deleteOrRenameTheAttachedLibraryClosesThePane_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("delete") << kDelete;
        QTest::newRow("rename") << kRename;
    }
    void deleteOrRenameTheAttachedLibraryClosesThePane() {
        QFETCH(QString, command);
        start({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        openThroughFrame(1);
        // Attaching answers the TFsGcFrm dialog with the given row counted from 1, then triggers
        // the library window's N_OpenFS action, which shows that dialog.
        const auto attach = [this](int row) {
            fx->prompts.answerDialog([row](QDialog& d) {
                auto& led = dynamic_cast<TFsGcFrm&>(d);
                led.SelectRow(row);
                led.openBit->click();
                return d.result();
            });
            app().TxtFrm->findChild<QAction*>(QStringLiteral("N_OpenFS"))->trigger();
        };
        // Row 2 is 乙, which becomes the root item of the pane.
        attach(2);
        TMyTreeView* pane = app().TxtFrm->TvMB;
        QCOMPARE(pane->ItemAt(0)->Text(), QStringLiteral("乙"));
        const int shown = pane->ItemsCount();
        TGcTzFrm led(frame.get());
        // Another library goes or changes its name: the pane stays.
        led.SelectRow(3);
        if (command == kDelete)
            fx->prompts.answerMessage(MbYes);
        else
            fx->prompts.answerDialog(newName(QStringLiteral("丁")));
        Click(led, command);
        QCOMPARE(pane->ItemsCount(), shown);
        QVERIFY(app().FsCodeList);

        // Row 2 is 乙, the attached library. Deleting or renaming it must empty the pane and clear
        // FsCodeList and FsGcOb.
        led.SelectRow(2);
        if (command == kDelete)
            fx->prompts.answerMessage(MbYes);
        else
            fx->prompts.answerDialog(newName(QStringLiteral("戊")));
        Click(led, command);
        QCOMPARE(pane->ItemsCount(), 0);
        QVERIFY(!app().FsCodeList);
        QVERIFY(!app().FsGcOb);
        QVERIFY(!app().TxtFrm->N_CloseFS->isEnabled());
        // A delete has removed 丙 and 乙, leaving 1; a rename keeps all 3.
        QCOMPARE(LedgerNames().size(), command == kDelete ? 1 : 3);
        // The library can be attached again under its new name.
        if (command == kRename) {
            // Row 2 now holds 戊, and attaching it loads from the renamed file.
            attach(2);
            QCOMPARE(pane->ItemAt(0)->Text(), QStringLiteral("戊"));
        }
    }

    void deleteOpenLibraryRefused() {
        start({QStringLiteral("甲")});
        openThroughFrame(1);
        TGcTzFrm led(frame.get());
        fx->prompts.answerMessage(MbOk);
        Click(led, kDelete);
        // The library that is open can be neither deleted nor removed from the ledger.
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral(
                     "要删除的信息库正在运行!不能删除！要删除的话，请先关闭该信息库！")});
        QCOMPARE(fx->prompts.shown().back().caption, QStringLiteral("青岚提示"));
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("甲"))));
        QCOMPARE(LedgerNames().size(), 1);
    }

    // A document folder that cannot be removed (here a link to a folder elsewhere) keeps
    // the library, and nothing it points at is touched.
    void deleteFolderThatCannotGo() {
        start({QStringLiteral("甲")});
        // The real document folder is removed and a link to the outside folder is put in its
        // place. cleanPath strips the trailing separator so the link takes the folder's own name.
        QDir(libraryDocFolder(QStringLiteral("甲"))).removeRecursively();
        WriteBytes(outside(QStringLiteral("keep.doc")), "keep");
        QVERIFY(QFile::link(fx->outside.path(),
                            QDir::cleanPath(libraryDocFolder(QStringLiteral("甲")))));
        TGcTzFrm led(frame.get());
        // Two answers in order: Yes to the confirmation, then OK to the error that follows.
        fx->prompts.answerMessage(MbYes);
        fx->prompts.answerMessage(MbOk);
        Click(led, kDelete);
        QCOMPARE(fx->prompts.messages().back(),
                 QStringLiteral("删除名文件夹时出现异常，可能是文件夹里面的文件被打开了！"));
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::None);
        QVERIFY(QFile::exists(outside(QStringLiteral("keep.doc"))));
        // The library file and its entry stay when the folder cannot be removed.
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("甲"))));
        QCOMPARE(LedgerNames().size(), 1);
    }

    void exportLibrary() {
        start({QStringLiteral("甲")});
        TGcTzFrm led(frame.get());
        // A name without the extension gets it; the documents go into a folder named like the file.
        fx->prompts.answerSaveFile(outside(QStringLiteral("备份")));
        Click(led, kExport);
        QCOMPARE(fx->prompts.shown().back().text, QStringLiteral("导出信息库文件"));
        // The save dialog starts in the program's 信息库备份 folder, shown with a trailing separator.
        QCOMPARE(fx->prompts.shown().back().caption,
                 fx->path(QStringLiteral("信息库备份")) + QDir::separator());
        const QByteArray original = ReadBytes(libraryFile(QStringLiteral("甲")));
        QCOMPARE(ReadBytes(outside(QStringLiteral("备份.xxk"))), original);
        QCOMPARE(ReadBytes(outside(QStringLiteral("备份/文档_1.doc"))), QByteArray("doc of 甲"));

        // Answering No keeps the file there but still brings the documents up to date.
        WriteBytes(outside(QStringLiteral("备份.xxk")), "older export");
        WriteBytes(libraryDocFolder(QStringLiteral("甲")) + QStringLiteral("文档_1.doc"),
                   "changed");
        fx->prompts.answerSaveFile(outside(QStringLiteral("备份.xxk")));
        fx->prompts.answerMessage(MbNo);
        Click(led, kExport);
        QCOMPARE(fx->prompts.messages().back(),
                 QStringLiteral("要导出的目录下存在同名文件，是否覆盖此文件？"));
        // Asked once: the file dialog does not ask about an existing file as well.
        QVERIFY(!fx->prompts.shown().at(fx->prompts.shown().size() - 2).confirmOverwrite);
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Warning);
        // After No the old file stays, yet the document beside it is replaced by its changed
        // version.
        QCOMPARE(ReadBytes(outside(QStringLiteral("备份.xxk"))), QByteArray("older export"));
        QCOMPARE(ReadBytes(outside(QStringLiteral("备份/文档_1.doc"))), QByteArray("changed"));

        fx->prompts.answerSaveFile(outside(QStringLiteral("备份.xxk")));
        fx->prompts.answerMessage(MbYes);
        // After Yes the export file is again byte-identical to the library.
        Click(led, kExport);
        QCOMPARE(ReadBytes(outside(QStringLiteral("备份.xxk"))), original);
    }

    // A library travels with its documents alone: exporting the open library leaves out the
    // program's working files in its folder (the mark of the session, the files held for
    // deletion, a copy that did not end), and so does importing a folder that holds them.
    void exportAndImportLeaveWorkingFilesOut() {
        start({QStringLiteral("甲")});
        openThroughFrame(1);
        const QString folder = libraryDocFolder(QStringLiteral("甲"));
        // Opening the library puts a session marker folder into its document folder.
        QVERIFY(QFileInfo(folder + DocFolder::sessionMarkerName()).isDir());
        // Index 0 is the session marker, 1 the holding folder, 2 a file held in it and 3 a copy
        // that did not end.
        const QStringList working{DocFolder::sessionMarkerName(), DocFolder::holdingName(),
                                  DocFolder::holdingName() + QStringLiteral("/旧_9.doc"),
                                  QStringLiteral(".juanxia-1-1.part")};
        QVERIFY(QDir().mkpath(folder + working[1]));
        WriteBytes(folder + working[2], "held");
        WriteBytes(folder + working[3], "cut short");
        TGcTzFrm led(frame.get());
        fx->prompts.answerSaveFile(outside(QStringLiteral("出.xxk")));
        Click(led, kExport);
        // Only the real document reaches the export folder.
        QCOMPARE(tree(outside(QStringLiteral("出"))), QStringList{QStringLiteral("文档_1.doc")});

        // The export is copied under a new name and its folder renamed to match, because import
        // takes the documents from the folder named like the file.
        QVERIFY(QFile::copy(outside(QStringLiteral("出.xxk")), outside(QStringLiteral("入.xxk"))));
        QVERIFY(QDir().rename(outside(QStringLiteral("出")), outside(QStringLiteral("入"))));
        QVERIFY(QDir().mkpath(outside(QStringLiteral("入/")) + working[0]));
        QVERIFY(QDir().mkpath(outside(QStringLiteral("入/")) + working[1]));
        WriteBytes(outside(QStringLiteral("入/")) + working[2], "held");
        WriteBytes(outside(QStringLiteral("入/")) + working[3], "cut short");
        fx->prompts.answerOpenFile(outside(QStringLiteral("入.xxk")));
        Click(led, kImport);
        // The imported library takes the file's base name, 入, and goes on top.
        QCOMPARE(LedgerNames().first(), QStringLiteral("入"));
        QCOMPARE(tree(libraryDocFolder(QStringLiteral("入"))),
                 QStringList{QStringLiteral("文档_1.doc")});
    }

    // Exporting a library onto its own file changes nothing.
    void exportOntoItself() {
        start({QStringLiteral("甲")});
        const QStringList before = tree(libraryFolder());
        const QByteArray original = ReadBytes(libraryFile(QStringLiteral("甲")));
        TGcTzFrm led(frame.get());
        // The target is the library's own file, and Yes answers the overwrite question.
        fx->prompts.answerSaveFile(libraryFile(QStringLiteral("甲")));
        fx->prompts.answerMessage(MbYes);
        Click(led, kExport);
        QCOMPARE(ReadBytes(libraryFile(QStringLiteral("甲"))), original);
        // The library folder's listing is unchanged, so no copy or temporary file was left behind.
        QCOMPARE(tree(libraryFolder()), before);
        QCOMPARE(ReadBytes(libraryDocFolder(QStringLiteral("甲")) + QStringLiteral("文档_1.doc")),
                 QByteArray("doc of 甲"));
    }

    void importLibrary() {
        start({QStringLiteral("甲")}, {QStringLiteral("孤儿")});
        TGcTzFrm led(frame.get());
        // 1. New: the file and its documents come in, listed on top.
        QVERIFY(
            QFile::copy(libraryFile(QStringLiteral("甲")), outside(QStringLiteral("外来.xxk"))));
        QDir().mkpath(outside(QStringLiteral("外来")));
        WriteBytes(outside(QStringLiteral("外来/文档_7.doc")), "seven");
        fx->prompts.answerOpenFile(outside(QStringLiteral("外来.xxk")));
        Click(led, kImport);
        QCOMPARE(fx->prompts.shown().back().text, QStringLiteral("导入信息库文件"));
        // The imported library is inserted above 甲, in memory and in the ledger on disk.
        QCOMPARE(LedgerNames(), (QStringList{QStringLiteral("外来"), QStringLiteral("甲")}));
        QCOMPARE(LedgerNames(ReadLedger().get()),
                 (QStringList{QStringLiteral("外来"), QStringLiteral("甲")}));
        QCOMPARE(cellText(led, 0, 1), QStringLiteral("外来"));
        QVERIFY(qAbs(app().GcList->GetObject(0)->CreDate - NowCreDate()) < 1.0 / 1440);
        QCOMPARE(LibraryFolders(QStringLiteral("外来")), QStringList{QStringLiteral("甲-目录")});
        QCOMPARE(ReadBytes(libraryDocFolder(QStringLiteral("外来")) + QStringLiteral("文档_7.doc")),
                 QByteArray("seven"));

        // 2. Already listed: refused.
        fx->prompts.answerOpenFile(outside(QStringLiteral("外来.xxk")));
        fx->prompts.answerMessage(MbOk);
        Click(led, kImport);
        QCOMPARE(fx->prompts.messages().back(),
                 QStringLiteral("信息库已经存在列表中！不能导入，如果你确认\r\n需要导入，请先重命名"
                                "原有信息库再导入"));
        QCOMPARE(LedgerNames().size(), 2);

        // 3. The file is in the library folder but not listed: listed again, only the
        // documents are copied.
        const QByteArray orphan = ReadBytes(libraryFile(QStringLiteral("孤儿")));
        // The outside file differs from the one in the library folder. The check that follows
        // shows that the library's own file is kept and only the documents are copied.
        WriteBytes(outside(QStringLiteral("孤儿.xxk")), "another file");
        QDir().mkpath(outside(QStringLiteral("孤儿")));
        WriteBytes(outside(QStringLiteral("孤儿/新.doc")), "new");
        fx->prompts.answerOpenFile(outside(QStringLiteral("孤儿.xxk")));
        Click(led, kImport);
        QCOMPARE(LedgerNames().first(), QStringLiteral("孤儿"));
        QCOMPARE(LedgerNames(ReadLedger().get()).first(), QStringLiteral("孤儿"));
        QCOMPARE(ReadBytes(libraryFile(QStringLiteral("孤儿"))), orphan);
        QCOMPARE(ReadBytes(libraryDocFolder(QStringLiteral("孤儿")) + QStringLiteral("新.doc")),
                 QByteArray("new"));

        // A source that is gone, and a cancelled dialog.
        fx->prompts.answerOpenFile(outside(QStringLiteral("不在.xxk")));
        fx->prompts.answerMessage(MbOk);
        Click(led, kImport);
        QCOMPARE(fx->prompts.messages().back(), QStringLiteral("要导入的信息库库文件不存在！"));
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
        // An empty answer stands for a cancelled file dialog. It shows no message and leaves the
        // three libraries 孤儿, 外来 and 甲.
        fx->prompts.answerOpenFile(QString());
        Click(led, kImport);
        QCOMPARE(LedgerNames().size(), 3);
    }

    // A file that does not load is not listed: neither one brought in nor one found
    // unlisted in the library folder. A truncated container is damaged; it asks for nothing.
    void importRefusesDamagedFiles() {
        start({QStringLiteral("甲")}, {QStringLiteral("孤儿")});
        const QByteArray good = ReadBytes(libraryFile(QStringLiteral("甲")));
        WriteBytes(outside(QStringLiteral("坏.xxk")), good.left(good.size() / 2));
        // The unlisted library's own file is damaged while the outside copy is good, so importing
        // 孤儿.xxk must judge the file in the library folder.
        WriteBytes(libraryFile(QStringLiteral("孤儿")), good.left(good.size() / 2));
        WriteBytes(outside(QStringLiteral("孤儿.xxk")), good);
        const QStringList before = tree(libraryFolder());
        TGcTzFrm led(frame.get());
        for (const QString& file : {QStringLiteral("坏.xxk"), QStringLiteral("孤儿.xxk")}) {
            fx->prompts.answerOpenFile(outside(file));
            fx->prompts.answerMessage(MbOk);
            Click(led, kImport);
            // value() yields an empty string when no message was shown, so the comparison fails
            // cleanly where back() would assert.
            QCOMPARE(fx->prompts.messages().value(fx->prompts.messages().size() - 1),
                     QStringLiteral("文件已经被损坏！"));
            QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
            QCOMPARE(LedgerNames(), QStringList{QStringLiteral("甲")});
            QCOMPARE(tree(libraryFolder()), before);
        }
    }

    void importRefusesHostileNames_data() {
        QTest::addColumn<QString>("file");
        // The name is the file name without ".xxk": "..xxk" gives ".", "...xxk" gives "..", and "
        // .xxk" gives two blanks.
        QTest::newRow("dot") << QStringLiteral("..xxk");
        QTest::newRow("dot dot") << QStringLiteral("...xxk");
#ifndef Q_OS_WIN // no file on Windows has such a name
        QTest::newRow("newline") << QStringLiteral("a\nb.xxk");
#endif
        QTest::newRow("blanks") << QStringLiteral("  .xxk");
    }
    void importRefusesHostileNames() {
        QFETCH(QString, file);
        start({});
        // Any readable bytes will do. The expected message concerns the name, not damage, so the
        // name is refused before the contents matter.
        WriteBytes(outside(file), ReadBytes(ledgerFile()));
        TGcTzFrm led(frame.get());
        fx->prompts.answerOpenFile(outside(file));
        fx->prompts.answerMessage(MbOk);
        Click(led, kImport);
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库名为非法值!")});
        QVERIFY(LedgerNames().isEmpty());
        QCOMPARE(tree(libraryFolder()), QStringList{QStringLiteral("XxkList.orr")});
        // The fixture folder must still hold only the settings file and the library folder with
        // its ledger.
        QCOMPARE(tree(fx->dir.path()),
                 (QStringList{QStringLiteral("Vell.ini"), QStringLiteral("信息库文件"),
                              QStringLiteral("信息库文件/XxkList.orr")}));
    }

    void renameLibrary() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        TGcTzFrm led(frame.get());
        QString caption, label, initial;
        // The dialog's address is recorded so the second rename can show that the same dialog
        // object is used again.
        TInputFrm* first = nullptr;
        // The library's search index follows it.
        QVERIFY(MakeIndexFolder(IndexPathOf(app().AppPath, libraryFile(QStringLiteral("甲")))));
        QVERIFY(QFile(IndexPathOf(app().AppPath, libraryFile(QStringLiteral("甲"))) +
                      QStringLiteral("/iamglass"))
                    .open(QIODevice::WriteOnly));
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TInputFrm&>(d);
            first = &frm;
            caption = frm.windowTitle();
            label = frm.lbl->text();
            initial = frm.edtName->text();
            return newName(QStringLiteral("丙"))(d);
        });
        Click(led, kRename);
        QCOMPARE(caption, QStringLiteral("更名信息库"));
        QCOMPARE(label, QStringLiteral("请输入新信息库名称："));
        // The dialog proposes the library's current name.
        QCOMPARE(initial, QStringLiteral("甲"));
        QCOMPARE(LedgerNames(), (QStringList{QStringLiteral("丙"), QStringLiteral("乙")}));
        QCOMPARE(cellText(led, 0, 1), QStringLiteral("丙"));
        QCOMPARE(LibraryFolders(QStringLiteral("丙")), QStringList{QStringLiteral("甲-目录")});
        QVERIFY(
            QFile::exists(libraryDocFolder(QStringLiteral("丙")) + QStringLiteral("文档_1.doc")));
        QVERIFY(!QFileInfo::exists(libraryFile(QStringLiteral("甲"))));
        QVERIFY(!QFileInfo::exists(libraryDocFolder(QStringLiteral("甲"))));
        // The old index path no longer exists; the index and its file are now at 丙's path.
        QVERIFY(!QFileInfo::exists(IndexPathOf(app().AppPath, libraryFile(QStringLiteral("甲")))));
        QVERIFY(QFile::exists(IndexPathOf(app().AppPath, libraryFile(QStringLiteral("丙"))) +
                              QStringLiteral("/iamglass")));
        QCOMPARE(LedgerNames(ReadLedger().get()),
                 (QStringList{QStringLiteral("丙"), QStringLiteral("乙")}));

        // The same dialog serves every rename; cancelling it changes nothing.
        TInputFrm* second = nullptr;
        fx->prompts.answerDialog([&](QDialog& d) {
            second = &dynamic_cast<TInputFrm&>(d);
            second->edtName->setText(QStringLiteral("丁"));
            // Click here finds the cancel button by its object name rather than by caption.
            Click(d, QStringLiteral("bbtnCancel"));
            return d.result();
        });
        Click(led, kRename);
        QCOMPARE(second, first);
        QCOMPARE(LedgerNames().first(), QStringLiteral("丙"));

        // The name of another library's file is refused.
        fx->prompts.answerDialog(newName(QStringLiteral("乙")));
        fx->prompts.answerMessage(MbOk);
        Click(led, kRename);
        // 乙's file exists, so the new name is refused and 丙 keeps its file.
        QCOMPARE(fx->prompts.messages().back(), QStringLiteral("已经存在同名的文件，请重新命名！"));
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::None);
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("丙"))));

        // A library imported without documents has no folder; its file is renamed all the same.
        QDir(libraryDocFolder(QStringLiteral("丙"))).removeRecursively();
        fx->prompts.answerDialog(newName(QStringLiteral("戊")));
        Click(led, kRename);
        QCOMPARE(LedgerNames().first(), QStringLiteral("戊"));
        QVERIFY(QFile::exists(libraryFile(QStringLiteral("戊"))));
    }

    // When the library file cannot be renamed (here it was removed outside the program),
    // the folder is renamed back and the entry keeps its name: the rename is whole or not at
    // all, and says so.
    void renameWhoseFileFailsChangesNothing() {
        start({QStringLiteral("甲"), QStringLiteral("乙")});
        // With the file gone, the folder rename succeeds but the file rename fails. The folder
        // must be moved back to 甲.
        QVERIFY(QFile::remove(libraryFile(QStringLiteral("甲"))));
        TGcTzFrm led(frame.get());
        fx->prompts.answerDialog(newName(QStringLiteral("丙")));
        fx->prompts.answerMessage(MbOk);
        Click(led, kRename);
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral("重命名信息库文件时出现异常，信息库没有更名！")});
        QCOMPARE(LedgerNames(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
        QVERIFY(
            QFile::exists(libraryDocFolder(QStringLiteral("甲")) + QStringLiteral("文档_1.doc")));
        QVERIFY(!QFileInfo::exists(libraryDocFolder(QStringLiteral("丙"))));
        QVERIFY(!QFileInfo::exists(libraryFile(QStringLiteral("丙"))));
    }

    void renameOpenLibraryRefused() {
        start({QStringLiteral("甲")});
        openThroughFrame(1);
        TGcTzFrm led(frame.get());
        fx->prompts.answerMessage(MbOk);
        Click(led, kRename);
        QCOMPARE(fx->prompts.messages(),
                 QStringList{QStringLiteral(
                     "要更名的信息库正在运行!不能更名！要更名的话，请先关闭该信息库！")});
        // The same refusal as in deleteOpenLibraryRefused, here shown with the error icon.
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Error);
    }

    void renameRefusesHostileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("climbing") << QStringLiteral("../逃逸");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("newline") << QStringLiteral("a\nb");
        // Here the NUL ends the name.
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0));
        QTest::newRow("blanks") << QStringLiteral("  ");
    }
    void renameRefusesHostileNames() {
        QFETCH(QString, name);
        start({QStringLiteral("甲")});
        const QStringList before =
            tree(QDir(fx->dir.path()).absolutePath() + QStringLiteral("/.."));
        TGcTzFrm led(frame.get());
        fx->prompts.answerDialog([name](QDialog& d) {
            auto& frm = dynamic_cast<TInputFrm&>(d);
            frm.edtName->setText(name);
            // accept() closes the dialog without going through the OK button.
            frm.accept(); // OK may be off for some of these; the command must refuse anyway
            return d.result();
        });
        fx->prompts.answerMessage(MbOk);
        Click(led, kRename);
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库名为非法值!")});
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("甲")});
        // Nothing above or beside the fixture folder changed.
        QCOMPARE(tree(QDir(fx->dir.path()).absolutePath() + QStringLiteral("/..")), before);
    }

    // Entries of a crafted ledger whose names lead out of the library folder are never
    // used as paths.
    void hostileLedgerEntries() {
        // The victim name is taken from the outside folder's real name so that the crafted entry
        // points toward an existing folder.
        const QString victim = QFileInfo(fx->outside.path()).fileName();
        WriteBytes(outside(QStringLiteral("keep.doc")), "keep");
        WriteBytes(outside(QStringLiteral("victim.xxk")), "keep");
        WriteLedger(
            {{QStringLiteral("..")}, {QStringLiteral("../../") + victim}, {QStringLiteral("a/b")}});
        frame = std::make_unique<TMainFrm>();
        const QStringList before =
            tree(QDir(fx->dir.path()).absolutePath() + QStringLiteral("/.."));
        TGcTzFrm led(frame.get());

        // Export and rename act on the selected first entry, "..". Both must refuse it with the
        // illegal-name message before touching any path.
        fx->prompts.answerMessage(MbOk);
        Click(led, kExport);
        fx->prompts.answerMessage(MbOk);
        Click(led, kRename);
        QCOMPARE(fx->prompts.messages(), (QStringList{QStringLiteral("信息库名为非法值!"),
                                                      QStringLiteral("信息库名为非法值!")}));
        fx->prompts.answerMessage(MbOk);
        // Open treats ".." as a missing file and drops its entry, leaving two.
        Click(led, kOpen); // ".." names no library file
        QCOMPARE(fx->prompts.messages().back(), QStringLiteral("信息库文件不存在！"));
        QCOMPARE(LedgerNames().size(), 2);
        fx->prompts.answerMessage(MbYes);
        // The selected entry is now the climbing one. Deleting it removes only the ledger entry,
        // leaving "a/b", and no file outside is removed.
        Click(led, kDelete); // only the entry goes
        QCOMPARE(LedgerNames(), QStringList{QStringLiteral("a/b")});
        QCOMPARE(tree(QDir(fx->dir.path()).absolutePath() + QStringLiteral("/..")), before);
        QVERIFY(QFile::exists(outside(QStringLiteral("keep.doc"))));
    }

    void upAndDown() {
        start({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        TGcTzFrm led(frame.get());
        // The ledger's names joined into one string, so the whole order is compared at once.
        const auto order = [] { return LedgerNames().join(QString()); };
        led.SelectRow(3);
        // Moving row 3 (丙) up swaps it with row 2, and the selection follows it to row 2.
        led.sbUp->click();
        QCOMPARE(order(), QStringLiteral("甲丙乙"));
        QCOMPARE(led.SelectedRow(), 2);
        led.sbUp->click();
        QCOMPARE(order(), QStringLiteral("丙甲乙"));
        QCOMPARE(led.SelectedRow(), 1);
        led.sbUp->click(); // the first row stays
        QCOMPARE(order(), QStringLiteral("丙甲乙"));
        // From row 1, Down swaps 丙 with 甲 and leaves 丙 selected at row 2.
        led.sbDown->click();
        QCOMPARE(order(), QStringLiteral("甲丙乙"));
        QCOMPARE(led.SelectedRow(), 2);
        QCOMPARE(led.SelectedName(), QStringLiteral("丙"));
        led.SelectRow(3);
        led.sbDown->click(); // the last row stays
        QCOMPARE(order(), QStringLiteral("甲丙乙"));
        QCOMPARE(cellText(led, 2, 1), QStringLiteral("乙"));
        // Each move is already written to the ledger on disk.
        QCOMPARE(LedgerNames(ReadLedger().get()).join(QString()), QStringLiteral("甲丙乙"));
    }

    void exitManagement() {
        start({QStringLiteral("甲")});
        TGcTzFrm led(frame.get());
        Click(led, QStringLiteral("退出管理"));
        // 退出管理 only closes the window as rejected; the program goes on and the ledger stays
        // loaded.
        QCOMPARE(led.result(), int(QDialog::Rejected));
        QVERIFY(!EndApplicationRequested());
        QVERIFY(app().GcList);
    }

    // 退出系统 writes the ledger and ends the program; the open library is not saved.
    void exitSystem() {
        start({QStringLiteral("甲")});
        openThroughFrame(1);
        const QByteArray library = ReadBytes(libraryFile(QStringLiteral("甲")));
        app().CurCodeList->AddOb(std::make_unique<TCodeOb>());
        TGcTzFrm led(frame.get());
        // A library made just before exiting must also appear in the ledger written on exit.
        fx->prompts.answerDialog(newLibrary(QStringLiteral("新库")));
        Click(led, kNew);
        // The QPointer turns null when the library window is destroyed, which the check below
        // relies on.
        QPointer<TTxtFrm> window = app().TxtFrm;
        Click(led, QStringLiteral("退出系统"));
        QVERIFY(EndApplicationRequested());
        QVERIFY(!app().GcList);
        QVERIFY(!app().CurCodeList);
        // The window that showed the released records is gone with them.
        QVERIFY(!window);
        QVERIFY(!app().TxtFrm);
        QCOMPARE(LedgerNames(ReadLedger().get()),
                 (QStringList{QStringLiteral("新库"), QStringLiteral("甲")}));
        // The record added to the open library never reaches its file.
        QCOMPARE(ReadBytes(libraryFile(QStringLiteral("甲"))), library);
    }
};

// QTEST_MAIN supplies main, creating the application object and running every private slot between
// init and cleanup. The moc include provides the meta-object code for this class, which is defined
// inside this source file.
QTEST_MAIN(TestGcTzU)
#include "tst_GcTzU.moc"
