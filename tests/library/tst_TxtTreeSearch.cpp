// Finding documents by contents in the library window: the result list and its keys, the
// status bar's progress, the preview pane, and the index kept fresh by the window's commands
// and by edits of the files on disk.
#include "CheckLibU.h"
#include "FileSizeLimit.h"
#include "LibraryFixture.h"
#include "LibrarySearch.h"
#include "RowColors.h"
#include "SearchIndex.h"
#include "TextExtractor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace {

QString sample(const QString& name) {
    return QStringLiteral(JUANXIA_TEST_DATA "/") + name;
}

void putFile(const QString& from, const QString& to) {
    QFile::remove(to);
    QVERIFY(QFile::copy(from, to));
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// 报告 {说明#1.docx (sample.docx: 中华人民共和国 成立 于 北京)}, 成本#2.xlsx (sample.xlsx:
// 北京 天气 晴朗, Weather report); counter 3. Kinds that both systems' builds read.
void buildSample(LibraryFixture& f) {
    TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"报告"_qs);
    f.addDoc(*folder->ChildList, u"说明"_qs, 1, TDocType::DtDocx);
    f.addDoc(f.records(), u"成本"_qs, 2, TDocType::DtXlsx);
    putFile(sample(u"sample.docx"_qs), f.docFile(u"说明"_qs, 1, TDocType::DtDocx));
    putFile(sample(u"sample.xlsx"_qs), f.docFile(u"成本"_qs, 2, TDocType::DtXlsx));
    f.setCounter(3);
}

// The longest a change may take to reach the index: the watch's report, the pause after it,
// the refresh running then and the one after it, each starting the indexer and the text
// helper. A second or two here; an emulated Windows on a loaded machine starts processes many
// times more slowly. A wait that sees the index have it ends then.
constexpr int kReachesTheIndex = 120000;

void waitIndexed(TTxtFrm& frm) {
    QTRY_VERIFY_WITH_TIMEOUT(frm.Search() && !frm.Search()->Building(), kReachesTheIndex);
    QCoreApplication::processEvents();
}

// The names listed for query, in order, once the search has run.
QStringList found(TTxtFrm& frm, const QString& query) {
    frm.cbFindIn->setCurrentIndex(1);
    frm.edtFind->setText(query);
    frm.ContentsFindChange(); // at once, without waiting for the pause in typing
    QStringList names;
    for (int i = 0; i < frm.lstFound->count(); ++i)
        names << frm.lstFound->item(i)->data(Qt::AccessibleTextRole).toString();
    return names;
}

} // namespace

class tst_TxtTreeSearch : public QObject {
    Q_OBJECT
private slots:
    // The check's report lists each document whose text could not be read, with why; a
    // document whose file is missing is listed as missing only.
    void checkListsUnreadable() {
        LibraryFixture f;
        buildSample(f);
        f.addDoc(f.records(), u"空白"_qs, 3, TDocType::DtDocx);
        LibraryFixture::touch(f.docFile(u"空白"_qs, 3, TDocType::DtDocx), QByteArray());
        f.addDoc(f.records(), u"坏的"_qs, 4, TDocType::DtDocx);
        LibraryFixture::touch(f.docFile(u"坏的"_qs, 4, TDocType::DtDocx), "PK\x03\x04 broken");
        f.setCounter(5);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QFile::remove(f.docFile(u"坏的"_qs, 4, TDocType::DtDocx));
        QString summary;
        QStringList listed;
        f.prompts.answerDialog([&](QDialog& d) {
            auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
            summary = dlg.lblSummary->text();
            for (int i = 0; i < dlg.tvReport->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* group = dlg.tvReport->topLevelItem(i);
                for (int j = 0; j < group->childCount(); ++j)
                    listed << group->text(0) + u" | "_qs + group->child(j)->text(0) + u" | "_qs +
                                  group->child(j)->text(1);
            }
            return int(QDialog::Accepted);
        });
        frm.N_CheckLibClick();
        QVERIFY2(summary.contains(u"另有 1 个文档的内容无法读取"), qPrintable(summary));
        QCOMPARE(listed,
                 (QStringList{u"文件缺失的文档（1） | 坏的 | 坏的_4.docx"_qs,
                              u"内容无法读取的文档（1） | 空白 | 空白_3.docx：没有文字"_qs}));
    }

