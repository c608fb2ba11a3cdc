// What assistive technology finds in every window and dialog of the program: each control a
// user can act on has a name to be read, and each menu item a letter of its own.
#include "AboutU.h"
#include "BatchU.h"
#include "CheckLibU.h"
#include "ExpAllU.h"
#include "FsGcU.h"
#include "GcTzU.h"
#include "HelpU.h"
#include "InputU.h"
#include "LibraryBackup.h"
#include "LibraryFiles.h"
#include "LogonU.h"
#include "MainU.h"
#include "ManualU.h"
#include "MenuLetters.h"
#include "ModiPwdU.h"
#include "MyTV.h"
#include "NewGcU.h"
#include "OperateSetU.h"
#include "Progress.h"
#include "RestoreU.h"
#include "ShellFixture.h"
#include "SysInfoU.h"
#include "TxtTreeU.h"
#include "pwd.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Roles of what a user acts on, and of the rows of lists and trees.
bool interactive(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Tree:
    case QAccessible::TreeItem:
    case QAccessible::Table:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::Document:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* iface) {
    QString what = iface->object() ? iface->object()->objectName() : QString();
    if (what.isEmpty() && iface->object())
        what = QString::fromLatin1(iface->object()->metaObject()->className());
    if (what.isEmpty())
        what = u"row of "_qs + describe(iface->parent());
    return u"%1 (role 0x%2)"_qs.arg(what).arg(int(iface->role()), 0, 16);
}

// Every interactive control below iface, hidden ones included (they show later), whose name
// is empty.
void unnamed(QAccessibleInterface* iface, const QString& window, QStringList* missing,
             int depth = 0) {
    if (!iface || !iface->isValid() || depth > 40)
        return;
    // A row's cells of columns the view hides are never read.
    const QAccessible::Role role = iface->role();
    if ((role == QAccessible::TreeItem || role == QAccessible::ListItem) &&
        iface->state().invisible)
        return;
    if (interactive(role) && iface->text(QAccessible::Name).trimmed().isEmpty())
        *missing << window + u": "_qs + describe(iface);
    // The rows of a long list are alike: the first few stand for the rest.
    const int children = std::min(iface->childCount(), 50);
    for (int i = 0; i < children; ++i)
        unnamed(iface->child(i), window, missing, depth + 1);
}

void walk(QWidget& window, QStringList* missing) {
    unnamed(QAccessible::queryAccessibleInterface(&window),
            QString::fromLatin1(window.metaObject()->className()), missing);
}

