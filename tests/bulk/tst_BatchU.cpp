// The batch import dialog on a library window: the file list, where the new documents go,
// their identifiers, and the stops: a failed copy, a refused name, Cancel.
#include "BatchU.h"
#include "FileOrder.h"
#include "FolderChooser.h"
#include "LibraryFixture.h"
#include "ObjectStream.h"
#include "SystemFacts.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QThread>

namespace {

const QString kCaption = QStringLiteral("Orra 提示");

// A file name a file can have but a document cannot take: on Linux one with a character
// Windows forbids, on Windows (where no file has one) one too long. Long names on Windows
// are in Latin letters: Wine keeps a name only as long as Linux takes it in UTF-8.
#ifdef Q_OS_WIN
const QString kRefusedFile = QString(241, u'a') + u".doc"_qs;
#else
const QString kRefusedFile = u"a:b.doc"_qs;
#endif

// 夹 {甲#1, 乙#2.xls}, 空 (never had children), 丙#3; counter 7.
void buildSample(LibraryFixture& f) {
    TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
    f.addDoc(*folder->ChildList, u"甲"_qs, 1);
    f.addDoc(*folder->ChildList, u"乙"_qs, 2, TDocType::DtXls);
    LibraryFixture::addFolder(f.records(), u"空"_qs)->ChildList.reset();
    f.addDoc(f.records(), u"丙"_qs, 3);
    f.setCounter(7);
}

// A folder outside the library holding files named as given, each holding its own name.
QString sourceFolder(LibraryFixture& f, const QStringList& names) {
    const QString folder = f.outside(u"来源"_qs);
    QDir().mkpath(folder);
    for (const QString& name : names)
        LibraryFixture::touch(folder + u'/' + name, name.toUtf8());
    return folder;
}

QStringList listed(const TBatchFrm& frm) {
    QStringList out;
    for (int i = 0; i < frm.flb->count(); ++i)
        out << frm.flb->item(i)->text();
    return out;
}

// Runs the batch command: the dialog shows folder, the listed files at rows are selected,
// then before(frm) runs and "增加" is pressed; the message boxes shown get answers. A row the
// list does not have fails the test (the caller then stops, see kStopOnFailure).
void runBatch(LibraryFixture& f, const QString& folder, const QList<int>& rows,
              const QList<MsgButton>& answers = {}, std::function<void(TBatchFrm&)> before = {}) {
    f.prompts.answerDialog([=](QDialog& d) {
        auto& frm = dynamic_cast<TBatchFrm&>(d);
        frm.SetDirectory(folder);
        for (int row : rows) {
            QListWidgetItem* item = frm.flb->item(row);
            if (!item) {
                QTest::qFail(qPrintable(u"the list has no row %1"_qs.arg(row)), __FILE__, __LINE__);
                return int(QDialog::Rejected);
            }
            item->setSelected(true);
        }
        if (before)
            before(frm);
        frm.bbtnBatch->click();
        return d.result();
    });
    for (MsgButton answer : answers)
        f.prompts.answerMessage(answer);
    f.run("N_BatchImp");
}

// What a test follows after a helper whose check may have failed: it stops there instead.
#define STOP_ON_FAILURE()                                                                          \
    do {                                                                                           \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// "label #ID" of a node's children.
QStringList described(LibraryFixture& f, const QString& path) {
    QStringList out;
    TMyTreeNode* n = f.node(path);
    for (int i = 0; n && i < n->Count(); ++i)
        out << n->Item(i)->Text() + u" #"_qs + QString::number(n->Item(i)->ID);
    return out;
}

} // namespace

class tst_BatchU : public QObject {
    Q_OBJECT
private slots:
    void dialogAndFileList() {
        LibraryFixture f;
        f.open();
        const QString folder =
            sourceFolder(f, {u"b.xls"_qs, u"A.DOC"_qs, u"c.docm"_qs, u"d.md"_qs, u"e.Xls"_qs});
        QDir(folder).mkdir(u"夹.doc"_qs);
        f.prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            [&] {
                QCOMPARE(frm.windowTitle(), u"批量导入文档"_qs);
                QCOMPARE(QFileInfo(frm.Directory()).canonicalFilePath(),
                         QFileInfo(f.appPath() + u"导出文档"_qs).canonicalFilePath());
                QVERIFY(frm.bbtnBatch->isDefault());
                QCOMPARE(frm.flb->selectionMode(), QAbstractItemView::ExtendedSelection);
                frm.SetDirectory(folder);
                // Only documents of the kinds the library keeps, by their extension in any case.
                QCOMPARE(listed(frm), QStringList({u"A.DOC"_qs, u"b.xls"_qs, u"e.Xls"_qs}));
                frm.rbAll->click();
                QCOMPARE(frm.flb->selectedItems().size(), 3);
            }();
            frm.BitBtn1->click(); // 退出 imports nothing
            return d.result();
        });
        f.run("N_BatchImp");
        CHECK_PROMPTS(f);
        QCOMPARE(f.children(QString()), QStringList());
    }

    // The list, and so the import, goes in the order a Chinese file manager shows: by pinyin,
    // then Latin letters whatever their case.
    void fileManagerOrder() {
        if (!CollatesByPinyin())
            QSKIP("this system's collation has no pinyin order");
        SetFileOrderLocale(QLocale(QLocale::Chinese, QLocale::China));
        const auto reset = qScopeGuard([] { SetFileOrderLocale(QLocale()); });
        LibraryFixture f;
        f.open();
        const QString folder = sourceFolder(
            f, {u"中.doc"_qs, u"张.doc"_qs, u"不.doc"_qs, u"阿.doc"_qs, u"B.doc"_qs, u"a.doc"_qs});
#ifdef Q_OS_WIN
        const QStringList order{u"a"_qs, u"B"_qs, u"阿"_qs, u"不"_qs, u"张"_qs, u"中"_qs};
#else
        const QStringList order{u"阿"_qs, u"不"_qs, u"张"_qs, u"中"_qs, u"a"_qs, u"B"_qs};
#endif
        QStringList shown;
        f.select(QString());
        runBatch(f, folder, {0, 1, 2, 3, 4, 5}, {MbOk},
                 [&shown](TBatchFrm& frm) { shown = listed(frm); });
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QStringList names;
        for (const QString& name : shown)
            names << QFileInfo(name).completeBaseName();
        QCOMPARE(names, order);
        QCOMPARE(f.children(QString()), order);
    }

    void identifiersAndPlace_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("leftover");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("children");
        QTest::addColumn<qint32>("counter");
        // A selected document puts the files after the last child of its folder.
        QTest::newRow("document") << u"夹/甲"_qs << false << u"夹"_qs
                                  << QStringList({u"甲 #1"_qs, u"乙 #2"_qs, u"a.b #7"_qs,
                                                  u"报告 #8"_qs, u"表 #9"_qs})
                                  << 10;
        QTest::newRow("root") << QString() << false << QString()
                              << QStringList({u"夹 #0"_qs, u"空 #0"_qs, u"丙 #3"_qs, u"a.b #7"_qs,
                                              u"报告 #8"_qs, u"表 #9"_qs})
                              << 10;
        // A leftover file of a document never saved is stepped over, not overwritten.
        QTest::newRow("empty folder, leftover")
            << u"空"_qs << true << u"空"_qs
            << QStringList({u"a.b #7"_qs, u"报告 #9"_qs, u"表 #10"_qs}) << 11;
    }
    void identifiersAndPlace() {
        QFETCH(QString, selection);
        QFETCH(bool, leftover);
        QFETCH(QString, folder);
        QFETCH(QStringList, children);
        QFETCH(qint32, counter);
        LibraryFixture f;
        buildSample(f);
        f.open();
        if (leftover)
            LibraryFixture::touch(f.docFile(u"报告"_qs, 8, TDocType::DtDoc), "leftover");
        const QString source = sourceFolder(f, {u"报告.doc"_qs, u"a.b.doc"_qs, u"表.XLS"_qs});
        f.select(selection);
        runBatch(f, source, {0, 1, 2}, {MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList{u"已导入 3 个文档。"_qs});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Information);
        QCOMPARE(described(f, folder), children);
        QCOMPARE(f.counter(), counter);
        // Records follow the tree; the last document is selected; the files are copies.
        const TMyTreeNode* folderNode = f.node(folder);
        QVERIFY(folderNode);
        const tcxlist* list = folderNode->ChildList;
        QVERIFY(list);
        QCOMPARE(LibraryFixture::names(list), f.children(folder));
        if (!selection.isEmpty() && selection != u"夹/甲")
            QCOMPARE(static_cast<TCodeOb*>(folderNode->CodeOb)->ChildList.get(), list);
        const TMyTreeNode* last = f.tree().Selected();
        QVERIFY(last);
        QCOMPARE(last->Text(), u"表"_qs);
        QCOMPARE(last->SelectedIndex(), int(ImgTree::TickedSheet));
        QCOMPARE(last->ImageIndex(), int(ImgTree::ExcelDoc));
        QCOMPARE(static_cast<TCodeOb*>(last->CodeOb)->NodeStyle, TDocType::DtXls);
        const qint32 reportId = leftover ? 9 : 8;
        QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, reportId, TDocType::DtDoc)),
                 QByteArray("报告.doc"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"表"_qs, reportId + 1, TDocType::DtXls)),
                 QByteArray("表.XLS"));
        if (leftover)
            QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, 8, TDocType::DtDoc)),
                     QByteArray("leftover"));
        QCOMPARE(f.frm->Memo->toPlainText(),
                 u"文档位置："_qs + f.docFile(u"表"_qs, reportId + 1, TDocType::DtXls));
    }

    void stops() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString source =
            sourceFolder(f, {u"x1.doc"_qs, u"x2.doc"_qs, u"x3.doc"_qs, kRefusedFile});
        f.select(u"夹"_qs);
        // The second of three cannot be copied: the first stays, one error box, no third.
        runBatch(f, source, {1, 2, 3}, {MbOk},
                 [&](TBatchFrm&) { QFile::remove(source + u"/x2.doc"_qs); });
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(listedNames(f), QStringList({u"甲"_qs, u"乙"_qs, u"x1"_qs}));
        QCOMPARE(f.prompts.messages(),
                 QStringList(u"导入文件失败，请重新导入！\nx2.doc\n\n已导入 1 个文档。\n"
                             u"导入已停止，其余 1 个文件没有导入。"_qs));
        QCOMPARE(f.prompts.shown().size(), 2); // the dialog, the error box
        QCOMPARE(f.prompts.shown().at(1).icon, MsgIcon::Error);
        QCOMPARE(f.prompts.shown().at(1).caption, kCaption);
        QCOMPARE(f.counter(), 8);
        QVERIFY(!QFileInfo::exists(f.docFile(u"x2"_qs, 8, TDocType::DtDoc)));

        // A name that cannot be a document name is skipped and named at the end.
        f.prompts.clear();
        runBatch(f, source, {0, 2}, {MbOk}); // kRefusedFile, x3.doc
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(listedNames(f).value(3), u"x3"_qs);
        QVERIFY(f.prompts.messages().value(0).startsWith(u"已导入 1 个文档。\n"_qs));
        QVERIFY(f.prompts.messages().value(0).endsWith(u"（1 个）：\n    "_qs + kRefusedFile));

        // Nothing selected in the list: nothing happens, the dialog still closes.
        f.prompts.clear();
        const QStringList before = f.allFiles();
        int result = -1;
        f.prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            frm.SetDirectory(source);
            frm.bbtnBatch->click();
            return result = d.result();
        });
        f.run("N_BatchImp");
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.allFiles(), before);

        // Nothing selected in the tree: nothing is imported.
        f.tree().SelectNone();
        runBatch(f, source, {0, 1, 2});
        STOP_ON_FAILURE();
        QCOMPARE(f.allFiles(), before);
        CHECK_PROMPTS(f);
    }

    // Names that cannot be document names are left out and listed at the end, each kind
    // with its reason; the others come in.
    void refusedNames() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        // Too long: past 255 bytes on Linux, 255 UTF-16 units on Windows, with the longest
        // identifier. No file on Windows has a character a document name may not have.
