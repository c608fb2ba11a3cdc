// The tree control as assistive technology sees it: the tree and its rows, their names,
// states and places, the actions on them, the events sent on changes, and interfaces that
// go with their nodes.
#include "MyTV.h"
#include "MyTVAccessible.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

// root          (open)
//   A           (folder, open)
//     A1
//     A2        (folder, closed)
//       A2a
//   B
//   C1 .. C6
// The window shows four rows; the rest are scrolled out.
struct Fixture {
    TMyTreeView tv;
    TMyTreeNode *root, *a, *a1, *a2, *a2a, *b;
    std::vector<TMyTreeNode*> cs;
    Fixture() {
        root = tv.AddTopLevel(QStringLiteral("库"));
        a = tv.AddChild(root, QStringLiteral("A"));
        a1 = tv.AddChild(a, QStringLiteral("A1"));
        a2 = tv.AddChild(a, QStringLiteral("A2"));
        a2a = tv.AddChild(a2, QStringLiteral("A2a"));
        b = tv.AddChild(root, QStringLiteral("B"));
        for (int i = 1; i <= 6; ++i)
            cs.push_back(tv.AddChild(root, QStringLiteral("C%1").arg(i)));
        root->SetExpanded(true);
        a->SetExpanded(true);
        tv.resize(300, 4 * tv.RowHeight() + 2 * tv.frameWidth());
    }
    QAccessibleInterface* tree() { return QAccessible::queryAccessibleInterface(&tv); }
    // The interface of a shown node, found as a reader finds it: by row.
    QAccessibleInterface* item(TMyTreeNode* node) {
        for (int row = 0; row < tv.VisibleRowCount(); ++row)
            if (tv.VisibleRowAt(row) == node)
                return tree()->child(row);
        return nullptr;
    }
};

// What the recorder saw: the event, the label of the row it is about (empty for the
// tree itself) and, for row changes, the first and last row.
struct Seen {
    QAccessible::Event type;
    QString name;
    int first = -1;
    int last = -1;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen>* seen = nullptr;

void recordEvent(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    Seen s{event->type(), {}};
    if (iface && iface->role() == QAccessible::TreeItem)
        s.name = iface->text(QAccessible::Name);
    if (event->type() == QAccessible::TableModelChanged) {
        auto* change = static_cast<QAccessibleTableModelChangeEvent*>(event);
        s.first = change->firstRow();
        s.last = change->lastRow();
    }
    if (event->type() == QAccessible::StateChanged) {
        // Opening and closing is the only state change the control reports.
        const QAccessible::State changed =
            static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        if (!changed.expanded || !changed.collapsed)
            s.type = QAccessible::InvalidEvent;
    }
    if (seen)
        seen->push_back(s);
}

// Records the control's events while it lives, with the accessibility layer switched on as
// a screen reader's bridge switches it on.
struct EventLog {
    std::vector<Seen> events;
    TAccessibleEventRoute previous;
    explicit EventLog(bool active = true) {
        seen = &events;
        previous = SetTreeAccessibleEventRoute(recordEvent);
        QAccessible::setActive(active);
    }
    ~EventLog() {
        QAccessible::setActive(false);
        SetTreeAccessibleEventRoute(previous);
        seen = nullptr;
    }
    std::vector<Seen> take() { return std::exchange(events, {}); }
};

char* toString(const std::vector<Seen>& events) {
    QStringList out;
    for (const Seen& s : events)
        out << QStringLiteral("%1 %2 %3..%4").arg(int(s.type)).arg(s.name).arg(s.first).arg(s.last);
    return qstrdup(out.join(u"; ").toUtf8().constData());
}

} // namespace

