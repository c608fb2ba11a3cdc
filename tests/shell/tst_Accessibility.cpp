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
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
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
    // no other item of its menu has, once its menu shows; the caption around it stays.
    void menuItemsHaveLetters() {
        TTxtFrm& frm = openLibrary();
        QStringList problems;
        // The library window is inside the main frame: its popups are among the frame's.
        const QList<QMenu*> menus = menusOf(*frame);
        QVERIFY(menus.contains(frm.PmTxt));
        QHash<QAction*, QString> before;
        for (QMenu* menu : menus)
            for (QAction* item : menu->actions())
                before.insert(item, item->text());
        for (QMenu* menu : menus) {
            emit menu->aboutToShow();
            emit menu->aboutToShow(); // a second showing changes nothing more
            QHash<QChar, QString> letters;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                const QString text = item->text();
                const QString where = menu->objectName() + u": "_qs + text;
                const qsizetype amp = text.indexOf(u'&');
                if (amp < 0 || amp + 1 >= text.size() || text.count(u'&') != 1) {
                    problems << where + u" has no single letter"_qs;
                    continue;
                }
                const QChar letter = text[amp + 1].toUpper();
                if (letters.contains(letter))
                    problems << where + u" shares its letter with "_qs + letters[letter];
                letters.insert(letter, text);
                // The caption is kept; a Chinese one gets "(&X)" after it.
                const QString was = before[item];
                const QString caption =
                    was.contains(u'&')
                        ? text
                        : QString(text).remove(u"(&"_qs + letter + u')').remove(u'&');
                if (caption != was)
                    problems << where + u" was "_qs + before[item];
            }
        }
        for (const QString& problem : problems)
            qWarning("%s", qPrintable(problem));
        QCOMPARE(problems.size(), 0);
        // Examples of both forms.
        QAction* copy = frm.findChild<QAction*>(u"N_Copy"_qs);
        QCOMPARE(copy->text(), u"复制(&C)"_qs);
        QCOMPARE(frame->findChild<QAction*>(u"mmPwdSet"_qs)->text(), u"登陆密码设置(&P)"_qs);
    }
};

QTEST_MAIN(tst_Accessibility)
#include "tst_Accessibility.moc"
