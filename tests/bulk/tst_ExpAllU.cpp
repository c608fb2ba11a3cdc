// The export-all dialog: its flat list of documents, the selection buttons, and the export
// with its replace question (for one file or every one), names the run tells apart, its stop
// on a failed copy, Cancel, the folder structure and the summary that ends every export.
#include "ExpAllU.h"
#include "FolderChooser.h"
#include "LibraryFixture.h"
#include "SystemFacts.h"
#include "TestPaths.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

using Shown = ScriptedPrompter::Shown;

namespace {

const QString kCaption = QStringLiteral("Orra 提示");

// A {a1, 报告#12, B {b1}}, c; their files hold their names.
void buildSample(LibraryFixture& f) {
    TCodeOb* a = LibraryFixture::addFolder(f.records(), u"A"_qs);
    f.addDoc(*a->ChildList, u"a1"_qs, 1);
    f.addDoc(*a->ChildList, u"报告"_qs, 12);
    TCodeOb* b = LibraryFixture::addFolder(*a->ChildList, u"B:2"_qs);
    f.addDoc(*b->ChildList, u"b1"_qs, 3, TDocType::DtXls);
    f.addDoc(f.records(), u"c"_qs, 4, TDocType::DtXls);
}

// The summary's first lines: how many went where.
QString exportedTo(int count, const QString& folder) {
    return u"已导出 %1 个文档到：\n%2"_qs.arg(count).arg(QDir::toNativeSeparators(folder));
}
QString replaceQuestion(const QString& file) {
    return QDir::toNativeSeparators(file) + u"\n\n已经存在！\n\n要替换它吗？"_qs;
}

QStringList entries(const TExpAllFrm& frm) {
    QStringList out;
    for (int i = 0; i < frm.lbObMc->count(); ++i)
        out << frm.lbObMc->item(i)->text();
    return out;
}
QList<int> selectedRows(const TExpAllFrm& frm) {
    QList<int> out;
    for (int i = 0; i < frm.lbObMc->count(); ++i)
        if (frm.lbObMc->item(i)->isSelected())
            out << i;
    return out;
}
void select(TExpAllFrm& frm, const QList<int>& rows) {
    frm.lbObMc->clearSelection();
    for (int row : rows)
        frm.lbObMc->item(row)->setSelected(true);
}
} // namespace

class tst_ExpAllU : public QObject {
    Q_OBJECT
private slots:
    void listAndSelection() {
        LibraryFixture f;
        buildSample(f);
        TExpAllFrm frm;
        QCOMPARE(frm.windowTitle(), u"导出所有文档"_qs);
        // The start folder is made when it is missing.
        QCOMPARE(QFileInfo(frm.Directory()).canonicalFilePath(),
                 QFileInfo(f.appPath() + u"导出文档"_qs).canonicalFilePath());
        QVERIFY(QFileInfo(frm.Directory()).isDir());
        QVERIFY(frm.bbtnBatch->isDefault());
        QVERIFY(!frm.cbKeepFolder->isChecked());

        frm.LoadObList(nullptr);
        QVERIFY(entries(frm).isEmpty());
        frm.LoadObList(&f.records());
        const QStringList all{u"a1.doc"_qs, u"报告.doc"_qs, u"b1.xls"_qs, u"c.xls"_qs};
        QCOMPARE(entries(frm), all);

        // Each button acts when it becomes the checked one; pressing it again does nothing.
        select(frm, {1});
        frm.rbFan->click();
        QCOMPARE(selectedRows(frm), QList<int>({0, 2, 3}));
        frm.rbFan->click();
        QCOMPARE(selectedRows(frm), QList<int>({0, 2, 3}));
        frm.rbAllNo->click();
        QCOMPARE(selectedRows(frm), QList<int>());
        frm.rbAll->click();
        QCOMPARE(selectedRows(frm), QList<int>({0, 1, 2, 3}));
        QVERIFY(frm.rbAll->isChecked() && !frm.rbFan->isChecked());
        CHECK_PROMPTS(f);
    }