    // The results have a pane of their own, beside the tree, with each row's name, kind,
    // folder and passage; two documents of one name and another kind show their extensions.
    void resultRows() {
        LibraryFixture f;
        buildSample(f);
        f.addDoc(f.records(), u"成本"_qs, 3, TDocType::DtTxt, false);
        LibraryFixture::touch(f.docFile(u"成本"_qs, 3, TDocType::DtTxt), "天气 晴朗 多云");
        f.setCounter(4);
        TTxtFrm& frm = f.open();
        frm.resize(1200, 600);
        waitIndexed(frm);
        QCOMPARE(found(frm, u"晴朗"_qs), (QStringList{u"成本"_qs, u"成本"_qs}));
        QVERIFY(frm.PanelFound->isVisible());
        QVERIFY(!frm.Panel3->isAncestorOf(frm.lstFound));
        QTRY_VERIFY(frm.lstFound->width() > 3 * frm.MTV->width());
        QStringList rows;
        for (int i = 0; i < frm.lstFound->count(); ++i)
            rows << qobject_cast<QLabel*>(frm.lstFound->itemWidget(frm.lstFound->item(i)))->text();
        rows.sort();
        QVERIFY2(rows[0].startsWith(u"<b>成本.txt</b>"), qPrintable(rows[0]));
        QVERIFY2(rows[0].contains(u"文本文件"), qPrintable(rows[0]));
        QVERIFY2(rows[1].startsWith(u"<b>成本.xlsx</b>"), qPrintable(rows[1]));
        QVERIFY2(rows[1].contains(u"Excel"), qPrintable(rows[1]));
        QVERIFY2(rows[1].contains(u"color:#c00000\">晴朗</b>"), qPrintable(rows[1]));
        // A name of its own shows as it is, with its kind and folder.
        QCOMPARE(found(frm, u"成立"_qs), QStringList{u"说明"_qs});
        const QString one =
            qobject_cast<QLabel*>(frm.lstFound->itemWidget(frm.lstFound->item(0)))->text();
        QVERIFY2(one.startsWith(u"<b>说明</b>"), qPrintable(one));
        QVERIFY2(one.contains(u"Word文档&nbsp;·&nbsp;报告"), qPrintable(one));
        CHECK_PROMPTS(f);
    }

    // A query whose candidates are more than the search checks says, beside the find line and
    // over the results (or in the empty list), that the results may be incomplete and how to
    // narrow the query; the next query that was checked whole says nothing of it.
    void cutShortSaysSo() {
        LibraryFixture f;
        // Every document holds both pairs of the phrase "alpha beta gamma"; the first two, which
        // rank first, the phrase, the others both pairs of "beta gamma alpha" too, and neither
        // phrase.
        const int documents = SearchIndex::kMaxCheckedTexts + 10;
        for (int i = 1; i <= documents; ++i) {
            f.addDoc(f.records(), u"文档%1"_qs.arg(i), i, TDocType::DtTxt, false);
            LibraryFixture::touch(f.docFile(u"文档%1"_qs.arg(i), i, TDocType::DtTxt),
                                  i <= 2 ? "alpha beta gamma"
                                         : "alpha beta, beta gamma, gamma alpha");
        }
        f.setCounter(documents + 1);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QCOMPARE(found(frm, u"\"alpha beta gamma\""_qs), (QStringList{u"文档1"_qs, u"文档2"_qs}));
        QCOMPARE(frm.lblFound->text(), u"找到 2 项，可能不全"_qs);
        QVERIFY2(frm.lblFound->toolTip().contains(u"再加一个"),
                 qPrintable(frm.lblFound->toolTip()));
        QVERIFY(frm.lblCutShort->isVisible());
        QVERIFY2(frm.lblCutShort->text().startsWith(u"结果可能不全"),
                 qPrintable(frm.lblCutShort->text()));
        QVERIFY2(frm.lblCutShort->text().contains(
                     u"只核对了其中 %1 个"_qs.arg(SearchIndex::kMaxCheckedTexts)),
                 qPrintable(frm.lblCutShort->text()));
        // Nothing found among those checked: the empty list says it.
        QCOMPARE(found(frm, u"\"beta gamma alpha\""_qs), QStringList{});
        QVERIFY(frm.lblNoFound->isVisible());
        QVERIFY2(frm.lblNoFound->text().contains(u"结果可能不全"),
                 qPrintable(frm.lblNoFound->text()));
        QVERIFY(frm.lblCutShort->isHidden());
        QCOMPARE(frm.lblFound->text(), u"没有找到"_qs);
        // A query checked whole.
        const qsizetype listed = found(frm, u"\"alpha beta\""_qs).size();
        QVERIFY(listed > 2);
        QCOMPARE(frm.lblFound->text(), u"找到 %1 项"_qs.arg(listed));
        QVERIFY(frm.lblFound->toolTip().isEmpty());
        QVERIFY(frm.lblCutShort->isHidden());
        CHECK_PROMPTS(f);
    }