class tst_MyTVAccessible : public QObject {
    Q_OBJECT
private slots:
    void treeExposesShownRows() {
        Fixture f;
        QAccessibleInterface* tree = f.tree();
        QVERIFY(tree && tree->isValid());
        QCOMPARE(tree->role(), QAccessible::Tree);
        QCOMPARE(tree->childCount(), f.tv.VisibleRowCount());
        QCOMPARE(tree->childCount(), 11); // A2a is under a closed folder
        QVERIFY(tree->tableInterface());
        QCOMPARE(tree->tableInterface()->rowCount(), 11);
        for (int row = 0; row < tree->childCount(); ++row) {
            QAccessibleInterface* item = tree->child(row);
            QVERIFY(item && item->isValid());
            QCOMPARE(item->role(), QAccessible::TreeItem);
            QCOMPARE(item->text(QAccessible::Name), f.tv.VisibleRowAt(row)->Text());
            QCOMPARE(item->parent(), tree);
            QCOMPARE(tree->indexOfChild(item), row);
            QCOMPARE(item->tableCellInterface()->rowIndex(), row);
            QCOMPARE(item->childCount(), 0);
            QCOMPARE(tree->child(row), item); // made once, found again
        }
        QVERIFY(!tree->child(-1));
        QVERIFY(!tree->child(tree->childCount()));

        // The row's rectangle on screen, and the row found at a point in it.
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        QAccessibleInterface* a1 = f.item(f.a1);
        const QRect local = f.tv.visualItemRect(f.a1);
        QCOMPARE(a1->rect(), QRect(f.tv.viewport()->mapToGlobal(local.topLeft()), local.size()));
        QCOMPARE(tree->childAt(a1->rect().center().x(), a1->rect().center().y()), a1);

        // Opening and closing moves the rows after; an item keeps its node, not its row.
        QAccessibleInterface* b = f.item(f.b);
        QCOMPARE(tree->indexOfChild(b), 4);
        f.a2->SetExpanded(true);
        QCOMPARE(tree->childCount(), 12);
        QCOMPARE(tree->indexOfChild(b), 5);
        QCOMPARE(b->text(QAccessible::Name), u"B"_qs);
        f.a->SetExpanded(false);
        QCOMPARE(tree->indexOfChild(b), 2);
        QAccessibleInterface* a2 = f.item(f.a2);
        QVERIFY(!a2);
    }