    void exportAnswersTheReplaceQuestion() {
        LibraryFixture f;
        buildSample(f);
        const QString out = f.outside(u"出"_qs);
        LibraryFixture::touch(out + u"/a1.doc"_qs, "old a1");
        LibraryFixture::touch(out + u"/c.xls"_qs, "old c");
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.rbAll->click();
        // No keeps a1 and goes on; Yes replaces c.
        f.prompts.answerMessage(MbNo);
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        CHECK_PROMPTS(f);
        const Shown& question = f.prompts.shown().at(0);
        QCOMPARE(question.text, replaceQuestion(out + u"/a1.doc"_qs));
        QCOMPARE(question.caption, kCaption);
        QCOMPARE(question.icon, MsgIcon::Warning);
        QCOMPARE(question.buttons, MbYes | MbNo | MbYesToAll | MbNoToAll);
        QCOMPARE(question.defaultButton, MbNo);
        // One summary ends the run: what went, and what stayed with why.
        const Shown& summary = f.prompts.shown().at(2);
        QCOMPARE(summary.text, exportedTo(3, out) +
                                   u"\n有 1 个文档没有导出：\n目标文件夹中已有同名文件，没有替换"
                                   u"（1 个）：\n    a1.doc"_qs);
        QCOMPARE(summary.icon, MsgIcon::Warning);
        QCOMPARE(LibraryFixture::content(out + u"/a1.doc"_qs), QByteArray("old a1"));
        QCOMPARE(LibraryFixture::content(out + u"/报告.doc"_qs), QByteArray("报告"));
        QCOMPARE(LibraryFixture::content(out + u"/b1.xls"_qs), QByteArray("b1"));
        QCOMPARE(LibraryFixture::content(out + u"/c.xls"_qs), QByteArray("c"));
        QCOMPARE(filesBelow(out),
                 QStringList({u"a1.doc"_qs, u"b1.xls"_qs, u"c.xls"_qs, u"报告.doc"_qs}));
        // The library is untouched.
        QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, 12, TDocType::DtDoc)),
                 QByteArray("报告"));
    }

    // "全部替换" and "全部跳过" answer the question once for every file of the run.
    void replaceOrSkipAll_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("a1");
        QTest::addColumn<QByteArray>("c");
        QTest::addColumn<QString>("summary");
        QTest::newRow("replace all")
            << int(MbYesToAll) << QByteArray("a1") << QByteArray("c") << QString();
        QTest::newRow("skip all") << int(MbNoToAll) << QByteArray("old") << QByteArray("old")
                                  << u"\n有 2 个文档没有导出：\n目标文件夹中已有同名文件，没有替换"
                                     u"（2 个）：\n    a1.doc\n    c.xls"_qs;
    }
    void replaceOrSkipAll() {
        QFETCH(int, answer);
        QFETCH(QByteArray, a1);
        QFETCH(QByteArray, c);
        QFETCH(QString, summary);
        LibraryFixture f;
        buildSample(f);
        const QString out = f.outside(u"出"_qs);
        LibraryFixture::touch(out + u"/a1.doc"_qs, "old");
        LibraryFixture::touch(out + u"/c.xls"_qs, "old");
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.rbAll->click();
        f.prompts.answerMessage(MsgButton(answer));
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
        const int exported = answer == MbYesToAll ? 4 : 2;
        QCOMPARE(f.prompts.messages(), (QStringList{replaceQuestion(out + u"/a1.doc"_qs),
                                                    exportedTo(exported, out) + summary}));
        QCOMPARE(LibraryFixture::content(out + u"/a1.doc"_qs), a1);
        QCOMPARE(LibraryFixture::content(out + u"/c.xls"_qs), c);
        QCOMPARE(LibraryFixture::content(out + u"/报告.doc"_qs), QByteArray("报告"));
    }

    void failedCopyStopsTheExport() {
        LibraryFixture f;
        buildSample(f);
        QFile::remove(f.docFile(u"报告"_qs, 12, TDocType::DtDoc));
        const QString out = f.outside(u"出"_qs);
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        select(frm, {0, 1, 3});
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(),
                 QStringList(u"导出文件失败，请重新导出！\n报告.doc\n\n"_qs + exportedTo(1, out) +
                             u"\n导出已停止，其余 1 个文档没有导出。"_qs));
        QCOMPARE(f.prompts.shown().at(0).icon, MsgIcon::Error);
        QCOMPARE(filesBelow(out), QStringList(u"a1.doc"_qs));
        QCOMPARE(frm.result(), int(QDialog::Accepted));

        // Nothing selected: nothing copied, and the dialog closes all the same.
        TExpAllFrm none;
        none.LoadObList(&f.records());
        none.SetDirectory(f.outside(u"空"_qs));
        none.bbtnBatch->click();
        QCOMPARE(none.result(), int(QDialog::Accepted));
        QVERIFY(filesBelow(f.outside(u"空"_qs)).isEmpty());
        CHECK_PROMPTS(f);

        // Rows in two ranges of the selection go once.
        TExpAllFrm twice;
        twice.LoadObList(&f.records());
        twice.SetDirectory(f.outside(u"两次"_qs));
        const auto rows = [&](int top, int bottom) {
            return QItemSelectionRange(twice.lbObMc->model()->index(top, 0),
                                       twice.lbObMc->model()->index(bottom, 0));
        };
        QItemSelection overlapping;
        overlapping << rows(2, 3) << rows(3, 3);
        twice.lbObMc->selectionModel()->select(overlapping, QItemSelectionModel::Select);
        f.prompts.answerMessage(MbOk);
        twice.bbtnBatch->click();
        CHECK_PROMPTS(f);
        QCOMPARE(filesBelow(f.outside(u"两次"_qs)), QStringList({u"b1.xls"_qs, u"c.xls"_qs}));
    }

    // Documents of one name (in several folders) meet in the export folder: each after the
    // first comes out under a name of its own, as what it meets is a file this run wrote;
    // names that differ only in letter case count as one. Kept in their folders they do not
    // meet.
    void documentsOfOneName_data() {
        QTest::addColumn<bool>("keepFolders");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("flat") << false
                              << QStringList{u"MEMO (2).doc"_qs, u"Memo.doc"_qs, u"纪要 (2).doc"_qs,
                                             u"纪要 (3).doc"_qs, u"纪要.doc"_qs};
        QTest::newRow("folders") << true
                                 << QStringList{u"丙/纪要.doc"_qs, u"乙/MEMO.doc"_qs,
                                                u"乙/纪要.doc"_qs, u"甲/Memo.doc"_qs,
                                                u"甲/纪要.doc"_qs};
    }
    void documentsOfOneName() {
        QFETCH(bool, keepFolders);
        QFETCH(QStringList, files);
        LibraryFixture f;
        for (auto [folder, memo, id] :
             {std::tuple{u"甲"_qs, u"Memo"_qs, 1}, std::tuple{u"乙"_qs, u"MEMO"_qs, 2},
              std::tuple{u"丙"_qs, QString(), 3}}) {
            TCodeOb* ob = LibraryFixture::addFolder(f.records(), folder);
            f.addDoc(*ob->ChildList, u"纪要"_qs, id);
            LibraryFixture::touch(f.docFile(u"纪要"_qs, id, TDocType::DtDoc), folder.toUtf8());
            if (!memo.isEmpty())
                f.addDoc(*ob->ChildList, memo, id + 10);
        }
        const QString out = f.outside(u"出"_qs);
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.cbKeepFolder->setChecked(keepFolders);
        frm.rbAll->click();
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        QCOMPARE(f.prompts.messages(), QStringList{exportedTo(5, out)});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Information);
        QCOMPARE(filesBelow(out), files);
        // Each in tree order: the first keeps the plain name.
        if (!keepFolders)
            QCOMPARE(LibraryFixture::content(out + u"/纪要 (3).doc"_qs), QByteArray("丙"));
        CHECK_PROMPTS(f);
    }

    void keepFolderStructure() {
        LibraryFixture f;
        buildSample(f);
        TCodeOb* odd = LibraryFixture::addFolder(f.records(), u".."_qs);
        f.addDoc(*odd->ChildList, u"深"_qs, 5);
        const QString out = f.outside(u"出"_qs);
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.cbKeepFolder->setChecked(true);
        frm.rbAll->click();
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
#ifdef Q_OS_WIN
        const QString dots = u"_.._"_qs; // a name there cannot end with a dot
#else
        const QString dots = u"_.."_qs;
#endif
        QCOMPARE(filesBelow(out), QStringList({u"A/B_2/b1.xls"_qs, u"A/a1.doc"_qs, u"A/报告.doc"_qs,
                                               dots + u"/深.doc"_qs, u"c.xls"_qs}));
    }

    void cancelStopsAfterTheCurrentFile() {
        LibraryFixture f;
        for (int i = 1; i <= 6; ++i)
            f.addDoc(f.records(), u"文档"_qs + QString::number(i), i);
        const QString out = f.outside(u"出"_qs);
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.rbAll->click();
        f.prompts.cancelProgressAfter(2);
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(),
                 QStringList{exportedTo(2, out) + u"\n导出已停止，其余 4 个文档没有导出。"_qs});
        QCOMPARE(f.prompts.progressCancelable(), 1);
        QCOMPARE(f.prompts.progressLabel(), u"正在导出文档 2 / 6"_qs);
        QCOMPARE(filesBelow(out), QStringList({u"文档1.doc"_qs, u"文档2.doc"_qs}));

        // A few files go without a progress window.
        f.prompts.clear();
        TExpAllFrm few;
        few.LoadObList(&f.records());
        few.SetDirectory(f.outside(u"少"_qs));
        select(few, {0, 1, 2});
        f.prompts.answerMessage(MbOk);
        few.bbtnBatch->click();
        QCOMPARE(f.prompts.progressWindows(), 0);
        QCOMPARE(filesBelow(f.outside(u"少"_qs)).size(), 3);
    }

    // A run of several documents copies them ahead of the one it is at, each under the name it
    // takes if every one before it is made. What it copied ahead of a stop goes, and so does a
    // copy under " (2)" once the file it was named after was skipped: the files end as a run
    // copying one after another leaves them. Each step waits a little, so that the copies ahead
    // are made by then.
    void copiesAheadEndAsInLine() {
        const auto slowly = [](LibraryFixture& f) {
            f.prompts.onProgressStep([](int) { QThread::msleep(20); });
        };
        const auto doc = [](int i) { return u"文档"_qs + QString::number(i); };
        {
            // Cancel after the second; a folder further on is not made.
            LibraryFixture f;
            for (int i = 1; i <= 6; ++i)
                f.addDoc(f.records(), doc(i), i);
            TCodeOb* later = LibraryFixture::addFolder(f.records(), u"后"_qs);
            f.addDoc(*later->ChildList, u"深"_qs, 7);
            const QString out = f.outside(u"取消"_qs);
            TExpAllFrm frm;
            frm.LoadObList(&f.records());
            frm.SetDirectory(out);
            frm.cbKeepFolder->setChecked(true);
            frm.rbAll->click();
            slowly(f);
            f.prompts.cancelProgressAfter(2);
            f.prompts.answerMessage(MbOk);
            frm.bbtnBatch->click();
            CHECK_PROMPTS(f);
            QCOMPARE(filesBelow(out), QStringList({doc(1) + u".doc"_qs, doc(2) + u".doc"_qs}));
            QVERIFY(!QFileInfo::exists(out + u"/后"_qs));
        }
        {
            // The fifth's library file is gone: the run stops there.
            LibraryFixture f;
            for (int i = 1; i <= 8; ++i)
                f.addDoc(f.records(), doc(i), i);
            QFile::remove(f.docFile(doc(5), 5, TDocType::DtDoc));
            const QString out = f.outside(u"失败"_qs);
            TExpAllFrm frm;
            frm.LoadObList(&f.records());
            frm.SetDirectory(out);
            frm.rbAll->click();
            slowly(f);
            f.prompts.answerMessage(MbOk);
            frm.bbtnBatch->click();
            CHECK_PROMPTS(f);
            QCOMPARE(f.prompts.messages(),
                     QStringList(u"导出文件失败，请重新导出！\n文档5.doc\n\n"_qs +
                                 exportedTo(4, out) + u"\n导出已停止，其余 3 个文档没有导出。"_qs));
            QStringList first;
            for (int i = 1; i <= 4; ++i)
                first << doc(i) + u".doc"_qs;
            QCOMPARE(filesBelow(out), first);
        }
        {
            // The first 纪要 meets an old file and is skipped: the second takes the plain name,
            // is asked about in turn, and replaces it.
            LibraryFixture f;
            f.addDoc(f.records(), u"甲"_qs, 1);
            f.addDoc(f.records(), u"纪要"_qs, 2);
            f.addDoc(f.records(), u"纪要"_qs, 3);
            LibraryFixture::touch(f.docFile(u"纪要"_qs, 3, TDocType::DtDoc), "second");
            f.addDoc(f.records(), u"乙"_qs, 4);
            f.addDoc(f.records(), u"丙"_qs, 5);
            const QString out = f.outside(u"跳过"_qs);
            LibraryFixture::touch(out + u"/纪要.doc"_qs, "old");
            TExpAllFrm frm;
            frm.LoadObList(&f.records());
            frm.SetDirectory(out);
            frm.rbAll->click();
            slowly(f);
            f.prompts.answerMessage(MbNo);
            f.prompts.answerMessage(MbYes);
            f.prompts.answerMessage(MbOk);
            frm.bbtnBatch->click();
            CHECK_PROMPTS(f);
            const QString question = replaceQuestion(out + u"/纪要.doc"_qs);
            QCOMPARE(f.prompts.messages(),
                     (QStringList{question, question,
                                  exportedTo(4, out) +
                                      u"\n有 1 个文档没有导出：\n目标文件夹中已有同名文件，没有替换"
                                      u"（1 个）：\n    纪要.doc"_qs}));
            QCOMPARE(filesBelow(out),
                     QStringList({u"丙.doc"_qs, u"乙.doc"_qs, u"甲.doc"_qs, u"纪要.doc"_qs}));
            QCOMPARE(LibraryFixture::content(out + u"/纪要.doc"_qs), QByteArray("second"));
        }
    }

    // A stop takes away the files the copies ahead made, and only those: a file the user had
    // in the target folder under a later document's name stays as it was.
    void stopLeavesTheFilesItDidNotMake() {
        LibraryFixture f;
        const auto doc = [](int i) { return u"文档"_qs + QString::number(i) + u".doc"_qs; };
        for (int i = 1; i <= 6; ++i)
            f.addDoc(f.records(), u"文档"_qs + QString::number(i), i);
        const QString out = f.outside(u"已有"_qs);
        LibraryFixture::touch(out + u'/' + doc(4), "mine");
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.rbAll->click();
        // The stop comes once every copy ahead has begun: that of 文档4 has met the user's file.
        f.prompts.onProgressStep([&](int step) {
            QDeadlineTimer deadline(20000);
            while (step == 2 && !QFileInfo::exists(out + u'/' + doc(6)) && !deadline.hasExpired())
                QThread::msleep(5);
        });
        f.prompts.cancelProgressAfter(2);
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
        QCOMPARE(filesBelow(out), QStringList({doc(1), doc(2), doc(4)}));
        QCOMPARE(LibraryFixture::content(out + u'/' + doc(4)), QByteArray("mine"));
    }

    // A name that is no plain file name (only a damaged library holds one) stops the run
    // where it stands, copied ahead or not: nothing lands outside the target folder.
    void namesThatLeaveTheTargetStopTheRun() {
        LibraryFixture f;
        for (int i = 1; i <= 6; ++i)
            f.addDoc(f.records(), i == 4 ? u"../逃"_qs : u"文档"_qs + QString::number(i), i);
        QVERIFY(QFileInfo::exists(f.docFile(u"../逃"_qs, 4, TDocType::DtDoc)));
        const QString out = f.outside(u"出"_qs);
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.rbAll->click();
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
        QCOMPARE(
            f.prompts.messages(),
            QStringList(QDir::toNativeSeparators(u"导出文件失败，请重新导出！\n../逃.doc\n\n"_qs) +
                        exportedTo(3, out) + u"\n导出已停止，其余 2 个文档没有导出。"_qs));
        QVERIFY(!QFileInfo::exists(f.outside(u"逃.doc"_qs)));
        QCOMPARE(filesBelow(out), QStringList({u"文档1.doc"_qs, u"文档2.doc"_qs, u"文档3.doc"_qs}));
    }

    // With the folder structure kept, only folders of the export's own are written into: a
    // link in the target folder where a library folder goes is named, and what lies below it
    // left out; the rest is exported.
    void linksInTheTargetAreNotFollowed() {
        LibraryFixture f;
        buildSample(f);
        const QString out = f.outside(u"出"_qs);
        const QString elsewhere = f.outside(u"别人的"_qs);
        QVERIFY(QDir().mkpath(elsewhere) && QDir().mkpath(out));
        if (!MakeSymLink(elsewhere, out + u"/A"_qs))
            QSKIP("this system makes no symbolic links");
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(out);
        frm.cbKeepFolder->setChecked(true);
        frm.rbAll->click();
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(),
                 QStringList(
                     exportedTo(1, out) +
                     u"\n有 3 个文档没有导出：\n目标文件夹中的链接，没有写入："_qs +
                     QDir::toNativeSeparators(out + u"/A（3 个）：\n    "_qs +
                                              u"A/a1.doc\n    A/报告.doc\n    A/B_2/b1.xls"_qs)));
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(LibraryFixture::content(out + u"/c.xls"_qs), QByteArray("c"));
    }

    // The tree's watch of the export folder is given up only when the run lets the windows
    // take events (after its first 300 ms), and is back at the end.
    void treeWatchDuringRun_data() {
        QTest::addColumn<int>("firstFileMs");      // how long the first file takes
        QTest::addColumn<QList<bool>>("watching"); // the watch as each next file starts
        QTest::newRow("short") << 0 << QList<bool>{true, true, true, true};
        QTest::newRow("long") << 400 << QList<bool>{true, false, false, false};
    }
    void treeWatchDuringRun() {
        QFETCH(int, firstFileMs);
        QFETCH(QList<bool>, watching);
        LibraryFixture f;
        for (int i = 1; i <= 5; ++i)
            f.addDoc(f.records(), u"文档"_qs + QString::number(i), i);
        TExpAllFrm frm;
        frm.LoadObList(&f.records());
        frm.SetDirectory(f.outside(u"出"_qs));
        frm.rbAll->click();
        QList<bool> seen;
        f.prompts.onProgressStep([&](int steps) {
            seen << frm.Chooser->WatchesChanges();
            if (steps == 1)
                QThread::msleep(ulong(firstFileMs));
        });
        f.prompts.answerMessage(MbOk);
        frm.bbtnBatch->click();
        f.prompts.onProgressStep({});
        CHECK_PROMPTS(f);
        QCOMPARE(seen, watching);
        QVERIFY(frm.Chooser->WatchesChanges());
        QCOMPARE(filesBelow(f.outside(u"出"_qs)).size(), 5);
    }
};

QTEST_MAIN(tst_ExpAllU)
#include "tst_ExpAllU.moc"