#ifdef Q_OS_WIN
        const QString tooLong = QString(241, u'z') + u".doc"_qs;
        const QStringList names{u"好.doc"_qs, tooLong};
        QString expected = u"已导入 1 个文档。\n有 1 个文件没有导入："_qs;
#else
        const QString tooLong = QString(81, u'长') + u".doc"_qs;
        const QStringList names{u"两\n行.doc"_qs, u"好.doc"_qs, tooLong};
        QString expected =
            u"已导入 1 个文档。\n有 2 个文件没有导入：\n"
            u"名称含有 \\、/、:、*、?、<、>、| 等非法字符（1 个）：\n    两\n行.doc"_qs;
#endif
        expected += u"\n名称太长（1 个）：\n    "_qs + tooLong;
        const QString source = sourceFolder(f, names);
        f.select(u"夹"_qs);
        QList<int> rows;
        for (int row = 0; row < names.size(); ++row)
            rows << row;
        runBatch(f, source, rows, {MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(listedNames(f), QStringList({u"甲"_qs, u"乙"_qs, u"好"_qs}));
        QCOMPARE(f.prompts.messages(), QStringList{expected});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Warning);
    }

    // A folder at the deepest level the library is read back with, without documents yet,
    // takes none: the import says so before it copies anything.
    void folderTooDeep() {
        LibraryFixture f;
        tcxlist* list = &f.records();
        for (int level = 1; level < kMaxListDepth; ++level)
            list = LibraryFixture::addFolder(*list, QString::number(level))->ChildList.get();
        LibraryFixture::addFolder(*list, u"底"_qs)->ChildList.reset();
        f.open();
        const QString source = sourceFolder(f, {u"x1.doc"_qs, u"x2.doc"_qs});
        TMyTreeNode* bottom = f.tree().ItemAt(0);
        while (bottom->Count() > 0)
            bottom = bottom->Item(0);
        QCOMPARE(bottom->Text(), u"底"_qs);
        bottom->SetSelected(true);
        const QStringList files = f.allFiles();
        runBatch(f, source, {0, 1}, {MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList{u"文件夹的层次太深，不能再往下增加！"_qs});
        QCOMPARE(bottom->Count(), 0);
        QCOMPARE(f.allFiles(), files);
        QVERIFY(f.loadsBack());
    }

    // With no identifier left the import stops at once, with the counter's own message, and
    // the summary counts what did not come in; a file left under the last identifier is
    // stepped over first.
    void counterAtItsEnd() {
        LibraryFixture f;
        buildSample(f);
        const qint32 last = TTxtFrm::kMaxDocumentId - 1;
        f.setCounter(last - 1);
        LibraryFixture::touch(f.docFile(u"x1"_qs, last - 1, TDocType::DtDoc)); // left over
        f.open();
        const QString source = sourceFolder(f, {u"x1.doc"_qs, u"x2.doc"_qs, u"x3.doc"_qs});
        f.select(u"夹"_qs);
        runBatch(f, source, {0, 1, 2}, {MbOk, MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(described(f, u"夹"_qs),
                 QStringList({u"甲 #1"_qs, u"乙 #2"_qs, u"x1 #"_qs + QString::number(last)}));
        QCOMPARE(f.prompts.messages(),
                 QStringList({u"信息库的文档编号已经用完，不能再增加文档！"_qs,
                              u"已导入 1 个文档。\n导入已停止，其余 2 个文件没有导入。"_qs}));
        QCOMPARE(f.counter(), TTxtFrm::kMaxDocumentId);
        QCOMPARE(LibraryFixture::content(f.docFile(u"x1"_qs, last, TDocType::DtDoc)),
                 QByteArray("x1.doc"));
    }

    void cancelAndDoubleClick() {
        LibraryFixture f;
        f.open();
        const QString source = sourceFolder(
            f, {u"1.doc"_qs, u"2.doc"_qs, u"3.doc"_qs, u"4.doc"_qs, u"5.doc"_qs, u"6.xls"_qs});
        f.select(QString());
        f.prompts.cancelProgressAfter(2);
        runBatch(f, source, {0, 1, 2, 3, 4}, {MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"已导入 2 个文档。\n导入已停止，其余 3 个文件没有导入。"_qs});
        QCOMPARE(f.prompts.progressCancelable(), 1);
        QCOMPARE(f.children(QString()), QStringList({u"1"_qs, u"2"_qs}));
        QCOMPARE(f.counter(), 3);

        // A double click imports the selection, as "增加" does, and closes the dialog.
        f.prompts.clear();
        int result = -1;
        f.prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            frm.SetDirectory(source);
            frm.show();
            QListWidgetItem* sixth = frm.flb->item(5);
            if (!sixth) {
                QTest::qFail("the list has no sixth row", __FILE__, __LINE__);
                return int(QDialog::Rejected);
            }
            const QPoint row = frm.flb->visualItemRect(sixth).center();
            QTest::mouseClick(frm.flb->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(frm.flb->viewport(), Qt::LeftButton, {}, row);
            return result = d.result();
        });
        f.prompts.answerMessage(MbOk);
        f.run("N_BatchImp");
        CHECK_PROMPTS(f);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.children(QString()).value(2), u"6"_qs);
        QCOMPARE(f.prompts.progressWindows(), 0);
    }

    // A run of many files copies them ahead of itself on threads, and ends as a run of one
    // file after another: the records in the order of the files with the identifiers the
    // counter gives them in turn, and in the document folder the files of the records alone.
    // A failed copy stops the run after the files before it; a file left under an identifier
    // is stepped over; Cancel keeps what was done.
    void runOfManyFiles_data() {
        QTest::addColumn<QString>("missing");   // a source taken away before the run
        QTest::addColumn<qint32>("leftoverId"); // a file "05" left under this identifier
        QTest::addColumn<int>("cancelAfter");   // Cancel after so many files (0: never)
        QTest::addColumn<QStringList>("added"); // "name #ID" after 甲 and 乙
        QTest::addColumn<QStringList>("messages");
        const auto numbered = [](int from, int to, qint32 id) {
            QStringList out;
            for (int i = from; i <= to; ++i)
                out << u"%1 #%2"_qs.arg(i, 2, 10, QLatin1Char('0')).arg(id++);
            return out;
        };
        // The run ends with its summary: how many came in, and why it stopped.
        QTest::newRow("every file")
            << QString() << 0 << 0 << numbered(1, 12, 7) << QStringList(u"已导入 12 个文档。"_qs);
        QTest::newRow("failed copy")
            << u"04.doc"_qs << 0 << 0 << numbered(1, 3, 7)
            << QStringList(u"导入文件失败，请重新导入！\n04.doc\n\n已导入 3 个文档。\n"
                           u"导入已停止，其余 8 个文件没有导入。"_qs);
        QTest::newRow("failed copy, last")
            << u"12.doc"_qs << 0 << 0 << numbered(1, 11, 7)
            << QStringList(u"导入文件失败，请重新导入！\n12.doc\n\n已导入 11 个文档。"_qs);
        QTest::newRow("leftover") << QString() << 11 << 0 << numbered(1, 4, 7) + numbered(5, 12, 12)
                                  << QStringList(u"已导入 12 个文档。"_qs);
        QTest::newRow("cancel")
            << QString() << 0 << 4 << numbered(1, 4, 7)
            << QStringList(u"已导入 4 个文档。\n导入已停止，其余 8 个文件没有导入。"_qs);
    }
    void runOfManyFiles() {
        QFETCH(QString, missing);
        QFETCH(qint32, leftoverId);
        QFETCH(int, cancelAfter);
        QFETCH(QStringList, added);
        QFETCH(QStringList, messages);
        LibraryFixture f;
        buildSample(f);
        f.open();
        QStringList names;
        for (int i = 1; i <= 12; ++i)
            names << u"%1.doc"_qs.arg(i, 2, 10, QLatin1Char('0'));
        const QString source = sourceFolder(f, names);
        if (leftoverId)
            LibraryFixture::touch(f.docFile(u"05"_qs, leftoverId, TDocType::DtDoc), "leftover");
        const QDir folder(f.docFolder());
        const QStringList before = folder.entryList(QDir::Files | QDir::Hidden);
        f.select(u"夹"_qs);
        if (cancelAfter)
            f.prompts.cancelProgressAfter(cancelAfter);
        QList<int> rows;
        for (int row = 0; row < names.size(); ++row)
            rows << row;
        runBatch(f, source, rows, QList<MsgButton>(messages.size(), MbOk), [&](TBatchFrm&) {
            if (!missing.isEmpty())
                QFile::remove(source + u'/' + missing);
        });
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), messages);
        QCOMPARE(described(f, u"夹"_qs), QStringList({u"甲 #1"_qs, u"乙 #2"_qs}) + added);
        QCOMPARE(f.counter(), added.last().section(u'#', 1).toInt() + 1);
        QStringList landed;
        for (const QString& doc : added) {
            const QString name = doc.section(u" #"_qs, 0, 0);
            const qint32 id = doc.section(u'#', 1).toInt();
            landed << DocumentFileName(name, id, TDocType::DtDoc);
            QCOMPARE(LibraryFixture::content(f.docFile(name, id, TDocType::DtDoc)),
                     (name + u".doc"_qs).toUtf8());
        }
        // Only the records' files came: the copies made ahead of a stop were taken away.
        QStringList expected = before + landed;
        expected.sort();
        QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        if (leftoverId)
            QCOMPARE(LibraryFixture::content(f.docFile(u"05"_qs, leftoverId, TDocType::DtDoc)),
                     QByteArray("leftover"));
        QVERIFY(f.loadsBack());
    }

    // Files the library holds already: one question for the run naming them and the
    // documents that hold them; No leaves only those out, Yes imports them, and with the
    // setting off nothing is asked.
    void duplicates() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString source = f.outside(u"来源"_qs);
        LibraryFixture::touch(source + u"/副本.doc"_qs, "丙"); // as 丙, another name
        LibraryFixture::touch(source + u"/同长.doc"_qs, "乂"); // 甲's size, other content
        LibraryFixture::touch(source + u"/甲.doc"_qs, "甲甲"); // 甲's name, other content
        LibraryFixture::touch(source + u"/表.xls"_qs, "乙");   // as 乙, in a folder
        f.select(QString());
        runBatch(f, source, {0, 1, 2, 3}, {MbNo, MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages().size(), 2);
        QCOMPARE(f.prompts.shown().size(), 3); // the dialog, the question, the summary
        // The summary names the files left out, and why.
        QCOMPARE(
            f.prompts.messages().at(1),
            u"已导入 2 个文档。\n有 2 个文件没有导入：\n"
            u"信息库中已有内容相同的文档，按您的选择没有导入（2 个）：\n    副本.doc\n    表.xls"_qs);
        const ScriptedPrompter::Shown& asked = f.prompts.shown().at(1);
        QCOMPARE(asked.defaultButton, MbNo);
        for (const QString& named :
             {u"副本.doc"_qs, u"丙（行政）"_qs, u"表.xls"_qs, u"乙（行政 / 夹）"_qs})
            QVERIFY2(asked.text.contains(named), qPrintable(named));
        for (const QString& absent : {u"同长"_qs, u"甲.doc"_qs})
            QVERIFY2(!asked.text.contains(absent), qPrintable(absent));
        QCOMPARE(described(f, QString()).mid(3), QStringList({u"同长 #7"_qs, u"甲 #8"_qs}));
        QCOMPARE(f.counter(), 9);

        f.prompts.clear();
        runBatch(f, source, {0}, {MbYes, MbOk});
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(described(f, QString()).value(5), u"副本 #9"_qs);
        QCOMPARE(LibraryFixture::content(f.docFile(u"副本"_qs, 9, TDocType::DtDoc)),
                 QByteArray("丙"));

        app().CheckDuplicates = false;
        f.prompts.clear();
        runBatch(f, source, {3}, {MbOk});
        app().CheckDuplicates = true;
        STOP_ON_FAILURE();
        CHECK_PROMPTS(f);
        QCOMPARE(described(f, QString()).value(6), u"表 #10"_qs);
    }

    // The folder tree's watch during a run: kept through a run that never lets the windows
    // take events (giving it up waits for the system), given up before a longer one first
    // does, and on again afterwards.
    void treeWatchDuringRun_data() {
        QTest::addColumn<int>("firstFileMs");      // how long the first file takes
        QTest::addColumn<QList<bool>>("watching"); // the watch as each file is imported
        QTest::newRow("short") << 0 << QList<bool>{true, true, true, true, true};
        QTest::newRow("long") << 400 << QList<bool>{true, false, false, false, false};
    }
    void treeWatchDuringRun() {
        QFETCH(int, firstFileMs);
        QFETCH(QList<bool>, watching);
        LibraryFixture f;
        const QString source =
            sourceFolder(f, {u"1.doc"_qs, u"2.doc"_qs, u"3.doc"_qs, u"4.doc"_qs, u"5.doc"_qs});
        struct Target final : TBatchTarget {
            TBatchFrm* frm = nullptr;
            int firstFileMs = 0;
            QList<bool> watching;
            bool BeginImport() override { return true; }
            Outcome ImportFile(const QString&, QString*) override {
                watching << frm->Chooser->WatchesChanges();
                if (watching.size() == 1)
                    QThread::msleep(ulong(firstFileMs));
                return Outcome::Imported;
            }
        } target;
        TBatchFrm frm(target);
        target.frm = &frm;
        target.firstFileMs = firstFileMs;
        frm.SetDirectory(source);
        frm.rbAll->click();
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        QCOMPARE(f.prompts.messages(), QStringList{u"已导入 5 个文档。"_qs});
        QCOMPARE(target.watching, watching);
        QVERIFY(frm.Chooser->WatchesChanges());
    }

private:
    static QStringList listedNames(LibraryFixture& f) {
        return f.children(u"夹"_qs);
    }
};

QTEST_MAIN(tst_BatchU)
#include "tst_BatchU.moc"