    // Passages are made for the rows in view, not for the rows below them; a row that comes
    // into view (the list grows, or is scrolled) gets its own.
    void passagesOfRowsInView() {
        LibraryFixture f;
        constexpr int kDocuments = 40;
        for (int i = 1; i <= kDocuments; ++i) {
            f.addDoc(f.records(), u"文档%1"_qs.arg(i), i, TDocType::DtTxt, false);
            LibraryFixture::touch(f.docFile(u"文档%1"_qs.arg(i), i, TDocType::DtTxt),
                                  (u"开头 火箭 发射 第%1次。"_qs.arg(i)).toUtf8());
        }
        f.setCounter(kDocuments + 1);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QCOMPARE(found(frm, u"火箭"_qs).size(), kDocuments);
        // The results pane is laid out once shown: its rows in view then get their passages.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(frm.lstFound->viewport()->height() > 0);
        auto made = [&](int row) {
            auto* label = qobject_cast<QLabel*>(frm.lstFound->itemWidget(frm.lstFound->item(row)));
            return label->text().contains(u"color:#c00000\">火箭</b>"_qs);
        };
        auto inView = [&](int row) {
            return frm.lstFound->visualItemRect(frm.lstFound->item(row))
                .intersects(frm.lstFound->viewport()->rect());
        };
        int withPassage = 0;
        for (int row = 0; row < kDocuments; ++row) {
            QCOMPARE(made(row), inView(row));
            withPassage += made(row) ? 1 : 0;
        }
        QVERIFY2(withPassage > 0 && withPassage < kDocuments / 2,
                 qPrintable(QString::number(withPassage)));
        // The list grows: the rows that come into view get theirs.
        auto allInViewMade = [&] {
            for (int row = 0; row < kDocuments; ++row)
                if (inView(row) && !made(row))
                    return false;
            return true;
        };
        const int firstBelow = withPassage;
        QVERIFY(!inView(firstBelow));
        frm.resize(800, 1100);
        for (int i = 0; i < 5; ++i) // the layout, then the list's own
            QCoreApplication::processEvents();
        QVERIFY(inView(firstBelow));
        QVERIFY(allInViewMade());
        QVERIFY(made(firstBelow));
        frm.lstFound->scrollToBottom();
        QVERIFY(inView(kDocuments - 1));
        QVERIFY(made(kDocuments - 1));
        QVERIFY(made(0));
    }

    void resultListAndKeys() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QVERIFY(frm.Search()->Complete());
        frm.cbFindIn->setCurrentIndex(1);
        frm.edtFind->setText(u"成立"_qs);
        QTRY_COMPARE(frm.lstFound->count(), 1);
        QVERIFY(frm.lstFound->isVisible());
        QVERIFY(frm.lblIndexState->isHidden());
        auto* label = qobject_cast<QLabel*>(frm.lstFound->itemWidget(frm.lstFound->item(0)));
        QVERIFY(label->text().contains(u"说明"));
        QVERIFY(label->text().contains(u"报告")); // its folder
        // The two characters asked for are marked together, never one alone.
        QVERIFY2(label->text().contains(u"color:#c00000\">成立</b>"), qPrintable(label->text()));
        QVERIFY2(!label->text().contains(u"color:#c00000\">成</b>"), qPrintable(label->text()));
        QCOMPARE(frm.lblFound->text(), u"找到 1 项"_qs);

        // Down goes into the list and selects the document in the tree; Enter opens it.
        frm.edtFind->setFocus();
        QTest::keyClick(frm.edtFind, Qt::Key_Down);
        QCOMPARE(f.tree().Selected(), f.node(u"报告/说明"_qs));
        QTest::keyClick(frm.lstFound, Qt::Key_Return);
        QCOMPARE(f.prompts.openedUrls().size(), size_t(1));
        QCOMPARE(QDir::toNativeSeparators(f.prompts.openedUrls()[0].toLocalFile()),
                 f.docFile(u"说明"_qs, 1, TDocType::DtDocx));
        // Esc goes back to the tree, the document still selected.
        QTest::keyClick(frm.lstFound, Qt::Key_Escape);
        QVERIFY(frm.lstFound->isHidden());
        QCOMPARE(f.tree().Selected(), f.node(u"报告/说明"_qs));