    void itemStates() {
        Fixture f;
        f.tv.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.tv));
        QAccessibleInterface* a = f.item(f.a);
        QAccessibleInterface* a1 = f.item(f.a1);
        QAccessibleInterface* a2 = f.item(f.a2);
        QAccessibleInterface* c6 = f.item(f.cs.back());

        QAccessible::State st = a->state();
        QVERIFY(st.expandable && st.expanded && !st.collapsed);
        QVERIFY(st.selectable && st.focusable && !st.selected && !st.focused);
        QVERIFY(!st.offscreen && !st.invisible);
        st = a2->state();
        QVERIFY(st.expandable && !st.expanded && st.collapsed);
        st = a1->state();
        QVERIFY(!st.expandable && !st.expanded && !st.collapsed);
        QVERIFY(c6->state().offscreen); // below the window

        // Selected; focused only while the control has the keyboard.
        f.a1->SetSelected(true);
        QVERIFY(a1->state().selected && !a->state().selected);
        QVERIFY(a1->tableCellInterface()->isSelected());
        f.tv.activateWindow();
        f.tv.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&f.tv));
        QTRY_VERIFY(f.tv.hasFocus());
        QVERIFY(a1->state().focused && !a->state().focused);
        QCOMPARE(f.tree()->focusChild(), a1);
        QCOMPARE(f.tree()->tableInterface()->selectedRows(), QList<int>{2});

        // Scrolled to, the last row is on screen and the first is not.
        f.cs.back()->SetSelected(true);
        QVERIFY(!c6->state().offscreen);
        QVERIFY(f.item(f.root)->state().offscreen);

        // A closed folder hides its rows: an item kept from before says so.
        f.a->SetExpanded(false);
        QVERIFY(a1->isValid());
        QVERIFY(a1->state().invisible);
        QCOMPARE(f.tree()->indexOfChild(a1), -1);
        QCOMPARE(a1->rect(), QRect());
    }

    void actions() {
        Fixture f;
        QSignalSpy changes(&f.tv, &TMyTreeView::Change);
        QAccessibleInterface* b = f.item(f.b);
        QAccessibleActionInterface* act = b->actionInterface();
        QVERIFY(act);
        QVERIFY(act->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(!act->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        QVERIFY(!act->actionNames().contains(QAccessibleActionInterface::showMenuAction()));

        act->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.tv.Selected(), f.b);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<TMyTreeNode*>(), f.b);
        QVERIFY(b->state().selected);

        // Toggling opens and closes a folder; closing it takes a selection inside.
        QAccessibleInterface* a2 = f.item(f.a2);
        a2->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(f.a2->Expanded());
        QVERIFY(a2->state().expanded);
        QAccessibleInterface* a2a = f.item(f.a2a);
        QVERIFY(a2a);
        a2a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.tv.Selected(), f.a2a);
        a2->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!f.a2->Expanded());
        QCOMPARE(f.tv.Selected(), f.a2);
        // Actions a leaf does not have do nothing.
        f.item(f.a1)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(f.tv.Selected(), f.a2);

        // Rows selected through the table.
        QAccessibleTableInterface* table = f.tree()->tableInterface();
        QVERIFY(table->selectRow(1));
        QCOMPARE(f.tv.Selected(), f.a);
        QVERIFY(table->isRowSelected(1));
        QVERIFY(table->unselectRow(1));
        QCOMPARE(f.tv.Selected(), nullptr);
        QVERIFY(!table->selectRow(99));

        QMenu menu;
        f.tv.SetPopupMenu(&menu);
        QVERIFY(act->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }

    void interfacesGoWithTheirNodes() {
        QAccessible::Id a2aId = 0;
        QAccessible::Id a1Id = 0;
        QAccessible::Id bId = 0;
        QAccessible::Id c1Id = 0;
        {
            Fixture f;
            f.a2->SetExpanded(true);
            QAccessibleInterface* a1 = f.item(f.a1);
            QAccessibleInterface* b = f.item(f.b);
            a1Id = QAccessible::uniqueId(a1);
            a2aId = QAccessible::uniqueId(f.item(f.a2a));
            bId = QAccessible::uniqueId(b);
            c1Id = QAccessible::uniqueId(f.item(f.cs.front()));
            QVERIFY(QAccessible::accessibleInterface(a2aId));

            // Deleting A takes the interfaces of its subtree, hidden rows' included.
            f.a2->SetExpanded(false);
            f.a->Delete();
            QVERIFY(!QAccessible::accessibleInterface(a1Id));
            QVERIFY(!QAccessible::accessibleInterface(a2aId));
            QCOMPARE(QAccessible::accessibleInterface(bId), b);
            QCOMPARE(f.tree()->childCount(), 8);
            QCOMPARE(f.tree()->indexOfChild(b), 1);
            QCOMPARE(f.tree()->child(1), b);
            // A node added later gets an interface of its own.
            TMyTreeNode* fresh = f.tv.Insert(f.b, QStringLiteral("新"));
            QAccessibleInterface* freshItem = f.tree()->child(1);
            QCOMPARE(freshItem->text(QAccessible::Name), u"新"_qs);
            QVERIFY(freshItem != b);
            QCOMPARE(f.tree()->indexOfChild(b), 2);
            fresh->Delete();

            // Clearing takes them all.
            f.tv.Clear();
            QVERIFY(!QAccessible::accessibleInterface(bId));
            QVERIFY(!QAccessible::accessibleInterface(c1Id));
            QCOMPARE(f.tree()->childCount(), 0);
            QVERIFY(!f.tree()->child(0));

            TMyTreeNode* again = f.tv.AddTopLevel(QStringLiteral("again"));
            c1Id = QAccessible::uniqueId(f.item(again));
            QVERIFY(QAccessible::accessibleInterface(c1Id));
        }
        // And the control's end takes what was left.
        QVERIFY(!QAccessible::accessibleInterface(c1Id));
    }

    void eventsOnChanges() {
        Fixture f;
        f.tv.show();
        f.tv.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.tv));
        f.tv.setFocus();
        QTRY_VERIFY(f.tv.hasFocus());
        EventLog log;
        const auto ev = [](QAccessible::Event type, const QString& name = QString(), int first = -1,
                           int last = -1) {
            return Seen{type, name, first, last};
        };

        f.a1->SetSelected(true);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::Selection, u"A1"_qs),
                                                ev(QAccessible::Focus, u"A1"_qs)}));
        f.b->SetSelected(true);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::SelectionRemove, u"A1"_qs),
                                                ev(QAccessible::Selection, u"B"_qs),
                                                ev(QAccessible::Focus, u"B"_qs)}));
        f.b->SetSelected(true); // no change, no events
        QCOMPARE(log.take(), std::vector<Seen>{});

        // Opening A2 (row 3) shows A2a at row 4; closing hides it.
        f.a2->SetExpanded(true);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::TableModelChanged, {}, 4, 4),
                                                ev(QAccessible::StateChanged, u"A2"_qs)}));
        f.a->SetExpanded(false);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::TableModelChanged, {}, 2, 4),
                                                ev(QAccessible::StateChanged, u"A"_qs)}));
        // Adding and deleting rows.
        f.tv.AddChild(f.root, QStringLiteral("D"));
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::TableModelChanged, {}, 9, 9)}));
        f.cs[0]->Delete();
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::TableModelChanged, {}, 3, 3)}));
        f.b->SetText(QStringLiteral("B2"));
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::NameChanged, u"B2"_qs)}));
        f.tv.SelectNone();
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::SelectionRemove, u"B2"_qs)}));

        // Without the keyboard the selection moves, the reader's focus does not.
        f.tv.clearFocus();
        f.a->SetSelected(true);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::Selection, u"A"_qs)}));
    }

    // Several selected rows: rows taken in and out one by one are told as added and removed,
    // the others staying selected; a range is told as a change within the tree. Through the
    // table, a row is added to the selection or taken out alone.
    void severalSelectedRows() {
        Fixture f;
        f.tv.SetMultiSelect(true);
        f.tv.show();
        f.tv.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.tv));
        f.tv.setFocus();
        QTRY_VERIFY(f.tv.hasFocus());
        QVERIFY(f.tree()->state().multiSelectable);
        f.a1->SetSelected(true); // rows: 库 A A1 A2 B C1..C6
        EventLog log;
        const auto ev = [](QAccessible::Event type, const QString& name = QString()) {
            return Seen{type, name};
        };
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::Focus, u"A2"_qs),
                                                ev(QAccessible::Focus, u"B"_qs)}));
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(log.take(), (std::vector<Seen>{ev(QAccessible::SelectionAdd, u"B"_qs),
                                                ev(QAccessible::Focus, u"B"_qs)}));
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(&f.tv, Qt::Key_Up, Qt::ControlModifier);
        log.take();
        QTest::keyClick(&f.tv, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(log.take(), std::vector<Seen>{ev(QAccessible::SelectionRemove, u"A1"_qs)});
        QTest::keyClick(&f.tv, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(log.take().back(), ev(QAccessible::SelectionWithin));

        QAccessibleTableInterface* table = f.tree()->tableInterface();
        f.tv.SelectNodes({f.a1, f.b}, f.b);
        QVERIFY(table->selectRow(0));
        QCOMPARE(table->selectedRows(), (QList<int>{0, 2, 4}));
        QVERIFY(table->unselectRow(2));
        QCOMPARE(table->selectedRows(), (QList<int>{0, 4}));
        QVERIFY(f.tv.CheckSelection());
        QVERIFY(table->unselectRow(0));
        QVERIFY(table->unselectRow(4));
        QCOMPARE(table->selectedCellCount(), 0);
        QCOMPARE(f.tv.Selected(), nullptr);
    }

    void silentWithoutAssistiveTechnology() {
        Fixture f;
        EventLog log(false);
        f.a2->SetExpanded(true);
        f.a1->SetSelected(true);
        f.b->Delete();
        f.tv.Clear();
        QCOMPARE(log.take(), std::vector<Seen>{});
    }
};

QTEST_MAIN(tst_MyTVAccessible)
#include "tst_MyTVAccessible.moc"
