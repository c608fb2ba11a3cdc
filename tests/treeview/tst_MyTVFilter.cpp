// The tree control's filter: which labels match, the rows it shows, and the tree it gives
// back when it ends.
#include "MyTV.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

QStringList rowLabels(TMyTreeView& tv) {
    QStringList labels;
    for (int i = 0; i < tv.VisibleRowCount(); ++i)
        labels << tv.VisibleRowAt(i)->Text();
    return labels;
}

// 库
//   甲 (closed)
//     报告一
//     乙 (closed)
//       周报
//       报告二
//   丙 (open)
//     名单
//   报告三
struct Sample {
    TMyTreeView tv;
    TMyTreeNode *root, *jia, *report1, *yi, *weekly, *report2, *bing, *names, *report3;
    Sample() {
        tv.resize(200, 300);
        root = tv.AddTopLevel(QStringLiteral("库"));
        jia = tv.AddChild(root, QStringLiteral("甲"));
        report1 = tv.AddChild(jia, QStringLiteral("报告一"));
        yi = tv.AddChild(jia, QStringLiteral("乙"));
        weekly = tv.AddChild(yi, QStringLiteral("周报"));
        report2 = tv.AddChild(yi, QStringLiteral("报告二"));
        bing = tv.AddChild(root, QStringLiteral("丙"));
        names = tv.AddChild(bing, QStringLiteral("名单"));
        report3 = tv.AddChild(root, QStringLiteral("报告三"));
        root->SetExpanded(true);
        bing->SetExpanded(true);
    }
};

// Labels written as one text, separated by blanks.
QStringList rows(const char* labels) {
    return QString::fromUtf8(labels).split(QLatin1Char(' '));
}

const QStringList kFullRows = rows("库 甲 丙 名单 报告三");

} // namespace

