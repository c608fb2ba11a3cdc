// The tree control: node links, the node collection, expansion, selection, mouse and drag
// behaviour, pictures.
#include "DataStruc.h"
#include "MyTV.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// root
//   A            (folder)
//     A1
//     A2         (folder)
//       A2a
//   B
//   C            (folder, no children)
struct Fixture {
    TMyTreeView tv;
    TMyTreeNode *root, *a, *a1, *a2, *a2a, *b, *c;
    Fixture() {
        tv.resize(300, 400);
        root = tv.AddTopLevel(QStringLiteral("库"));
        a = tv.AddChild(root, QStringLiteral("A"));
        a1 = tv.AddChild(a, QStringLiteral("A1"));
        a2 = tv.AddChild(a, QStringLiteral("A2"));
        a2a = tv.AddChild(a2, QStringLiteral("A2a"));
        b = tv.AddChild(root, QStringLiteral("B"));
        c = tv.AddChild(root, QStringLiteral("C"));
    }
    QStringList preOrder() {
        QStringList out;
        for (int i = 0; i < tv.ItemsCount(); ++i)
            out << tv.ItemAt(i)->Text();
        return out;
    }
    QPoint centreOf(TMyTreeNode* node) { return tv.visualItemRect(node).center(); }
};

TMyTreeNode* nodeAtOrNull(TMyTreeView& tv, int i) {
    try {
        return tv.ItemAt(i);
    } catch (const ETreeViewError&) {
        return nullptr;
    }
}

} // namespace

class tst_MyTV : public QObject {
    Q_OBJECT
private slots:
    void collectionShape() {
        Fixture f;
        QCOMPARE(f.tv.ItemsCount(), 7);
        QCOMPARE(f.preOrder(),
                 QStringList({u"库"_qs, u"A"_qs, u"A1"_qs, u"A2"_qs, u"A2a"_qs, u"B"_qs, u"C"_qs}));
        QCOMPARE(f.tv.ItemAt(0), f.root);
        QCOMPARE(f.root->Level(), 0);
        QCOMPARE(f.root->Parent(), nullptr);
        QCOMPARE(f.a2a->Level(), 3);
        QCOMPARE(f.a2a->Parent(), f.a2);
        QCOMPARE(f.b->Index(), 1);
        QCOMPARE(f.a->Count(), 2);
        QCOMPARE(f.a->Item(1), f.a2);
        QCOMPARE(f.a->Item(2), nullptr);
        QCOMPARE(f.a->Item(-1), nullptr);
        // Out of range absolute indexes fail, also after a cached walk.
        for (int bad : {-1, 7, 100}) {
            QVERIFY_THROWS_EXCEPTION(ETreeViewError, f.tv.ItemAt(bad));
            f.tv.ItemAt(6);
        }
        try {
            f.tv.ItemAt(7);
        } catch (const ETreeViewError& e) {
            QCOMPARE(QString::fromLatin1(e.what()), u"Invalid index"_qs);
        }
    }

    void absoluteIndexFollowsChanges() {
        Fixture f;
        // Walks backwards and jumps around the cache, then the tree changes under it.
        QCOMPARE(f.tv.ItemAt(5), f.b);
        QCOMPARE(f.tv.ItemAt(4), f.a2a);
        QCOMPARE(f.tv.ItemAt(3), f.a2);
        QCOMPARE(f.tv.ItemAt(6), f.c);
        QCOMPARE(f.tv.ItemAt(1), f.a);
        TMyTreeNode* first = f.tv.Insert(f.a1, QStringLiteral("A0"));
        QCOMPARE(first->Index(), 0);
        QCOMPARE(f.a1->Index(), 1);
        QCOMPARE(f.a2->Index(), 2);
        QCOMPARE(f.tv.ItemAt(2), first);
        QCOMPARE(f.tv.ItemsCount(), 8);
        f.tv.AddChild(f.c, QStringLiteral("C1"));
        QCOMPARE(f.tv.ItemAt(8)->Text(), u"C1"_qs);
        f.a->Delete();
        QCOMPARE(f.preOrder(), QStringList({u"库"_qs, u"B"_qs, u"C"_qs, u"C1"_qs}));
        QVERIFY(!nodeAtOrNull(f.tv, 4));
        f.tv.Clear();
        QCOMPARE(f.tv.ItemsCount(), 0);
        QVERIFY_THROWS_EXCEPTION(ETreeViewError, f.tv.ItemAt(0));
    }