// The menus a window owns, its menu bar's and its popups.
QList<QMenu*> menusOf(QWidget& window) {
    return window.findChildren<QMenu*>();
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    // The main frame with a library open in its library window, the preview and the result
    // list shown.
    TTxtFrm& openLibrary() {
        WriteLedger({{u"本库"_qs}, {u"附件"_qs}});
        MakeLibrary(u"本库"_qs, {u"报告"_qs, u"合同"_qs});
        MakeLibrary(u"附件"_qs, {u"甲"_qs});
        frame = std::make_unique<TMainFrm>();
        frame->OpenLibraryFile(libraryFile(u"本库"_qs));
        TTxtFrm* frm = app().TxtFrm;
        frm->mmPreview->trigger();
        frm->lstFound->show();
        frame->show();
        return *frm;
    }

private slots:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() {
        frame.reset();
        FlushDeletes();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Walks the accessible tree of every window and dialog and lists each control, and each
    // row of a list or tree, that would be read without a name.
    void everyControlHasAName() {
        TTxtFrm& frm = openLibrary();
        QStringList missing;
        walk(*frame, &missing);
        for (QMenu* menu : menusOf(*frame) + menusOf(frm))
            walk(*menu, &missing);

        struct NoImport final : TBatchTarget {
            bool BeginImport() override { return true; }
            Outcome ImportFile(const QString&, QString*) override { return Outcome::Imported; }
        } target;
        backup::Generation generation;
        generation.manifest.time = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
        const std::function<QWidget*()> dialogs[] = {
            [] { return new TGcTzFrm; },
            [] { return new TNewGcFrm; },
            [] {
                // Named by its label, which the caller words (the ledger's rename here).
                auto* input = new TInputFrm;
                input->lbl->setText(u"请输入新信息库名称："_qs);
                return input;
            },
            [] { return new TLogonFrm; },
            [] { return new TModiPwdFrm; },
            [] { return new TOperateSetFrm; },
            [] { return new TFsGcFrm; },
            [&] { return new TRestoreFrm(u"本库"_qs, {generation}); },
            [] { return new TSysInfoFrm; },
            [] { return new TAboutFrm; },
            [] { return new TManualFrm; },
            [] { return new THelpFrm; },
            [] { return new TCheckLibFrm; },
            [&] { return new TBatchFrm(target); },
            [] { return new TExpAllFrm; },
            [] { return new TFrmProgress; },
            [] { return new TFrmPwd; },
        };
        for (const auto& make : dialogs) {
            std::unique_ptr<QWidget> dialog(make());
            dialog->show();
            walk(*dialog, &missing);
        }
        for (const QString& control : missing)
            qWarning("no name: %s", qPrintable(control));
        QCOMPARE(missing.size(), 0);
    }

    // Every item of every menu below the menu bar, the popups' included, has a letter that
    // no other item of its menu has from the start, before any menu has opened: the reader
    // reads it with the item (its name "复制(C)", or its key Alt+letter where the item has no
    // shortcut of its own). A caption set anew gets its letter again as it is set.
    void menuItemsHaveLettersFromTheStart() {
        TTxtFrm& frm = openLibrary();
        QStringList problems;
        // The library window is inside the main frame: its popups are among the frame's.
        const QList<QMenu*> menus = menusOf(*frame);
        QVERIFY(menus.contains(frm.PmTxt));
        for (QMenu* menu : menus) {
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(menu);
            QHash<QKeySequence, QString> letters;
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* item = list->child(i);
                auto* action = qobject_cast<QAction*>(item->object());
                if (!action || action->isSeparator())
                    continue;
                const QString text = action->text();
                const QString where = menu->objectName() + u": "_qs + text;
                const QKeySequence letter = QKeySequence::mnemonic(text);
                if (letter.isEmpty() || text.count(u'&') != 1) {
                    problems << where + u" has no single letter"_qs;
                    continue;
                }
                if (letters.contains(letter))
                    problems << where + u" shares its letter with "_qs + letters[letter];
                letters.insert(letter, text);
                if (item->text(QAccessible::Name) != QString(text).remove(u'&'))
                    problems << where + u" reads as "_qs + item->text(QAccessible::Name);
                const QString key = item->text(QAccessible::Accelerator);
                if (action->shortcut().isEmpty() && QKeySequence(key.toUpper()) != letter)
                    problems << where + u" has the key "_qs + key;
            }
        }
        for (const QString& problem : problems)
            qWarning("%s", qPrintable(problem));
        QCOMPARE(problems.size(), 0);
        // Examples of both forms, and of a caption set anew.
        QCOMPARE(frm.findChild<QAction*>(u"N_Copy"_qs)->text(), u"复制(&C)"_qs);
        QCOMPARE(frame->findChild<QAction*>(u"mmPwdSet"_qs)->text(), u"登陆密码设置(&P)"_qs);
        frm.N_Undo->setText(u"撤销 重命名“甲”\tCtrl+Z"_qs);
        QCOMPARE(frm.N_Undo->text(), u"撤销 重命名“甲”(&U)\tCtrl+Z"_qs);
        QCOMPARE(frame->findChild<QAction*>(u"mm_Undo"_qs)->text(), u"撤销 重命名“甲”(&U)"_qs);
    }

    // An item's caption without the letter it was given; the caption's own "&&" and the key
    // after a tab stay.
    void captionWithoutLetter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Chinese") << u"复制(&C)"_qs << u"复制"_qs;
        QTest::newRow("English") << u"New &folder"_qs << u"New folder"_qs;
        QTest::newRow("ampersands")
            << u"撤销 重命名“A&&B”(&U)\tCtrl+Z"_qs << u"撤销 重命名“A&&B”\tCtrl+Z"_qs;
        QTest::newRow("English ampersands")
            << u"&Undo rename “A&&B”"_qs << u"Undo rename “A&&B”"_qs;
        QTest::newRow("ampersand before the letter") << u"A&&&B"_qs << u"A&&B"_qs;
        QTest::newRow("no letter") << u"甲(&&)"_qs << u"甲(&&)"_qs;
    }
    void captionWithoutLetter() {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        QCOMPARE(MenuCaption(text), caption);
    }

    // Alt and a menu's letter open it in the menu bar; a letter then opens a submenu or runs
    // an item.
    void lettersOpenMenusAndRunItems() {
        openLibrary();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        auto* node = frame->findChild<QMenu*>(u"mmNode"_qs);
        auto* import = frame->findChild<QMenu*>(u"mm_ImpDoc"_qs);
        QAction* fullExp = frame->findChild<QAction*>(u"mm_FullExp"_qs);
        const auto key = [](const QString& text) {
            return Qt::Key(QKeySequence::mnemonic(text)[0].key());
        };
        QTest::keyClick(frame.get(), Qt::Key_N, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), node);
        QTest::keyClick(node, key(import->title()));
        QTRY_COMPARE(QApplication::activePopupWidget(), import);
        QTest::keyClick(import, Qt::Key_Escape);
        QTRY_COMPARE(QApplication::activePopupWidget(), node);
        QSignalSpy ran(fullExp, &QAction::triggered);
        QTest::keyClick(node, key(fullExp->text()));
        QTRY_COMPARE(ran.size(), 1);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

    // With several rows of the library tree selected (Ctrl+click), the reader finds every
    // one of them: the tree's selected rows and cells, and each row's state.
    void treeTellsEverySelectedRow() {
        TTxtFrm& frm = openLibrary();
        TMyTreeView& tree = *frm.MTV;
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        TMyTreeNode* root = tree.ItemAt(0);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          tree.visualItemRect(root->Item(0)).center());
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier,
                          tree.visualItemRect(root->Item(1)).center());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&tree);
        QVERIFY(iface->state().multiSelectable);
        QAccessibleTableInterface* table = iface->tableInterface();
        QCOMPARE(table->selectedCellCount(), 2);
        QCOMPARE(table->selectedRowCount(), 2);
        QCOMPARE(table->selectedRows(), (QList<int>{1, 2}));
        QStringList cells;
        for (QAccessibleInterface* cell : table->selectedCells())
            cells << cell->text(QAccessible::Name);
        QCOMPARE(cells, (QStringList{u"报告"_qs, u"合同"_qs}));
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(iface->child(row)->state().selected, row > 0);
            QCOMPARE(table->isRowSelected(row), row > 0);
        }
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_Accessibility.moc"
