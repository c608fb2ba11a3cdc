// The library window's find line and keeping the user's place after a rebuild of the tree.
#include "LibraryFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTranslator>

namespace {

// 2023 {会议纪要#1, 一月 {报告甲#2}}, 名单#3, 报告乙#4.xls; counter 5.
void buildSample(LibraryFixture& f) {
    TCodeOb* year = LibraryFixture::addFolder(f.records(), u"2023"_qs);
    f.addDoc(*year->ChildList, u"会议纪要"_qs, 1);
    TCodeOb* month = LibraryFixture::addFolder(*year->ChildList, u"一月"_qs);
    f.addDoc(*month->ChildList, u"报告甲"_qs, 2);
    f.addDoc(f.records(), u"名单"_qs, 3);
    f.addDoc(f.records(), u"报告乙"_qs, 4, TDocType::DtXls);
    f.setCounter(5);
}

QStringList shownRows(TMyTreeView& tv) {
    QStringList labels;
    for (int i = 0; i < tv.VisibleRowCount(); ++i)
        labels << tv.VisibleRowAt(i)->Text();
    return labels;
}

void writeSettings(const QString& text) {
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class tst_TxtTreeFind : public QObject {
    Q_OBJECT
private slots:
    // The find line's hint is whole, in either language, at the window's usual size.
    void hintFits() {
        for (const bool english : {false, true}) {
            QTranslator translator;
            if (english) {
                QVERIFY(translator.load(u"juanxia_en"_qs, QCoreApplication::applicationDirPath() +
                                                              u"/translations"_qs));
                QCoreApplication::installTranslator(&translator);
            }
            LibraryFixture f;
            TTxtFrm& frm = f.open();
            const QLineEdit& line = *frm.edtFind;
            // The room for text: the frame's and the clear button's share taken off.
            const int room = line.width() - line.height() - 8;
            const int needed = line.fontMetrics().horizontalAdvance(line.placeholderText());
            QVERIFY2(needed <= room, qPrintable(line.placeholderText() +
                                                QStringLiteral(": %1 > %2").arg(needed).arg(room)));
        }
    }

    void typingFiltersAndCounts() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        frm.edtFind->setText(u"报告"_qs);
        QVERIFY(f.tree().Filtering());
        QCOMPARE(shownRows(f.tree()),
                 (QStringList{u"行政"_qs, u"2023"_qs, u"一月"_qs, u"报告甲"_qs, u"报告乙"_qs}));
        QCOMPARE(frm.lblFound->text(), u"找到 2 项"_qs);
        // The first match is selected and its place shown.
        QCOMPARE(f.tree().Selected(), f.node(u"2023/一月/报告甲"_qs));
        QVERIFY(frm.Memo->toPlainText().endsWith(u"报告甲_2.doc"_qs));

        frm.edtFind->setText(u"没有"_qs);
        QCOMPARE(frm.lblFound->text(), u"没有找到"_qs);
        QCOMPARE(shownRows(f.tree()), QStringList{u"行政"_qs});

        // Esc gives the search up: the tree as it was, the root selected again.
        frm.edtFind->setText(u"纪要"_qs);
        QTest::keyClick(frm.edtFind, Qt::Key_Escape);
        QVERIFY(!f.tree().Filtering());
        QVERIFY(frm.edtFind->text().isEmpty());
        QVERIFY(frm.lblFound->isHidden());
        QCOMPARE(f.tree().Selected(), f.node(QString()));
        QCOMPARE(shownRows(f.tree()),
                 (QStringList{u"行政"_qs, u"2023"_qs, u"名单"_qs, u"报告乙"_qs}));
        CHECK_PROMPTS(f);
    }

    void enterOpensADocumentOrShowsAFolder() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        frm.edtFind->setText(u"报告乙"_qs);
        QTest::keyClick(frm.edtFind, Qt::Key_Return);
        QCOMPARE(f.prompts.openedUrls().size(), size_t(1));
        QCOMPARE(f.prompts.openedUrls()[0].toLocalFile(),
                 QDir::fromNativeSeparators(f.docFile(u"报告乙"_qs, 4, TDocType::DtXls)));
        QVERIFY(f.tree().Filtering()); // opening leaves the find as it is

        // A found folder is shown in the whole tree, selected, with its folders open.
        frm.edtFind->setText(u"一月"_qs);
        QTest::keyClick(frm.edtFind, Qt::Key_Return);
        QVERIFY(!f.tree().Filtering());
        QVERIFY(frm.edtFind->text().isEmpty());
        QCOMPARE(f.tree().Selected(), f.node(u"2023/一月"_qs));
        QVERIFY(f.node(u"2023"_qs)->Expanded());
        CHECK_PROMPTS(f);
    }