    void largeTreeMatchesPreOrder() {
        // A wide and deep tree: the index walk agrees with a recursive pre-order walk,
        // forwards and backwards.
        TMyTreeView tv;
        TMyTreeNode* root = tv.AddTopLevel(QStringLiteral("r"));
        std::vector<TMyTreeNode*> open{root};
        for (int i = 0; i < 3000; ++i) {
            TMyTreeNode* n = tv.AddChild(open[size_t(i * 7919) % open.size()], QString::number(i));
            if (i % 5 == 0)
                open.push_back(n);
        }
        std::vector<TMyTreeNode*> expected;
        const auto walk = [&expected](TMyTreeNode* n, const auto& self) -> void {
            expected.push_back(n);
            for (int i = 0; i < n->Count(); ++i)
                self(n->Item(i), self);
        };
        walk(root, walk);
        QCOMPARE(tv.ItemsCount(), int(expected.size()));
        for (int i = 0; i < tv.ItemsCount(); ++i)
            QCOMPARE(tv.ItemAt(i), expected[size_t(i)]);
        for (int i = tv.ItemsCount() - 1; i >= 0; --i)
            QCOMPARE(tv.ItemAt(i), expected[size_t(i)]);
    }

    void childrenByLabelFollowChanges() {
        // The index of the children's labels agrees with a walk of the children after each
        // change, in a view and off one.
        Fixture f;
        TMyTreeNode* detached = new TMyTreeNode(QStringLiteral("off"));
        const auto agrees = [&](const TMyTreeNode* parent) {
            for (const QString& label : {u"A"_qs, u"A1"_qs, u"A2"_qs, u"B"_qs, u"X"_qs}) {
                std::vector<TMyTreeNode*> walked;
                for (int i = 0; i < parent->Count(); ++i)
                    if (parent->Item(i)->Text() == label)
                        walked.push_back(parent->Item(i));
                std::vector<TMyTreeNode*> indexed = parent->ChildrenNamed(label);
                std::sort(walked.begin(), walked.end());
                std::sort(indexed.begin(), indexed.end());
                if (indexed != walked)
                    return false;
            }
            return true;
        };
        QVERIFY(agrees(f.root)); // makes the index
        QVERIFY(agrees(detached));
        const std::function<void()> steps[] = {
            [&] { f.tv.AddChild(f.root, QStringLiteral("X")); },
            [&] { f.tv.Insert(f.b, QStringLiteral("X")); },
            [&] { f.b->SetText(QStringLiteral("X")); },
            [&] { f.a->SetText(QStringLiteral("B")); },
            [&] { f.root->Item(0)->Delete(); },
            [&] { f.c->Delete(); },
            [&] { detached->AddDetachedChild(QStringLiteral("X")); },
            [&] { detached->AddDetachedChild(QStringLiteral("A")); },
            [&] { detached->Item(0)->SetText(QStringLiteral("A")); },
            [&] { detached->Item(1)->Delete(); },
        };
        for (const auto& step : steps) {
            step();
            QVERIFY(agrees(f.root));
            QVERIFY(agrees(detached));
        }
        delete detached;
    }

    void linksArePlainFields() {
        Fixture f;
        TCodeOb record;
        tcxlist list;
        f.a->ID = 12;
        f.a->ChildList = &list;
        f.a->CodeOb = &record;
        f.a->SetSelected(true);
        f.a->SetExpanded(true);
        f.a->SetText(QStringLiteral("改名"));
        f.a->SetImages(ImgTree::FolderClosed, ImgTree::FolderOpen);
        f.a->SetExpanded(false);
        QCOMPARE(f.a->ID, 12);
        QCOMPARE(f.a->ChildList, &list);
        QCOMPARE(f.a->CodeOb, &record);
        // Deleting the node or clearing the tree leaves the records alone.
        f.a->Delete();
        f.tv.Clear();
        QCOMPARE(record.classInfo().name, QByteArrayView("TCodeOb"));
        QCOMPARE(list.Count(), 0);
        // A new node starts without links.
        TMyTreeNode* fresh = f.tv.AddTopLevel(QStringLiteral("新"));
        QCOMPARE(fresh->ID, 0);
        QCOMPARE(fresh->ChildList, nullptr);
        QCOMPARE(fresh->CodeOb, nullptr);
        QCOMPARE(fresh->ImageIndex(), 0);
        QCOMPARE(fresh->SelectedIndex(), 0);
    }