        // Names mode filters the tree as before; the choice is remembered.
        QCOMPARE(found(frm, u"晴朗 weather"_qs), QStringList{u"成本"_qs});
        QCOMPARE(found(frm, u"elephant"_qs), QStringList{});
        QCOMPARE(frm.lblFound->text(), u"没有找到"_qs);
        // The empty list says so itself, and what to try.
        QVERIFY(frm.lstFound->isVisible());
        QVERIFY(frm.lblNoFound->isVisible());
        QVERIFY2(frm.lblNoFound->text().startsWith(u"没有找到含“elephant”的文档。"),
                 qPrintable(frm.lblNoFound->text()));
        QVERIFY(frm.lblNoFound->text().contains(u"改选“名称”"));
        QCOMPARE(found(frm, u"成立"_qs), QStringList{u"说明"_qs});
        QVERIFY(frm.lblNoFound->isHidden());
        frm.cbFindIn->setCurrentIndex(0);
        frm.edtFind->setText(u"成本"_qs);
        QVERIFY(f.tree().Filtering());
        QVERIFY(frm.lstFound->isHidden());
        frm.cbFindIn->setCurrentIndex(1);
        f.close();
        TTxtFrm& again = f.open();
        QCOMPARE(again.cbFindIn->currentIndex(), 1);
        CHECK_PROMPTS(f);
    }

    // Rename, move, delete, paste, a file coming back and an edit on disk each change what
    // a search finds.
    void keptFresh() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QCOMPARE(found(frm, u"成立"_qs), QStringList{u"说明"_qs});

        f.select(u"报告/说明"_qs);
        f.prompts.answerInput(u"前言"_qs);
        f.run("N_EditName");
        QCOMPARE(found(frm, u"成立"_qs), QStringList{u"前言"_qs});

        // Paste: the copy is found too, once indexed.
        frm.ClearFind(true);
        f.select(u"报告/前言"_qs);
        f.run("N_Copy");
        f.select(QString());
        f.run("N_Paste");
        QTRY_COMPARE_WITH_TIMEOUT(found(frm, u"成立"_qs).size(), 2, kReachesTheIndex);

        // Delete: gone at once.
        f.select(u"报告/前言"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(found(frm, u"成立"_qs), QStringList{u"前言"_qs});
        QCOMPARE(f.node(u"报告/前言"_qs), nullptr);

        // Edited on disk in its own application: the new words are found, the old ones not
        // (other words come in as another document's bytes; the reader goes by the contents).
        const QString pasted = f.docFile(u"前言"_qs, 3, TDocType::DtDocx);
        putFile(sample(u"sample.odt"_qs), pasted);
        QTRY_COMPARE_WITH_TIMEOUT(found(frm, u"散步"_qs), QStringList{u"前言"_qs},
                                  kReachesTheIndex);
        QCOMPARE(found(frm, u"成立"_qs), QStringList{});

        // A file that went away and comes back (a restore, a repair of the check).
        const QString sheet = f.docFile(u"成本"_qs, 2, TDocType::DtXlsx);
        QVERIFY(QFile::rename(sheet, f.outside(u"aside.xlsx"_qs)));
        QTRY_COMPARE_WITH_TIMEOUT(found(frm, u"晴朗"_qs), QStringList{}, kReachesTheIndex);
        QVERIFY(QFile::rename(f.outside(u"aside.xlsx"_qs), sheet));
        QTRY_COMPARE_WITH_TIMEOUT(found(frm, u"晴朗"_qs), QStringList{u"成本"_qs},
                                  kReachesTheIndex);
        CHECK_PROMPTS(f);
    }

    // Indexing shows its progress in the status bar; results before its end say so; closing
    // stops it at once and keeps what was indexed.
    void progressAndClose() {
        // Where a shell script can stand in for the text helper, the real one runs once the
        // test opens a gate: the search surely comes while indexing runs.
        const auto realHelper = qScopeGuard([] { LibrarySearch::HelperPath().clear(); });
        LibraryFixture f;
        for (int i = 1; i <= 40; ++i) {
            f.addDoc(f.records(), u"文档%1"_qs.arg(i), i, TDocType::DtDocx);
            putFile(sample(u"sample.docx"_qs), f.docFile(u"文档%1"_qs.arg(i), i, TDocType::DtDocx));
        }
        f.setCounter(41);
#ifndef Q_OS_WIN
        const QString gate = f.outside(u"gate"_qs);
        LibrarySearch::HelperPath() = f.outside(u"gated-extract.sh"_qs);
        LibraryFixture::touch(LibrarySearch::HelperPath(),
                              "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(gate) +
                                  "' ]; do sleep 0.02; done\nexec '" +
                                  QFile::encodeName(TextExtractor::DefaultHelper()) + "' \"$@\"\n");
        QVERIFY(QFile(LibrarySearch::HelperPath())
                    .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#endif
        TTxtFrm& frm = f.open();
        QSignalSpy progress(frm.Search(), &LibrarySearch::Progress);
#ifndef Q_OS_WIN
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0, kReachesTheIndex);
        QCOMPARE(progress.last().at(0).toInt(), 0);
        QVERIFY(frm.lblIndex && !frm.lblIndex->isHidden());
        QCOMPARE(frm.lblIndex->text(), u"正在建立索引 0/40"_qs);
        QVERIFY(frm.Search()->Building());
        found(frm, u"成立"_qs);
        QVERIFY(frm.lblIndexState->isVisible());
        LibraryFixture::touch(gate, QByteArray());
#else
        // The search may come after indexing ended: what it says is checked when indexing
        // still ran once it had.
        found(frm, u"成立"_qs);
        if (frm.Search()->Building())
            QVERIFY(frm.lblIndexState->isVisible());
#endif
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0 && progress.last().at(0).toInt() > 0,
                                 kReachesTheIndex);
        const QString shown = frm.lblIndex ? frm.lblIndex->text() : QString();
        QVERIFY2(shown.isEmpty() || shown.startsWith(u"正在建立索引 "), qPrintable(shown));
        QVERIFY2(shown.isEmpty() || shown.endsWith(u"/40"), qPrintable(shown));
        QElapsedTimer clock;
        clock.start();
        f.close();
        QVERIFY(clock.elapsed() < 5000);
        auto index =
            SearchIndex::openForReading(IndexPathOf(app().AppPath, libraryFile(u"行政"_qs)));
        QVERIFY(index);
        QVERIFY(index->size() > 0);
    }

    // An index another program holds cannot be written: the status bar says why, until a
    // refresh after it was let go builds it.
    void refusedIndexSaysWhy() {
        LibraryFixture f;
        buildSample(f);
        auto held =
            SearchIndex::openForWriting(IndexPathOf(app().AppPath, libraryFile(u"行政"_qs)));
        QVERIFY(held);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QVERIFY(!frm.Search()->Failure().isEmpty());
        QVERIFY(frm.lblIndex && !frm.lblIndex->isHidden());
        QCOMPARE(frm.lblIndex->text(), u"无法建立索引：另一个程序正在写入索引"_qs);
        QCOMPARE(found(frm, u"晴朗"_qs), QStringList{});
        QVERIFY(frm.lblIndexState->isVisible());

        held.reset();
        frm.Search()->Refresh(app().CurCodeList.get());
        waitIndexed(frm);
        QCOMPARE(frm.Search()->Failure(), QString());
        QVERIFY(frm.lblIndex->isHidden());
        QCOMPARE(found(frm, u"晴朗"_qs), QStringList{u"成本"_qs});
        CHECK_PROMPTS(f);
    }

    // On a nearly full disk the index is not written: the status bar says so, and the window,
    // its library and its edits go on (the failure that can end the process writing the index
    // ends the indexer only); once there is room the index is built.
    void fullDiskSaysWhy() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        LibraryFixture f;
        buildSample(f);
        for (qint32 id = 3; id < 300; ++id) {
            f.addDoc(f.records(), u"样本"_qs, id, TDocType::DtOdt);
            putFile(sample(u"sample.odt"_qs), f.docFile(u"样本"_qs, id, TDocType::DtOdt));
        }
        f.setCounter(300);
        std::optional<FileSizeLimit> full(std::in_place, 100 * 1024);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QVERIFY(!frm.Search()->Failure().isEmpty());
        QVERIFY(frm.lblIndex && !frm.lblIndex->isHidden());
        QVERIFY2(frm.lblIndex->text().startsWith(u"无法建立索引："),
                 qPrintable(frm.lblIndex->text()));
        // What the failed run wrote is gone, not left to fill the disk.
        QVERIFY(!QFileInfo::exists(IndexPathOf(app().AppPath, libraryFile(u"行政"_qs))));
        f.select(u"成本"_qs);
        QVERIFY(f.tree().Selected());

        full.reset();
        frm.Search()->Refresh(app().CurCodeList.get());
        waitIndexed(frm);
        QCOMPARE(frm.Search()->Failure(), QString());
        QVERIFY(frm.lblIndex->isHidden());
        QCOMPARE(found(frm, u"晴朗"_qs), QStringList{u"成本"_qs});
        CHECK_PROMPTS(f);
    }

    // The preview pane shows the text, marks the words of the search that led there, and
    // says when a document cannot be read; shown or hidden from the View menu, remembered.
    void previewPane() {
        LibraryFixture f;
        buildSample(f);
        f.addDoc(f.records(), u"坏"_qs, 3); // its file is no document
        // Longer than the piece the pane shows at once.
        f.addDoc(f.records(), u"长"_qs, 4, TDocType::DtTxt);
        QByteArray longText;
        for (int line = 0; line < 20000; ++line)
            longText += "line " + QByteArray::number(line) + " of a long text\n";
        LibraryFixture::touch(f.docFile(u"长"_qs, 4, TDocType::DtTxt), longText);
        f.setCounter(5);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QVERIFY(frm.Preview->isHidden());
        frm.mmPreview->trigger();
        QVERIFY(frm.Preview->isVisible());
        f.select(u"成本"_qs);
        QVERIFY(frm.Preview->toPlainText().contains(u"Weather report"));
        f.select(u"坏"_qs);
        QCOMPARE(frm.Preview->toPlainText(), u"无法读取文档内容"_qs);
        // A long text scrolled to its end, then a short one: only the short one is shown.
        f.select(u"长"_qs);
        QScrollBar* bar = frm.Preview->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QVERIFY(frm.Preview->toPlainText().size() > 64 * 1024);
        f.select(u"坏"_qs);
        QCOMPARE(frm.Preview->toPlainText(), u"无法读取文档内容"_qs);

        found(frm, u"成立"_qs);
        QTest::keyClick(frm.edtFind, Qt::Key_Down);
        QVERIFY(frm.Preview->toPlainText().contains(u"成立"));
        QVERIFY(!frm.Preview->extraSelections().isEmpty());
        QCOMPARE(frm.Preview->extraSelections().front().cursor.selectedText(), u"成立"_qs);

        f.close();
        TTxtFrm& again = f.open();
        QVERIFY(again.Preview->isVisible());
        again.mmPreview->trigger();
        QVERIFY(again.Preview->isHidden());
        CHECK_PROMPTS(f);
    }

    // Reached from a search, a long text opens at the first place found, far past the first
    // piece; F3 and Shift+F3 go round the places with their count. The pane is in the Tab
    // cycle, and Ctrl+End and Ctrl+Home bring in the text's end and start.
    // The preview turned on with a result in hand, or the result clicked again, shows its
    // document at the words looked for.
    void previewOfTheResultInHand() {
        LibraryFixture f;
        f.addDoc(f.records(), u"长"_qs, 1, TDocType::DtTxt);
        QByteArray text;
        for (int line = 0; line < 3000; ++line)
            text += "line " + QByteArray::number(line) + (line == 2000 ? " 钥匙\n" : " text\n");
        LibraryFixture::touch(f.docFile(u"长"_qs, 1, TDocType::DtTxt), text);
        f.setCounter(2);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        QCOMPARE(found(frm, u"钥匙"_qs), QStringList{u"长"_qs});
        QTest::keyClick(frm.edtFind, Qt::Key_Down);
        frm.mmPreview->trigger();
        QVERIFY(frm.Preview->isVisible());
        QCOMPARE(frm.Preview->textCursor().selectedText(), u"钥匙"_qs);
        QCOMPARE(frm.Preview->findChild<QLabel*>(u"lblHits"_qs)->text(), u"1/1"_qs);

        frm.Preview->moveCursor(QTextCursor::Start);
        for (int i = 0; i < 5; ++i) // the panes take their room
            QCoreApplication::processEvents();
        QListWidgetItem* item = frm.lstFound->item(0);
        QTest::mouseClick(frm.lstFound->viewport(), Qt::LeftButton, {},
                          frm.lstFound->visualItemRect(item).center());
        QCOMPARE(frm.Preview->textCursor().selectedText(), u"钥匙"_qs);
        CHECK_PROMPTS(f);
    }

    // The result rows, selected or not, in the application's palette and in a dark one: the
    // main, the secondary (kind and folder) and the marked text all stand out from the row by
    // 4.5:1 at least, and the secondary text stays quieter than the main.
    void resultRowsAreReadable() {
        const struct {
            QColor text, background;
            double ratio;
        } known[] = {{Qt::black, Qt::white, 21.0},
                     {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
                     {QColor(0, 0, 0, 128), Qt::white, 4.0}, // drawn over the white
                     {Qt::white, QColor(0x30, 0x8c, 0xc6), 3.69}};
        for (const auto& k : known)
            QCOMPARE(qRound(ContrastRatio(k.text, k.background) * 100), qRound(k.ratio * 100));

        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        const QPalette original = QApplication::palette();
        QPalette dark(QColor(0xee, 0xee, 0xee), QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::PlaceholderText, QColor(0xee, 0xee, 0xee, 110));
        dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        const QRegularExpression colorOf(u"color:(#[0-9a-f]{6})"_qs);
        for (const QPalette& palette : {original, dark}) {
            QApplication::setPalette(palette);
            QCOMPARE(found(frm, u"北京"_qs).size(), 2);
            for (int i = 0; i < 5; ++i) // the rows in view get their passages
                QCoreApplication::processEvents();
            frm.lstFound->setCurrentRow(1);
            int marks = 0;
            for (int row = 0; row < 2; ++row) {
                QListWidgetItem* item = frm.lstFound->item(row);
                auto* label = qobject_cast<QLabel*>(frm.lstFound->itemWidget(item));
                QVERIFY(label);
                QCOMPARE(item->isSelected(), row == 1);
                const QColor background = frm.lstFound->palette().color(
                    item->isSelected() ? QPalette::Highlight : QPalette::Base);
                // The colour the label draws its plain text in.
                const QColor text = label->palette().color(label->foregroundRole());
                QVERIFY2(ContrastRatio(text, background) >= 4.5,
                         qPrintable(text.name() + u" on "_qs + background.name()));
                QList<QColor> colors; // the secondary text's, then the marks'
                for (const auto& m : colorOf.globalMatch(label->text()))
                    colors << QColor(m.captured(1));
                QVERIFY2(colors.size() >= 2, qPrintable(label->text()));
                marks += int(colors.size()) - 1;
                for (const QColor& color : colors)
                    QVERIFY2(ContrastRatio(color, background) >= 4.5,
                             qPrintable(color.name() + u" on "_qs + background.name()));
                QVERIFY(ContrastRatio(colors[0], background) < ContrastRatio(text, background));
            }
            QVERIFY(marks >= 2);
        }
        QApplication::setPalette(original);
        CHECK_PROMPTS(f);
    }

    // A style that draws a list's selection in colours of its own (Windows' draws a pale panel
    // for a list without the focus) leaves the selected row readable: the row's own background
    // is under its text.
    void selectedRowReadableInAnyStyle() {
        class PaleSelection : public QProxyStyle {
        public:
            void drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const override {
                if (element == PE_PanelItemViewItem && (option->state & State_Selected))
                    painter->fillRect(option->rect, QColor(0xe5, 0xe5, 0xe5));
                else
                    QProxyStyle::drawPrimitive(element, option, painter, widget);
            }
        };
        PaleSelection style; // outlives the window
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        frm.lstFound->setStyle(&style);
        QCOMPARE(found(frm, u"北京"_qs).size(), 2);
        frm.lstFound->setCurrentRow(1);
        QCoreApplication::processEvents();
        auto* label = qobject_cast<QLabel*>(frm.lstFound->itemWidget(frm.lstFound->item(1)));
        QVERIFY(label);
        const QImage shot = frm.lstFound->viewport()->grab().toImage();
        // The label's last pixel column, beside its text.
        const QPoint corner = label->geometry().bottomRight() - QPoint(1, 1);
        const QColor drawn = shot.pixelColor(corner * shot.devicePixelRatio());
        const QColor text = label->palette().color(label->foregroundRole());
        QVERIFY2(ContrastRatio(text, drawn) >= 4.5,
                 qPrintable(text.name() + u" on "_qs + drawn.name()));
        frm.lstFound->setStyle(nullptr);
        CHECK_PROMPTS(f);
    }

    // A phrase looked for is one place wherever it stands whole (across a line end too), not
    // one per word; the words of a query without quotes count each.
    void previewCountsAPhraseOnce() {
        LibraryFixture f;
        f.addDoc(f.records(), u"文"_qs, 1, TDocType::DtTxt);
        LibraryFixture::touch(f.docFile(u"文"_qs, 1, TDocType::DtTxt), "A long document here.\n"
                                                                       "long words, a document\n"
                                                                       "Another Long\n"
                                                                       "  Document spans a line\n"
                                                                       "the long document's end\n");
        f.setCounter(2);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        frm.mmPreview->trigger();
        auto* count = frm.Preview->findChild<QLabel*>(u"lblHits"_qs);
        const QString acrossLines = u"Long\u2029  Document"_qs; // as a selection gives it
        const struct {
            QString query;
            QStringList places; // the selected text at each place, in order
        } cases[] = {
            {u"\"long document\""_qs, {u"long document"_qs, acrossLines, u"long document"_qs}},
            {u"\"long document\" words"_qs,
             {u"long document"_qs, u"words"_qs, acrossLines, u"long document"_qs}},
            // A word of the phrase looked for by itself too: inside the phrase it is no
            // place of its own.
            {u"\"long document\" document"_qs,
             {u"long document"_qs, u"document"_qs, acrossLines, u"long document"_qs}},
            {u"long document"_qs,
             {u"long"_qs, u"document"_qs, u"long"_qs, u"document"_qs, u"Long"_qs, u"Document"_qs,
              u"long"_qs, u"document"_qs}},
        };
        for (const auto& c : cases) {
            QCOMPARE(found(frm, c.query), QStringList{u"文"_qs});
            QTest::keyClick(frm.edtFind, Qt::Key_Down);
            QStringList seen;
            for (qsizetype i = 0; i < c.places.size(); ++i) {
                QCOMPARE(count->text(), u"%1/%2"_qs.arg(i + 1).arg(c.places.size()));
                seen << frm.Preview->textCursor().selectedText();
                QTest::keyClick(frm.lstFound, Qt::Key_F3);
            }
            QCOMPARE(seen, c.places);
            QCOMPARE(count->text(), u"1/%1"_qs.arg(c.places.size())); // round to the first
            QCOMPARE(frm.Preview->extraSelections().size(), c.places.size());
            QTest::keyClick(frm.lstFound, Qt::Key_Escape);
            frm.MTV->ItemAt(0)->SetSelected(true);
        }
        CHECK_PROMPTS(f);
    }

    // Going from one result to the next, the pane shows the next one's text at its place, not
    // the text before it at the same offset.
    void previewOfTheNextResult() {
        LibraryFixture f;
        f.addDoc(f.records(), u"甲"_qs, 1, TDocType::DtTxt);
        f.addDoc(f.records(), u"乙"_qs, 2, TDocType::DtTxt);
        LibraryFixture::touch(f.docFile(u"甲"_qs, 1, TDocType::DtTxt), "key one\n");
        LibraryFixture::touch(f.docFile(u"乙"_qs, 2, TDocType::DtTxt), "key two\n");
        f.setCounter(3);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        frm.mmPreview->trigger();
        QCOMPARE(found(frm, u"key"_qs).size(), 2);
        QStringList shown;
        QTest::keyClick(frm.edtFind, Qt::Key_Down);
        shown << frm.Preview->toPlainText();
        QTest::keyClick(frm.lstFound, Qt::Key_Down);
        shown << frm.Preview->toPlainText();
        shown.sort();
        QCOMPARE(shown, QStringList({u"key one\n"_qs, u"key two\n"_qs}));
        QCOMPARE(frm.Preview->textCursor().selectedText(), u"key"_qs);
        CHECK_PROMPTS(f);
    }

    // The marks and the count belong to the search that put them there: a search for other
    // words (found or not), the find line cleared, Esc and a switch to names each take them
    // away, and the chosen document's text stays in the pane.
    void previewDropsAnOldSearch() {
        LibraryFixture f;
        f.addDoc(f.records(), u"甲"_qs, 1, TDocType::DtTxt);
        f.addDoc(f.records(), u"乙"_qs, 2, TDocType::DtTxt);
        const QString text = u"key one\nkey two\nkey three\n"_qs;
        LibraryFixture::touch(f.docFile(u"甲"_qs, 1, TDocType::DtTxt), text.toUtf8());
        LibraryFixture::touch(f.docFile(u"乙"_qs, 2, TDocType::DtTxt), "other words\n");
        f.setCounter(3);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        frm.mmPreview->trigger();
        auto* count = frm.Preview->findChild<QLabel*>(u"lblHits"_qs);
        auto* bar = frm.Preview->findChild<QWidget*>(u"PreviewHits"_qs);
        const struct {
            const char* way;
            std::function<void()> act;
        } ways[] = {
            {"nothing found", [&] { QCOMPARE(found(frm, u"没有的词"_qs), QStringList{}); }},
            {"other words found",
             [&] { QCOMPARE(found(frm, u"other"_qs), QStringList{u"乙"_qs}); }},
            {"find line cleared",
             [&] {
                 frm.edtFind->clear();
                 QTRY_VERIFY(frm.PanelFound->isHidden());
             }},
            {"Esc", [&] { QTest::keyClick(frm.edtFind, Qt::Key_Escape); }},
            {"names", [&] { frm.cbFindIn->setCurrentIndex(0); }},
        };
        for (const auto& [way, act] : ways) {
            QCOMPARE(found(frm, u"key"_qs), QStringList{u"甲"_qs});
            QTest::keyClick(frm.edtFind, Qt::Key_Down);
            QTest::keyClick(frm.lstFound, Qt::Key_F3);
            QCOMPARE(count->text(), u"2/3"_qs);
            QVERIFY(!bar->isHidden());
            QCOMPARE(frm.Preview->extraSelections().size(), 3);
            act();
            QVERIFY2(bar->isHidden(), way);
            QVERIFY2(frm.Preview->extraSelections().isEmpty(), way);
            QVERIFY2(!frm.Preview->textCursor().hasSelection(), way);
            if (QByteArray(way) != "names") // which filters the tree by "key"
                QCOMPARE(frm.Preview->toPlainText(), text);
        }
        CHECK_PROMPTS(f);
    }

    void previewFoundPlaces() {
        LibraryFixture f;
        f.addDoc(f.records(), u"长"_qs, 1, TDocType::DtTxt);
        QByteArray longText;
        for (int line = 0; line < 20000; ++line)
            longText +=
                "line " + QByteArray::number(line) +
                (line == 5000 || line == 12000 || line == 19990 ? " 钥匙" : " of a long text") +
                "\n";
        LibraryFixture::touch(f.docFile(u"长"_qs, 1, TDocType::DtTxt), longText);
        f.setCounter(2);
        TTxtFrm& frm = f.open();
        waitIndexed(frm);
        frm.mmPreview->trigger();
        auto* count = frm.Preview->findChild<QLabel*>(u"lblHits"_qs);
        QVERIFY(count);
        const auto caretLine = [&] { return frm.Preview->textCursor().block().text(); };

        QCOMPARE(found(frm, u"钥匙"_qs), QStringList{u"长"_qs});
        QTest::keyClick(frm.edtFind, Qt::Key_Down);
        QCOMPARE(frm.Preview->textCursor().selectedText(), u"钥匙"_qs);
        QCOMPARE(caretLine(), u"line 5000 钥匙"_qs);
        QCOMPARE(count->text(), u"1/3"_qs);
        QVERIFY(!frm.Preview->toPlainText().startsWith(u"line 0 "));
        const struct {
            Qt::KeyboardModifiers modifiers;
            QString line;
            QString count;
        } steps[] = {{Qt::NoModifier, u"line 12000 钥匙"_qs, u"2/3"_qs},
                     {Qt::NoModifier, u"line 19990 钥匙"_qs, u"3/3"_qs},
                     {Qt::NoModifier, u"line 5000 钥匙"_qs, u"1/3"_qs},
                     {Qt::ShiftModifier, u"line 19990 钥匙"_qs, u"3/3"_qs},
                     {Qt::ShiftModifier, u"line 12000 钥匙"_qs, u"2/3"_qs}};
        for (const auto& step : steps) {
            QTest::keyClick(frm.lstFound, Qt::Key_F3, step.modifiers);
            QCOMPARE(caretLine(), step.line);
            QCOMPARE(frm.Preview->textCursor().selectedText(), u"钥匙"_qs);
            QCOMPARE(count->text(), step.count);
        }
        // Every place in the part shown is marked.
        QVERIFY(!frm.Preview->extraSelections().isEmpty());
        for (const QTextEdit::ExtraSelection& mark : frm.Preview->extraSelections())
            QCOMPARE(mark.cursor.selectedText(), u"钥匙"_qs);

        // Chosen in the tree, the text opens at its start, with no count.
        QTest::keyClick(frm.lstFound, Qt::Key_Escape);
        frm.MTV->ItemAt(0)->SetSelected(true);
        f.select(u"长"_qs);
        QVERIFY(frm.Preview->toPlainText().startsWith(u"line 0 of a long text"));
        QVERIFY(!count->isVisible());
        QVERIFY(frm.Preview->toPlainText().size() < 200 * 1024);
        QApplication::setActiveWindow(&frm);
        frm.MTV->setFocus();
        QTest::keyClick(frm.MTV, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), frm.Preview);
        QTest::keyClick(frm.Preview, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(frm.Preview->toPlainText().endsWith(u"line 19999 of a long text\n"));
        QVERIFY(frm.Preview->textCursor().atEnd());
        QCOMPARE(frm.Preview->verticalScrollBar()->value(),
                 frm.Preview->verticalScrollBar()->maximum());
        // Scrolled up to the top of the part, the piece before comes in above it.
        const qsizetype shown = frm.Preview->toPlainText().size();
        frm.Preview->verticalScrollBar()->setValue(0);
        QVERIFY(frm.Preview->toPlainText().size() > shown);
        QVERIFY(frm.Preview->verticalScrollBar()->value() > 0);
        QTest::keyClick(frm.Preview, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(frm.Preview->toPlainText().startsWith(u"line 0 of a long text"));
        QCOMPARE(frm.Preview->textCursor().position(), 0);
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_TxtTreeSearch)
#include "tst_TxtTreeSearch.moc"
