// The tree control's shown rows: kept in place through every change and checked against a
// plain walk of the tree; painting, scrolling, keyboard and the expand button.
#include "MyTV.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <random>

namespace {

// The rows a tree shows, walked from scratch: each node whose ancestors are all open.
std::vector<TMyTreeNode*> shownByWalk(TMyTreeView& tv) {
    std::vector<TMyTreeNode*> rows;
    const auto walk = [&rows](TMyTreeNode* n, const auto& self) -> void {
        rows.push_back(n);
        if (n->Expanded())
            for (int i = 0; i < n->Count(); ++i)
                self(n->Item(i), self);
    };
    std::vector<TMyTreeNode*> tops;
    for (int i = 0; i < tv.ItemsCount(); ++i)
        if (!tv.ItemAt(i)->Parent())
            tops.push_back(tv.ItemAt(i));
    for (TMyTreeNode* top : tops)
        walk(top, walk);
    return rows;
}

// Every node in pre-order, with the checks of its place among its siblings.
std::vector<TMyTreeNode*> allNodes(TMyTreeView& tv) {
    std::vector<TMyTreeNode*> nodes;
    for (int i = 0; i < tv.ItemsCount(); ++i)
        nodes.push_back(tv.ItemAt(i));
    return nodes;
}

QString compareRows(TMyTreeView& tv) {
    const std::vector<TMyTreeNode*> expected = shownByWalk(tv);
    if (tv.VisibleRowCount() != int(expected.size()))
        return QStringLiteral("%1 rows instead of %2")
            .arg(tv.VisibleRowCount())
            .arg(expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (tv.VisibleRowAt(int(i)) != expected[i])
            return QStringLiteral("row %1 shows %2 instead of %3")
                .arg(i)
                .arg(tv.VisibleRowAt(int(i))->Text(), expected[i]->Text());
    for (TMyTreeNode* n : allNodes(tv)) {
        const TMyTreeNode* p = n->Parent();
        if (p && (p->Item(n->Index()) != n || n->Level() != p->Level() + 1))
            return QStringLiteral("%1 is not at its index or level").arg(n->Text());
        bool shown = true;
        for (; p; p = p->Parent())
            shown = shown && p->Expanded();
        if (tv.visualItemRect(n).isValid() != shown)
            return QStringLiteral("%1 has the wrong rectangle").arg(n->Text());
        if (!n->HasChildren() && n->Expanded())
            return QStringLiteral("%1 is open without children").arg(n->Text());
    }
    return QString();
}

} // namespace

class tst_MyTVRows : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowEveryChange_data() {
        QTest::addColumn<bool>("shown");
        // Hidden, changes pile up until the rows are rebuilt; shown and painted between
        // changes, every change is made in place.
        QTest::newRow("hidden, bursts") << false;
        QTest::newRow("shown, painted") << true;
    }
    void rowsFollowEveryChange() {
        QFETCH(bool, shown);
        TMyTreeView tv;
        tv.resize(200, 300);
        if (shown) {
            tv.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tv));
        }
        std::mt19937 rng(7);
        const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        TMyTreeNode* root = tv.AddTopLevel(QStringLiteral("root"));
        int made = 0;
        for (int i = 0; i < 300; ++i) {
            const std::vector<TMyTreeNode*> nodes = allNodes(tv);
            tv.AddChild(nodes[size_t(pick(int(nodes.size())))], QString::number(++made));
        }
        root->SetExpanded(true);
        for (int step = 0; step < 1500; ++step) {
            const std::vector<TMyTreeNode*> nodes = allNodes(tv);
            TMyTreeNode* n = nodes[size_t(pick(int(nodes.size())))];
            const int op = pick(100);
            QString what;
            if (op < 22) {
                what = QStringLiteral("append under %1").arg(n->Text());
                tv.AddChild(n, QString::number(++made));
            } else if (op < 36 && n != root) {
                what = QStringLiteral("insert before %1").arg(n->Text());
                tv.Insert(n, QString::number(++made));
            } else if (op < 48 && n != root && tv.ItemsCount() > 60) {
                what = QStringLiteral("delete %1").arg(n->Text());
                n->Delete();
            } else if (op < 70) {
                what = QStringLiteral("open %1").arg(n->Text());
                n->SetExpanded(true);
            } else if (op < 88) {
                what = QStringLiteral("close %1").arg(n->Text());
                n->SetExpanded(false);
            } else if (op < 96) {
                what = QStringLiteral("select %1").arg(n->Text());
                n->SetSelected(true);
                QCOMPARE(tv.Selected(), n);
            } else if (op < 98) {
                what = QStringLiteral("rename %1").arg(n->Text());
                n->SetText(n->Text() + u'+');
            } else if (op == 98) {
                what = QStringLiteral("expand all");
                tv.FullExpand();
            } else {
                what = QStringLiteral("collapse all");
                tv.FullCollapse();
            }
            if (shown)
                QCoreApplication::processEvents();
            if (step % 7 == 0 || shown) {
                const QString problem = compareRows(tv);
                QVERIFY2(problem.isEmpty(), qPrintable(what + QStringLiteral(": ") + problem));
            }
        }
        QCOMPARE(compareRows(tv), QString());
        // A subtree assembled off the view joins with its open nodes shown.
        auto* extra = new TMyTreeNode(QStringLiteral("extra"));
        TMyTreeNode* sub = extra->AddDetachedChild(QStringLiteral("sub"));
        sub->AddDetachedChild(QStringLiteral("leaf"));
        sub->SetExpanded(true);
        extra->SetExpanded(true);
        tv.AddTopLevelNode(extra);
        QCOMPARE(extra->TreeView(), &tv);
        QCOMPARE(sub->Level(), 1);
        QCOMPARE(compareRows(tv), QString());
        QCOMPARE(tv.VisibleRowAt(tv.VisibleRowCount() - 1)->Text(), u"leaf"_qs);
    }

    void deepChains() {
        // A chain far deeper than any library: no step of the control may recurse per level.
        TMyTreeView tv;
        tv.resize(200, 200);
        auto* top = new TMyTreeNode(QStringLiteral("0"));
        TMyTreeNode* n = top;
        for (int i = 1; i < 100000; ++i)
            n = n->AddDetachedChild(QString::number(i));
        tv.AddTopLevelNode(top);
        QCOMPARE(tv.ItemsCount(), 100000);
        QCOMPARE(tv.ItemAt(99999), n);
        QCOMPARE(n->Level(), 99999);
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        n->SetSelected(true); // opens every ancestor
        QCOMPARE(tv.VisibleRowCount(), 100000);
        QVERIFY(tv.visualItemRect(n).intersects(tv.viewport()->rect()));
        tv.viewport()->grab();
        tv.FullCollapse();
        QCOMPARE(tv.Selected(), top);
        tv.Clear();
        QCOMPARE(tv.ItemsCount(), 0);
        QCOMPARE(tv.VisibleRowCount(), 0);
    }

    void paintsWhatItShows() {
        TMyTreeView tv;
        tv.resize(160, 200);
        tv.SetRowSelect(true);
        tv.SetHotTrack(true);
        TMyTreeNode* root = tv.AddTopLevel(QStringLiteral("库"));
        root->SetImages(ImgTree::House, ImgTree::GreenTree);
        TMyTreeNode* deep = root;
        for (int i = 0; i < 12; ++i) {
            deep = tv.AddChild(deep, QStringLiteral("一个相当长的文件夹名称%1").arg(i));
            deep->SetImages(ImgTree::FolderClosed, ImgTree::FolderOpen);
            for (int j = 0; j < 5; ++j)
                tv.AddChild(deep, QStringLiteral("文档%1").arg(j))->SetImages(ImgTree::WordDoc, 8);
        }
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        tv.FullExpand();
        QCoreApplication::processEvents();
        // Deep rows need more room than the window has: the content scrolls sideways.
        QVERIFY(tv.horizontalScrollBar()->maximum() > 0);
        QVERIFY(tv.verticalScrollBar()->maximum() > 0);

        TMyTreeNode* target = root->Item(0)->Item(3);
        target->SetSelected(true);
        const QRect r = tv.visualItemRect(target);
        QVERIFY(tv.viewport()->rect().contains(QPoint(r.left() + 2, r.center().y())));
        // The selected row carries the highlight across its width; no other row does.
        const QImage shot = tv.viewport()->grab().toImage();
        const qreal dpr = shot.devicePixelRatio();
        const QColor highlight = tv.palette().color(QPalette::Active, QPalette::Highlight);
        const auto highlightedAt = [&](int y) {
            return QColor(shot.pixel(int(2 * dpr), int(y * dpr))) == highlight;
        };
        QVERIFY(highlightedAt(r.center().y()));
        for (int row = 0; row * tv.RowHeight() < tv.viewport()->height(); ++row) {
            const int y = row * tv.RowHeight() + tv.RowHeight() / 2;
            if (tv.GetNodeAt(1, y) != target)
                QVERIFY2(!highlightedAt(y), qPrintable(QString::number(row)));
        }
        // Scrolled to the end and sideways, with a drop target and a hot row, it still paints.
        tv.verticalScrollBar()->setValue(tv.verticalScrollBar()->maximum());
        tv.horizontalScrollBar()->setValue(tv.horizontalScrollBar()->maximum());
        QVERIFY(tv.GetNodeAt(1, 1));
        tv.SetRowSelect(false);
        tv.viewport()->grab();
        // Closing the folder that holds the window's rows leaves the scroll range in step.
        root->SetExpanded(false);
        QCoreApplication::processEvents();
        QCOMPARE(tv.VisibleRowCount(), 1);
        QCOMPARE(tv.verticalScrollBar()->maximum(), 0);
        QCOMPARE(tv.GetNodeAt(1, 1), root);
        tv.viewport()->grab();
    }

    void keyboard() {
        TMyTreeView tv;
        tv.resize(300, 5 * tv.RowHeight() + 4 + 2 * tv.frameWidth());
        TMyTreeNode* root = tv.AddTopLevel(QStringLiteral("库"));
        TMyTreeNode* a = tv.AddChild(root, QStringLiteral("A"));
        TMyTreeNode* a1 = tv.AddChild(a, QStringLiteral("A1"));
        TMyTreeNode* a2 = tv.AddChild(a, QStringLiteral("A2"));
        TMyTreeNode* a2a = tv.AddChild(a2, QStringLiteral("A2a"));
        TMyTreeNode* b = tv.AddChild(root, QStringLiteral("B"));
        TMyTreeNode* c = tv.AddChild(root, QStringLiteral("C"));
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        tv.setFocus();
        root->SetSelected(true);
        QSignalSpy changes(&tv, &TMyTreeView::Change);
        const auto press = [&tv](Qt::Key key) { QTest::keyClick(&tv, key); };

        press(Qt::Key_Right); // opens the root
        QVERIFY(root->Expanded());
        QCOMPARE(tv.Selected(), root);
        press(Qt::Key_Right); // to the first child
        QCOMPARE(tv.Selected(), a);
        press(Qt::Key_Down); // A is closed: on to B
        QCOMPARE(tv.Selected(), b);
        press(Qt::Key_Up);
        press(Qt::Key_Plus);
        QVERIFY(a->Expanded());
        press(Qt::Key_Down);
        QCOMPARE(tv.Selected(), a1);
        press(Qt::Key_Left); // a leaf: up to its parent
        QCOMPARE(tv.Selected(), a);
        press(Qt::Key_Left); // open: closes
        QVERIFY(!a->Expanded());
        press(Qt::Key_Asterisk); // opens everything below
        QVERIFY(a->Expanded() && a2->Expanded());
        press(Qt::Key_End);
        QCOMPARE(tv.Selected(), c);
        QVERIFY(tv.viewport()->rect().contains(tv.visualItemRect(c).center()));
        press(Qt::Key_Home);
        QCOMPARE(tv.Selected(), root);
        press(Qt::Key_PageDown); // five rows in sight: four rows down
        QCOMPARE(tv.Selected(), a2a);
        press(Qt::Key_PageDown);
        QCOMPARE(tv.Selected(), c);
        press(Qt::Key_PageUp);
        QCOMPARE(tv.Selected(), a1);
        press(Qt::Key_Down);
        press(Qt::Key_Minus);
        QVERIFY(!a2->Expanded());
        QTest::keyClicks(&tv, QStringLiteral("b"));
        QCOMPARE(tv.Selected(), b);
        QCOMPARE(changes.size(), 12);
        QCOMPARE(changes.last().at(0).value<TMyTreeNode*>(), b);
        // Keys the tree does not use go on to the window (shortcuts, the menu key).
        QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
        QCoreApplication::sendEvent(&tv, &menuKey);
        QVERIFY(!menuKey.isAccepted());
    }

    void expandButtonAndDoubleClick() {
        TMyTreeView tv;
        tv.resize(200, 300);
        TMyTreeNode* root = tv.AddTopLevel(QStringLiteral("库"));
        TMyTreeNode* a = tv.AddChild(root, QStringLiteral("A"));
        tv.AddChild(a, QStringLiteral("A1"));
        TMyTreeNode* b = tv.AddChild(root, QStringLiteral("B"));
        root->SetExpanded(true);
        tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tv));
        b->SetSelected(true);
        QWidget* vp = tv.viewport();
        // The button sits in the node's own indentation step.
        const int y = tv.visualItemRect(a).center().y();
        const QPoint button(a->Level() * tv.Indent() + tv.Indent() / 2, y);
        QTest::mouseClick(vp, Qt::LeftButton, {}, button);
        QVERIFY(a->Expanded());
        QCOMPARE(tv.Selected(), b); // the button does not select
        QTest::mouseClick(vp, Qt::LeftButton, {}, button);
        QVERIFY(!a->Expanded());
        // A double click on the label selects, opens a node with children and reports.
        QSignalSpy dbl(&tv, &TMyTreeView::DblClick);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, tv.visualItemRect(a).center());
        QCOMPARE(tv.Selected(), a);
        QVERIFY(a->Expanded());
        QCOMPARE(dbl.size(), 1);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, tv.visualItemRect(b).center());
        QCOMPARE(tv.Selected(), b);
        QCOMPARE(dbl.size(), 2);
        // Below the last row nothing is hit and the selection stays.
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(5, vp->height() - 2));
        QCOMPARE(tv.Selected(), b);
    }
};

QTEST_MAIN(tst_MyTVRows)
#include "tst_MyTVRows.moc"