    void expandingNodesWithoutChildren() {
        Fixture f;
        f.c->SetExpanded(true);
        QVERIFY(!f.c->Expanded());
        TMyTreeNode* c1 = f.tv.AddChild(f.c, QStringLiteral("C1"));
        QVERIFY(!f.c->Expanded());
        // Full expand opens only nodes with children; a leaf given a child later stays shut.
        f.tv.FullExpand();
        QVERIFY(f.root->Expanded() && f.a->Expanded() && f.a2->Expanded() && f.c->Expanded());
        QVERIFY(!f.b->Expanded() && !f.a1->Expanded() && !c1->Expanded());
        f.tv.AddChild(f.b, QStringLiteral("B1"));
        QVERIFY(!f.b->Expanded());
        f.tv.FullCollapse();
        for (int i = 0; i < f.tv.ItemsCount(); ++i)
            QVERIFY(!f.tv.ItemAt(i)->Expanded());
    }

    void selectingOpensAncestorsAndReports() {
        Fixture f;
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        QVERIFY(!f.a->Expanded());
        f.a2a->SetSelected(true);
        QVERIFY(f.root->Expanded() && f.a->Expanded() && f.a2->Expanded());
        QCOMPARE(f.tv.Selected(), f.a2a);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<TMyTreeNode*>(), f.a2a);
        // A child appended under a closed folder leaves it closed until it is selected.
        f.tv.FullCollapse();
        TMyTreeNode* b1 = f.tv.AddChild(f.b, QStringLiteral("B1"));
        QVERIFY(!f.b->Expanded());
        changes.clear();
        b1->SetSelected(true);
        QVERIFY(f.b->Expanded());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<TMyTreeNode*>(), b1);
        // Setting false clears only when this node holds the selection.
        f.a->SetSelected(false);
        QCOMPARE(f.tv.Selected(), b1);
        b1->SetSelected(false);
        QCOMPARE(f.tv.Selected(), nullptr);
        QCOMPARE(changes.last().at(0).value<TMyTreeNode*>(), nullptr);
    }

    void closingAFolderTakesTheSelection() {
        Fixture f;
        f.a2a->SetSelected(true);
        f.a->SetExpanded(false);
        QCOMPARE(f.tv.Selected(), f.a);
        f.a2a->SetSelected(true);
        f.tv.FullCollapse();
        QCOMPARE(f.tv.Selected(), f.root);
    }

    void deletingTheSelectionMovesIt() {
        Fixture f;
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        f.a->SetSelected(true);
        f.a->Delete(); // with its subtree
        QCOMPARE(f.tv.ItemsCount(), 3);
        QCOMPARE(f.tv.Selected(), f.b);
        QCOMPARE(changes.last().at(0).value<TMyTreeNode*>(), f.b);
        TMyTreeNode* d = f.tv.AddChild(f.root, QStringLiteral("D"));
        f.c->SetSelected(true);
        f.c->Delete(); // between two siblings: the next one takes over
        QCOMPARE(f.tv.Selected(), d);
        d->Delete(); // the last child: the previous sibling takes over
        QCOMPARE(f.tv.Selected(), f.b);
        f.b->Delete(); // the only child: the parent takes over
        QCOMPARE(f.tv.Selected(), f.root);
        QVERIFY(!f.root->HasChildren());
        changes.clear();
        f.tv.Clear();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<TMyTreeNode*>(), nullptr);
    }

    void mouse() {
        Fixture f;
        f.tv.FullExpand();
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        QWidget* vp = f.tv.viewport();
        // The whole row finds the node: indentation, label, space right of it.
        const QRect r = f.tv.visualItemRect(f.a2a);
        QCOMPARE(f.tv.GetNodeAt(1, r.center().y()), f.a2a);
        QCOMPARE(f.tv.GetNodeAt(r.center()), f.a2a);
        QCOMPARE(f.tv.GetNodeAt(vp->width() - 2, r.center().y()), f.a2a);
        const QRect last = f.tv.visualItemRect(f.c);
        QCOMPARE(f.tv.GetNodeAt(5, last.bottom() + 10), nullptr);

        f.b->SetSelected(true);
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        QTest::mouseClick(vp, Qt::RightButton, {}, f.centreOf(f.a1));
        QCOMPARE(f.tv.Selected(), f.b);
        QCOMPARE(changes.size(), 0);
        // A press selects the node under it before any drag can start.
        QTest::mousePress(vp, Qt::LeftButton, {}, f.centreOf(f.a1));
        QCOMPARE(f.tv.Selected(), f.a1);
        QCOMPARE(changes.size(), 1);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, f.centreOf(f.a1));

        QSignalSpy dbl(&f.tv, &TMyTreeView::DblClick);
        QTest::mouseDClick(vp, Qt::LeftButton, {}, f.centreOf(f.b));
        QCOMPARE(dbl.size(), 1);
    }

    void dropHighlight() {
        Fixture f;
        f.tv.FullExpand();
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        f.b->SetSelected(true);
        bool acceptNext = false;
        QList<QPoint> asked;
        connect(&f.tv, &TMyTreeView::DragOver, this, [&](QWidget*, QPoint pos, bool* accept) {
            asked << pos;
            *accept = acceptNext;
        });
        QSignalSpy drops(&f.tv, &TMyTreeView::DragDrop);
        QMimeData mime;
        mime.setData(TMyTreeView::NodeMimeType(), QByteArray());
        const QPointF at = f.centreOf(f.a2);
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.tv.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.tv.viewport(), &move);
        // A row that would not take the drop is not highlighted; the selection stays.
        QCOMPARE(f.tv.DropTarget(), nullptr);
        QVERIFY(!move.isAccepted());
        QCOMPARE(f.tv.Selected(), f.b);
        QCOMPARE(asked.size(), 1);
        // The drop comes all the same (it goes to the control under the cursor): refused.
        QDropEvent refused(at, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.tv.viewport(), &refused);
        QVERIFY(!refused.isAccepted());
        QCOMPARE(drops.size(), 0);

        acceptNext = true;
        QCoreApplication::sendEvent(f.tv.viewport(), &enter);
        QCoreApplication::sendEvent(f.tv.viewport(), &move);
        QCOMPARE(f.tv.DropTarget(), f.a2);
        QVERIFY(move.isAccepted());
        QCOMPARE(f.tv.Selected(), f.b);
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(f.tv.viewport(), &leave);
        QCOMPARE(f.tv.DropTarget(), nullptr);
        QCoreApplication::sendEvent(f.tv.viewport(), &enter);
        QCOMPARE(f.tv.DropTarget(), f.a2); // back over the node that had it

        // The highlight shows while the drop is carried out and goes with it, whatever the
        // drop did (here: nothing, as a refused move or a drop of skipped files does).
        const QPointF over = f.centreOf(f.c);
        QDragMoveEvent move2(over.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.tv.viewport(), &move2);
        QVERIFY(move2.isAccepted());
        TMyTreeNode* duringDrop = nullptr;
        connect(&f.tv, &TMyTreeView::DragDrop, this,
                [&](QWidget*, QPoint) { duringDrop = f.tv.DropTarget(); });
        QDropEvent drop(over, Qt::MoveAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.tv.viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drops.size(), 1);
        QCOMPARE(drops.at(0).at(1).toPoint(), over.toPoint());
        QCOMPARE(duringDrop, f.c);
        QCOMPARE(f.tv.DropTarget(), nullptr);
        QCOMPARE(f.tv.Selected(), f.b);
        // A later drag entering starts without a highlight.
        QCoreApplication::sendEvent(f.tv.viewport(), &enter);
        QCOMPARE(f.tv.DropTarget(), nullptr);

        // Foreign data is not taken at all.
        QMimeData text;
        text.setText(QStringLiteral("x"));
        QDragEnterEvent foreign(at.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, {});
        QCoreApplication::sendEvent(f.tv.viewport(), &foreign);
        QVERIFY(!foreign.isAccepted());
    }

    // With the keyboard, the row it acts on shows: the tree draws it otherwise than without
    // the keyboard, and coming in by Tab scrolls it into view. Shift+F10 opens the popup
    // menu as the menu key does.
    // Several nodes: Ctrl+click adds and takes out, Shift+click and Shift+arrows select the
    // shown rows from the anchor, a plain click or key selects one alone again; the node
    // clicked last holds the selection and Change names it.
    void multiSelectionByMouseAndKeys() {
        Fixture f;
        f.tv.SetMultiSelect(true);
        f.tv.FullExpand();
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        QWidget* vp = f.tv.viewport();
        const auto names = [&f] {
            QStringList out;
            for (const TMyTreeNode* n : f.tv.SelectedNodes())
                out << n->Text();
            return out;
        };
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        QTest::mouseClick(vp, Qt::LeftButton, {}, f.centreOf(f.b));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.centreOf(f.a1));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.centreOf(f.a2a));
        // In tree order, whatever the order of the clicks.
        QCOMPARE(names(), QStringList({u"A1"_qs, u"A2a"_qs, u"B"_qs}));
        QCOMPARE(f.tv.Selected(), f.a2a);
        QCOMPARE(changes.size(), 3);
        QVERIFY(f.b->InSelection() && !f.b->Selected());
        QVERIFY(f.tv.CheckSelection());
        // Ctrl+click takes a node out again; the one holding the selection passes it on.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.centreOf(f.a1));
        QCOMPARE(names(), QStringList({u"A2a"_qs, u"B"_qs}));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.centreOf(f.a2a));
        QCOMPARE(names(), QStringList{u"B"_qs});
        QCOMPARE(f.tv.Selected(), f.b);
        // The last one stays.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.centreOf(f.b));
        QCOMPARE(names(), QStringList{u"B"_qs});

        // Shift+click: the rows from the anchor (B, clicked last) up to A1.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, f.centreOf(f.a1));
        QCOMPARE(names(), QStringList({u"A1"_qs, u"A2"_qs, u"A2a"_qs, u"B"_qs}));
        QCOMPARE(f.tv.Selected(), f.a1);
        // A second Shift+click starts at the same anchor.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, f.centreOf(f.c));
        QCOMPARE(names(), QStringList({u"B"_qs, u"C"_qs}));
        QVERIFY(f.tv.CheckSelection());

        // A press on a selected node keeps the others (a drag takes them all); the release
        // without a drag selects that node alone.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, f.centreOf(f.a2));
        QTest::mousePress(vp, Qt::LeftButton, {}, f.centreOf(f.a2a));
        QCOMPARE(f.tv.SelectedCount(), 3);
        QCOMPARE(f.tv.Selected(), f.a2a);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, f.centreOf(f.a2a));
        QCOMPARE(names(), QStringList{u"A2a"_qs});

        // Shift+arrows from the anchor, either way; a plain arrow selects one alone.
        f.tv.setFocus();
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ShiftModifier);
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(names(), QStringList({u"A1"_qs, u"A2"_qs, u"A2a"_qs}));
        QTest::keyClick(&f.tv, Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(names(), QStringList({u"A2a"_qs, u"B"_qs, u"C"_qs}));
        QCOMPARE(f.tv.Selected(), f.c);
        QTest::keyClick(&f.tv, Qt::Key_Up);
        QCOMPARE(names(), QStringList{u"B"_qs});
        QVERIFY(f.tv.CheckSelection());

        // Without multi-selection the modifiers change nothing: one node, as before.
        f.tv.SetMultiSelect(false);
        QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, f.centreOf(f.a1));
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(names(), QStringList{u"A2"_qs});
    }

    // Rows apart by the keyboard: Ctrl with the arrow, Home, End and page keys moves the
    // keyboard's row alone, Ctrl+Space takes it in or out; a plain key still selects one
    // alone, Shift+arrow extends from the anchor, and without multi-selection Ctrl+arrow
    // scrolls as before. The tree takes no input method, which would claim Ctrl+Space.
    void multiSelectionByKeysAlone() {
        Fixture f;
        f.tv.SetMultiSelect(true);
        f.tv.FullExpand(); // rows: 库 A A1 A2 A2a B C
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        f.tv.setFocus();
        QVERIFY(!f.tv.testAttribute(Qt::WA_InputMethodEnabled));
        const auto names = [&f] {
            QStringList out;
            for (const TMyTreeNode* n : f.tv.SelectedNodes())
                out << n->Text();
            return out;
        };
        f.a->SetSelected(true);
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(f.tv.Current(), f.a2);
        QCOMPARE(names(), QStringList{u"A"_qs});
        QCOMPARE(changes.size(), 0);
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(names(), QStringList({u"A"_qs, u"A2"_qs}));
        QCOMPARE(f.tv.Selected(), f.a2);
        QTest::keyClick(&f.tv, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(names(), QStringList({u"A"_qs, u"A2"_qs, u"C"_qs}));
        QCOMPARE(changes.size(), 2);
        QVERIFY(f.tv.CheckSelection());

        // Taking rows out: one kept beside, then the one holding the selection, which passes
        // it on while the keyboard stays on the row taken out.
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(f.tv.Current(), f.a2);
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(names(), QStringList({u"A"_qs, u"C"_qs}));
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(f.tv.Current(), f.c);
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(names(), QStringList{u"A"_qs});
        QCOMPARE(f.tv.Selected(), f.a);
        QCOMPARE(f.tv.Current(), f.c);
        QVERIFY(f.tv.CheckSelection());

        // A plain arrow goes on from the keyboard's row and selects one alone again.
        QTest::keyClick(&f.tv, Qt::Key_Up);
        QCOMPARE(names(), QStringList{u"B"_qs});
        QCOMPARE(f.tv.Current(), f.b);

        // Without multi-selection Ctrl+arrow scrolls and leaves the row.
        f.tv.SetMultiSelect(false);
        f.tv.resize(300, 3 * f.tv.RowHeight() + 2 * f.tv.frameWidth());
        f.root->SetSelected(true);
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(f.tv.Current(), f.root);
        QCOMPARE(f.tv.verticalScrollBar()->value(), 1);
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(names(), QStringList{u"库"_qs});
    }

    // The nodes kept beside the selection follow the tree: a deleted one goes, a folder
    // closed over them takes them out, and when the node holding the selection is deleted
    // another selected node takes it.
    void multiSelectionFollowsTheTree() {
        Fixture f;
        f.tv.SetMultiSelect(true);
        f.tv.FullExpand();
        f.tv.SelectNodes({f.a1, f.a2a, f.b, f.c}, f.b);
        QCOMPARE(f.tv.SelectedCount(), 4);
        QCOMPARE(f.tv.Selected(), f.b);
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        f.b->Delete();
        QVERIFY(f.tv.CheckSelection());
        QCOMPARE(f.tv.SelectedCount(), 3);
        QCOMPARE(f.tv.Selected(), f.c);
        QCOMPARE(changes.size(), 1);
        f.a2->Delete(); // A2a with it
        QCOMPARE(f.tv.SelectedNodes(), (QList<TMyTreeNode*>{f.a1, f.c}));
        f.a->SetExpanded(false);
        QVERIFY(f.tv.CheckSelection());
        QCOMPARE(f.tv.SelectedNodes(), QList<TMyTreeNode*>{f.c});
        // Selecting nodes opens the folders above them; a plain select keeps one.
        f.a->SetExpanded(false);
        f.tv.SelectNodes({f.a1, f.c});
        QVERIFY(f.a->Expanded());
        QCOMPARE(f.tv.Selected(), f.a1);
        QCOMPARE(f.tv.SelectedCount(), 2);
        f.root->SetSelected(true);
        QCOMPARE(f.tv.SelectedNodes(), QList<TMyTreeNode*>{f.root});
        // A filter takes out what it hides; ending it for a command keeps what was picked.
        f.tv.SelectNodes({f.a1, f.c});
        f.tv.SetFilter(u"A"_qs);
        QCOMPARE(f.tv.SelectedNodes(), QList<TMyTreeNode*>{f.a1});
        f.tv.SelectNodes({f.a1, f.a});
        f.tv.ClearFilter(false);
        QCOMPARE(f.tv.SelectedNodes(), (QList<TMyTreeNode*>{f.a, f.a1}));
        QVERIFY(f.tv.CheckSelection());
        f.tv.Clear();
        QCOMPARE(f.tv.SelectedCount(), 0);
    }

    void keyboardRow() {
        QWidget window;
        auto* before = new QLineEdit(&window);
        auto* tv = new TMyTreeView(&window);
        before->setGeometry(0, 0, 200, 20);
        tv->setGeometry(0, 30, 200, 120);
        TMyTreeNode* root = tv->AddTopLevel(QStringLiteral("库"));
        TMyTreeNode* last = nullptr;
        for (int i = 0; i < 60; ++i)
            last = tv->AddChild(root, QStringLiteral("节点%1").arg(i));
        root->SetExpanded(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        last->SetSelected(true);
        tv->verticalScrollBar()->setValue(0);
        before->setFocus();
        QVERIFY(!tv->viewport()->rect().intersects(tv->visualItemRect(last)));
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tv);
        QTRY_VERIFY(tv->viewport()->rect().contains(tv->visualItemRect(last)));
        const QRect row = tv->visualItemRect(last);
        const QImage focused = tv->viewport()->grab(row).toImage();
        before->setFocus();
        const QImage unfocused = tv->viewport()->grab(row).toImage();
        QVERIFY(focused != unfocused);

        QMenu menu;
        menu.addAction(QStringLiteral("复制"));
        tv->SetPopupMenu(&menu);
        tv->setFocus();
        QTest::keyClick(tv, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu.isVisible());
        menu.hide();
    }

    void pictures() {
        for (int i = 0; i < ImgTree::Count; ++i) {
            const QIcon& icon = ImgTree::icon(i);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(i)));
            const QImage small = icon.pixmap(QSize(16, 16), 1.0).toImage();
            const QImage large = icon.pixmap(QSize(16, 16), 2.0).toImage();
            QCOMPARE(small.size(), QSize(16, 16));
            QCOMPARE(large.size(), QSize(32, 32)); // drawn for the screen, not scaled up
            // A transparent background with a picture on it.
            QCOMPARE(qAlpha(large.pixel(0, 0)), 0);
            int drawn = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    drawn += qAlpha(large.pixel(x, y)) > 0;
            QVERIFY(drawn > 100);
        }
        QVERIFY(ImgTree::icon(ImgTree::Count).isNull());
        // One icon per pair: the node picture normally, the other while selected.
        const QIcon& doc = ImgTree::nodeIcon(ImgTree::WordDoc, ImgTree::TickedSheet);
        QCOMPARE(&doc, &ImgTree::nodeIcon(ImgTree::WordDoc, ImgTree::TickedSheet));
        QCOMPARE(doc.pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage(),
                 ImgTree::icon(ImgTree::WordDoc).pixmap(QSize(16, 16), 1.0).toImage());
        QCOMPARE(doc.pixmap(QSize(16, 16), 1.0, QIcon::Selected).toImage(),
                 ImgTree::icon(ImgTree::TickedSheet).pixmap(QSize(16, 16), 1.0).toImage());
    }

    void copyNodeRecord() {
        RegisterDataClasses();
        QVERIFY(!CopyNodeRecord(nullptr));
        TMyTreeNode node(QStringLiteral("x"));
        QVERIFY(!CopyNodeRecord(&node));
        TCodeOb folder;
        folder.Mc = "F";
        folder.ChildList = std::make_unique<tcxlist>();
        auto doc = std::make_unique<TCodeOb>();
        doc->Mc = "D";
        doc->ID = 7;
        doc->NodeStyle = TDocType::DtDoc;
        folder.ChildList->AddOb(std::move(doc));
        node.CodeOb = &folder;
        std::unique_ptr<TCxOb> copy = CopyNodeRecord(&node);
        auto* f = dynamic_cast<TCodeOb*>(copy.get());
        QVERIFY(f && f != &folder);
        QCOMPARE(f->Mc, QByteArray("F"));
        QVERIFY(f->ChildList && f->ChildList.get() != folder.ChildList.get());
        auto* d = TCodeList::GetObject(f->ChildList.get(), 0);
        QVERIFY(d && d != folder.ChildList->at(0));
        QCOMPARE(d->ID, 7);
    }
};

QTEST_MAIN(tst_MyTV)
#include "tst_MyTV.moc"