    void commandsWorkOnTheWholeTree() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        frm.edtFind->setText(u"一月"_qs);
        QCOMPARE(f.tree().Selected(), f.node(u"2023/一月"_qs));
        // A new folder goes below the found folder; the tree shows whole again.
        f.prompts.answerInput(u"新"_qs);
        f.run("N_AddNode");
        QVERIFY(!f.tree().Filtering());
        QVERIFY(frm.edtFind->text().isEmpty());
        QCOMPARE(f.children(u"2023/一月"_qs), (QStringList{u"报告甲"_qs, u"新"_qs}));
        QCOMPARE(f.tree().Selected(), f.node(u"2023/一月/新"_qs));
        QCOMPARE(LibraryFixture::names(
                     static_cast<TCodeOb*>(f.node(u"2023/一月"_qs)->CodeOb)->ChildList.get()),
                 (QStringList{u"报告甲"_qs, u"新"_qs}));

        // Deleting a found document deletes that one.
        frm.edtFind->setText(u"名单"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QVERIFY(!f.tree().Filtering());
        QCOMPARE(LibraryFixture::names(&f.records()), (QStringList{u"2023"_qs, u"报告乙"_qs}));
        QVERIFY(!QFile::exists(f.docFile(u"名单"_qs, 3, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }

    void moveKeepsThePlaceWhenAsked() {
        LibraryFixture f;
        buildSample(f);
        TTxtFrm& frm = f.open();
        // Off (no setting): the tree is rebuilt with only the root and the moved node's
        // folders open, the moved node selected.
        f.node(u"2023/一月"_qs)->SetExpanded(true);
        f.select(u"2023/会议纪要"_qs);
        f.run("N_MoveDown");
        QCOMPARE(f.children(u"2023"_qs), (QStringList{u"一月"_qs, u"会议纪要"_qs}));
        QVERIFY(f.node(u"2023"_qs)->Expanded());
        QVERIFY(!f.node(u"2023/一月"_qs)->Expanded());
        QCOMPARE(f.tree().Selected(), f.node(u"2023/会议纪要"_qs));

        writeSettings(u"[Config]\nKeepPlace=1\n"_qs);
        frm.ReadSettings();
        QVERIFY(app().KeepPlace);
        f.node(u"2023/一月"_qs)->SetExpanded(true); // a folder open inside a closed one
        f.select(u"2023/会议纪要"_qs);
        f.run("N_MoveUp");
        QCOMPARE(f.children(u"2023"_qs), (QStringList{u"会议纪要"_qs, u"一月"_qs}));
        QCOMPARE(f.tree().Selected(), f.node(u"2023/会议纪要"_qs));
        QVERIFY(f.node(u"2023"_qs)->Expanded());
        QVERIFY(f.node(u"2023/一月"_qs)->Expanded());
        // A top-level move, with the open folder moving along.
        f.select(u"名单"_qs);
        f.run("N_MoveUp");
        QCOMPARE(f.children(QString()), (QStringList{u"名单"_qs, u"2023"_qs, u"报告乙"_qs}));
        QCOMPARE(f.tree().Selected(), f.node(u"名单"_qs));
        QVERIFY(f.node(u"2023"_qs)->Expanded());
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_TxtTreeFind)
#include "tst_TxtTreeFind.moc"