class tst_MyTVFilter : public QObject {
    Q_OBJECT
private slots:
    void matchRule_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("inside") << QStringLiteral("年度工作总结") << QStringLiteral("工作") << true;
        QTest::newRow("case") << QStringLiteral("Report 2023") << QStringLiteral("rEPORT") << true;
        QTest::newRow("full-width label")
            << QStringLiteral("ＡＢＣ１２３") << QStringLiteral("bc12") << true;
        QTest::newRow("full-width text") << QStringLiteral("abc") << QStringLiteral("ＡＢ") << true;
        QTest::newRow("ideographic space")
            << QStringLiteral("甲　乙") << QStringLiteral("甲 乙") << true;
        QTest::newRow("accented case") << QStringLiteral("Éclat") << QStringLiteral("éc") << true;
        QTest::newRow("traditional is another text")
            << QStringLiteral("報告") << QStringLiteral("报告") << false;
        QTest::newRow("longer than label")
            << QStringLiteral("报") << QStringLiteral("报告") << false;
        QTest::newRow("at the very end")
            << QStringLiteral("abcabd") << QStringLiteral("abd") << true;
    }
    void matchRule() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(bool, match);
        QCOMPARE(TMyTreeView::FilterMatch(label, text), match);
    }

    void showsMatchesWithTheirFolders() {
        Sample s;
        s.tv.show();
        s.names->SetSelected(true);
        QSignalSpy change(&s.tv, &TMyTreeView::Change);

        QCOMPARE(s.tv.SetFilter(QStringLiteral("报告")), 3);
        QVERIFY(s.tv.Filtering());
        QCOMPARE(rowLabels(s.tv), rows("库 甲 报告一 乙 报告二 报告三"));
        // Matches at every depth show; what does not match is out of the rows.
        QVERIFY(s.tv.visualItemRect(s.report2).isValid());
        QVERIFY(!s.tv.visualItemRect(s.weekly).isValid());
        QVERIFY(!s.tv.visualItemRect(s.bing).isValid());
        // The hidden selection moved to the first match; no folder's own flag changed.
        QCOMPARE(s.tv.Selected(), s.report1);
        QCOMPARE(change.count(), 1);
        QVERIFY(!s.jia->Expanded() && !s.yi->Expanded() && s.bing->Expanded());

        // A narrower text; a selection that still matches stays.
        s.report2->SetSelected(true);
        QCOMPARE(s.tv.SetFilter(QStringLiteral("报告二")), 1);
        QCOMPARE(rowLabels(s.tv), rows("库 甲 乙 报告二"));
        QCOMPARE(s.tv.Selected(), s.report2);

        // A folder that matches shows without its children; the top level never counts.
        QCOMPARE(s.tv.SetFilter(QStringLiteral("丙")), 1);
        QCOMPARE(rowLabels(s.tv), rows("库 丙"));
        QCOMPARE(s.tv.SetFilter(QStringLiteral("库")), 0);

        // No match: only the top level, nothing selected.
        QCOMPARE(s.tv.SetFilter(QStringLiteral("没有的")), 0);
        QCOMPARE(rowLabels(s.tv), rows("库"));
        QCOMPARE(s.tv.Selected(), nullptr);
        QCOMPARE(s.tv.FilterMatches(), 0);
    }

    void endingGivesTheTreeBack() {
        Sample s;
        s.tv.resize(200, 60); // a few rows: the scroll position counts
        s.tv.show();
        s.names->SetSelected(true);
        const int scroll = s.tv.verticalScrollBar()->value();

        s.tv.SetFilter(QStringLiteral("报告"));
        s.report2->SetSelected(true);
        s.tv.ClearFilter(true); // given up: the earlier selection and rows
        QVERIFY(!s.tv.Filtering());
        QCOMPARE(rowLabels(s.tv), kFullRows);
        QCOMPARE(s.tv.Selected(), s.names);
        QCOMPARE(s.tv.verticalScrollBar()->value(), scroll);

        // An empty text gives up the same way.
        s.tv.SetFilter(QStringLiteral("周"));
        QCOMPARE(s.tv.Selected(), s.weekly);
        QCOMPARE(s.tv.SetFilter(QString()), 0);
        QCOMPARE(s.tv.Selected(), s.names);
        QCOMPARE(rowLabels(s.tv), kFullRows);

        // Kept: the found node stays selected, shown in the whole tree; only its folders open.
        s.tv.SetFilter(QStringLiteral("周"));
        s.tv.ClearFilter(false);
        QCOMPARE(s.tv.Selected(), s.weekly);
        QVERIFY(s.jia->Expanded() && s.yi->Expanded());
        QCOMPARE(rowLabels(s.tv), rows("库 甲 报告一 乙 周报 报告二 丙 名单 报告三"));
    }

    void treeChangesWhileFiltering() {
        Sample s;
        s.tv.show();
        s.tv.SetFilter(QStringLiteral("报告"));
        // A new match shows at once, a new node that does not match does not.
        s.tv.AddChild(s.bing, QStringLiteral("报告四"));
        s.tv.AddChild(s.bing, QStringLiteral("其他"));
        QCOMPARE(s.tv.FilterMatches(), 4);
        QCOMPARE(rowLabels(s.tv), rows("库 甲 报告一 乙 报告二 丙 报告四 报告三"));
        // A deleted subtree leaves the rows.
        s.yi->Delete();
        QCOMPARE(rowLabels(s.tv), rows("库 甲 报告一 丙 报告四 报告三"));
        // Opening and closing change the tree to come back to, not the found rows.
        s.jia->SetExpanded(true);
        s.bing->SetExpanded(false);
        QCOMPARE(s.tv.VisibleRowCount(), 6);
        s.tv.ClearFilter(true);
        QCOMPARE(rowLabels(s.tv), rows("库 甲 报告一 丙 报告三"));
        // A cleared and refilled tree filters as it fills.
        s.tv.SetFilter(QStringLiteral("新"));
        s.tv.Clear();
        TMyTreeNode* top = s.tv.AddTopLevel(QStringLiteral("库"));
        s.tv.AddChild(top, QStringLiteral("旧"));
        s.tv.AddChild(top, QStringLiteral("新"));
        QCOMPARE(rowLabels(s.tv), rows("库 新"));
    }

    void keysAndButtonsMoveAmongFoundRows() {
        Sample s;
        s.tv.show();
        s.tv.SetFilter(QStringLiteral("报告"));
        QCOMPARE(s.tv.Selected(), s.report1);
        QTest::keyClick(&s.tv, Qt::Key_Down);
        QCOMPARE(s.tv.Selected(), s.yi);
        QTest::keyClick(&s.tv, Qt::Key_Right); // into the found child
        QCOMPARE(s.tv.Selected(), s.report2);
        QTest::keyClick(&s.tv, Qt::Key_Left); // up to the folder; nothing closes
        QCOMPARE(s.tv.Selected(), s.yi);
        QTest::keyClick(&s.tv, Qt::Key_Minus);
        QCOMPARE(s.tv.VisibleRowCount(), 6);
        // A click where the expand button would be selects the folder and closes nothing.
        const QRect r = s.tv.visualItemRect(s.jia);
        QTest::mouseClick(s.tv.viewport(), Qt::LeftButton, {},
                          QPoint(r.left() - s.tv.Indent() / 2, r.center().y()));
        QCOMPARE(s.tv.Selected(), s.jia);
        QCOMPARE(s.tv.VisibleRowCount(), 6);
        QVERIFY(!s.jia->Expanded());
    }
};

QTEST_MAIN(tst_MyTVFilter)
#include "tst_MyTVFilter.moc"
