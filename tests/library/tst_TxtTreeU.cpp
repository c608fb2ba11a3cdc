// The library window: opening a saved library, the popup menus, the location line, the
// double click, the status bar, the settings and what closing saves.
#include "AppState.h"
#include "DataStruc.h"
#include "Gbk.h"
#include "IniFile.h"
#include "LibrarySearch.h"
#include "MenuLetters.h"
#include "ScriptedPrompter.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <numeric>

namespace {

const QString kLib = QStringLiteral("行政");

std::unique_ptr<TCodeOb> record(const char* utf8, TDocType kind, qint32 id = 0) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(QString::fromUtf8(utf8));
    ob->NodeStyle = kind;
    ob->ID = id;
    return ob;
}

// 甲 (folder)
//   乙 (folder)
//     深文档 (Word, 3)
//   报告 (Word, 1)
// 会议纪要 (Word, 2)
// 表 (Excel, 4)
// 空 (folder without a child list)
std::unique_ptr<TCodeList> sampleLibrary() {
    auto lib = std::make_unique<TCodeList>();
    auto jia = record("甲", TDocType::DtFolder);
    jia->ChildList = std::make_unique<tcxlist>();
    auto yi = record("乙", TDocType::DtFolder);
    yi->ChildList = std::make_unique<tcxlist>();
    yi->ChildList->AddOb(record("深文档", TDocType::DtDoc, 3));
    jia->ChildList->AddOb(std::move(yi));
    jia->ChildList->AddOb(record("报告", TDocType::DtDoc, 1));
    lib->AddOb(std::move(jia));
    lib->AddOb(record("会议纪要", TDocType::DtDoc, 2));
    lib->AddOb(record("表", TDocType::DtXls, 4));
    lib->AddOb(record("空", TDocType::DtFolder));
    lib->GetMaxId();
    while (lib->GetMaxId() < 5)
        lib->IncMaxId();
    return lib;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class tst_TxtTreeU : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    ScriptedPrompter prompts_;
    QPointer<TTxtFrm> frm_;

    // Saves the sample as library 行政, loads it back the way the ledger does, and opens
    // the window on it.
    TTxtFrm* openSaved() {
        [&] { QVERIFY(SaveToFile(*sampleLibrary(), libraryFile(kLib), 10000, false)); }();
        app().CurCodeList = std::make_unique<TCodeList>();
        [&] { QVERIFY(LoadFromFile(*app().CurCodeList, libraryFile(kLib), false)); }();
        return open();
    }
    TTxtFrm* open() {
        frm_ = new TTxtFrm;
        return frm_;
    }
    TMyTreeNode* node(const char* utf8) {
        const QString label = QString::fromUtf8(utf8);
        for (int i = 0; i < frm_->MTV->ItemsCount(); ++i)
            if (frm_->MTV->ItemAt(i)->Text() == label)
                return frm_->MTV->ItemAt(i);
        return nullptr;
    }
    QString docFolder() {
        return app().AppPath + QStringLiteral("信息库文件") + QDir::separator() + kLib +
               QDir::separator();
    }

private slots:
    void initTestCase() { RegisterDataClasses(); }

    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();
        app().AppPath = QDir::toNativeSeparators(tmp_->path()) + QDir::separator();
        QDir().mkpath(libraryDocFolder(kLib));
        app().GcList = std::make_unique<TGcList>();
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(kLib);
        app().CurGcOb = entry.get();
        app().GcList->AddOb(std::move(entry));
        app().LogonState = 1;
        app().SaveOnClose = false;
        prompts_.clear();
        setPrompter(&prompts_);
    }

    void cleanup() {
        delete frm_.data();
        QCOMPARE(app().TxtFrm, nullptr);
        app().CurCodeList.reset();
        app().CurGcOb = nullptr;
        app().GcList.reset();
        app().MainFrm = nullptr;
        setPrompter(nullptr);
        QVERIFY2(prompts_.problems().isEmpty(), qPrintable(prompts_.problems().join(u'\n')));
        tmp_.reset();
    }

    void opensSavedLibrary() {
        TTxtFrm* frm = openSaved();
        QCOMPARE(app().TxtFrm, frm);
        QVERIFY(app().SaveOnClose);
        QCOMPARE(frm->windowTitle(), kLib);
        TMyTreeView* mtv = frm->MTV;
        QCOMPARE(mtv->ItemsCount(), 8);

        TMyTreeNode* root = mtv->ItemAt(0);
        QCOMPARE(root->Text(), kLib);
        QCOMPARE(root->ChildList, app().CurCodeList.get());
        QCOMPARE(root->ID, 0);
        // The root shows a placeholder folder record, not a library record.
        const auto* placeholder = dynamic_cast<const TCodeOb*>(root->CodeOb);
        QVERIFY(placeholder);
        QVERIFY(placeholder->Mc.isEmpty() && placeholder->NodeStyle == TDocType::DtFolder &&
                !placeholder->ChildList && placeholder->ID == 0);
        for (int i = 0; i < app().CurCodeList->Count(); ++i)
            QVERIFY(root->CodeOb != app().CurCodeList->at(i));
        QCOMPARE(root->Count(), 4);

        // Only the root is open, even where a top-level folder has children.
        QVERIFY(root->Expanded());
        for (int i = 1; i < mtv->ItemsCount(); ++i)
            QVERIFY2(!mtv->ItemAt(i)->Expanded(), qPrintable(mtv->ItemAt(i)->Text()));

        // Pictures by kind, links to the very records.
        struct Expect {
            const char* label;
            int image, selected;
            qint32 id;
        };
        const Expect expected[] = {{"甲", 2, 3, 0},   {"乙", 2, 3, 0},       {"深文档", 6, 8, 3},
                                   {"报告", 6, 8, 1}, {"会议纪要", 6, 8, 2}, {"表", 7, 8, 4},
                                   {"空", 2, 3, 0}};
        QCOMPARE(root->ImageIndex(), 0);
        QCOMPARE(root->SelectedIndex(), 1);
        for (const Expect& e : expected) {
            TMyTreeNode* n = node(e.label);
            QVERIFY2(n, e.label);
            QCOMPARE(n->ImageIndex(), e.image);
            QCOMPARE(n->SelectedIndex(), e.selected);
            QCOMPARE(n->ID, e.id);
            const tcxlist* parentList = n->Parent()->ChildList;
            QCOMPARE(n->CodeOb, parentList->at(n->Index()));
            auto* ob = dynamic_cast<TCodeOb*>(n->CodeOb);
            QVERIFY(ob);
            QCOMPARE(n->Text(), fromGbk(ob->Mc));
            QCOMPARE(n->ChildList, ob->ChildList.get());
        }
        QCOMPARE(node("空")->ChildList, nullptr);
        QCOMPARE(node("甲")->Count(), 2);

        // The root is selected and the location line says so.
        QCOMPARE(mtv->Selected(), root);
        QCOMPARE(frm->Memo->toPlainText(), u"根节点，即信息库名称"_qs);
        QVERIFY(frm->Memo->isReadOnly());
        QVERIFY(!frm->TimerBak->isActive());
    }

    void popupMenus() {
        TTxtFrm* frm = openSaved();
        // Each row: object name, caption; "-" a separator; "+" opens a submenu, "." closes it.
        const QStringList expected = {
            u"N_Undo 撤销\tCtrl+Z"_qs,
            u"N_Redo 重做\tCtrl+Shift+Z"_qs,
            u"-"_qs,
            u"N_AddNode 新建文件夹"_qs,
            u"N_InsertNode 插入文件夹"_qs,
            u"+N_ImpDoc 导入文档"_qs,
            u"N_AddTxt 导入文档(新增)"_qs,
            u"N_InsertDoc 导入文档(插入)"_qs,
            u"N_BatchImp 批量导入文档"_qs,
            u"."_qs,
            u"+N_ExpDoc 导出文档"_qs,
            u"N_ExpNowDoc 导出当前文档"_qs,
            u"N_ExpFolder 导出当前文件夹下文档"_qs,
            u"N_ExpAll 导出当前所有文档"_qs,
            u"."_qs,
            u"-"_qs,
            u"+N_NewBlank 新建空文档"_qs,
            u"N_NewBlankWord 新增空 Word 文档"_qs,
            u"N_NewBlankXLS 新增空 Excel 文档"_qs,
            u"N_NewBlankDocx 新建 Word 文档 (.docx)"_qs,
            u"N_NewBlankXlsx 新建 Excel 工作簿 (.xlsx)"_qs,
            u"."_qs,
            u"+N_InsBlank 插入空文档"_qs,
            u"N_InsBlankWord 插入空 Word  文档"_qs,
            u"N_InsBlankExcel 插入空 Excel 文档"_qs,
            u"."_qs,
            u"-"_qs,
            u"N_EditName 修改名称"_qs,
            u"N_ModiDoc 编辑文档"_qs,
            u"-"_qs,
            u"N_Copy 复制"_qs,
            u"N_Cut 剪切"_qs,
            u"N_Paste 粘贴"_qs,
            u"N_DleNode 删除"_qs,
            u"-"_qs,
            u"N_MoveUp 节点上移"_qs,
            u"N_MoveDown 节点下移"_qs,
            u"-"_qs,
            u"N_FullExpand 展开所有目录"_qs,
            u"mm_OneLevel 展开一级目录"_qs,
            u"N_FullCollapse 折叠所有目录"_qs,
            u"-"_qs,
            u"N_CheckLib 检查信息库"_qs,
        };
        std::function<void(QMenu*, QStringList&)> list = [&](QMenu* menu, QStringList& out) {
            for (QAction* a : menu->actions()) {
                if (a->isSeparator()) {
                    out << u"-"_qs;
                } else if (QMenu* sub = a->menu()) {
                    out << u"+"_qs + sub->objectName() + u' ' + MenuCaption(sub->title());
                    list(sub, out);
                    out << u"."_qs;
                } else {
                    out << a->objectName() + u' ' + MenuCaption(a->text());
                }
            }
        };
        QStringList shown;
        list(frm->PmTxt, shown);
        QCOMPARE(shown, expected);
        QStringList fs;
        list(frm->pmFs, fs);
        QCOMPARE(fs, QStringList(
                         {u"N_OpenFS 打开附属信息库"_qs, u"-"_qs, u"N_CloseFS 关闭附属信息库"_qs}));
        QCOMPARE(frm->MTV->PopupMenu(), frm->PmTxt);
        QCOMPARE(frm->TvMB->PopupMenu(), frm->pmFs);

        // The main frame forwards by object name; only Paste, CloseFS, Undo and Redo start
        // disabled.
        for (QAction* a : frm->findChildren<QAction*>()) {
            if (a->isSeparator() || a->menu())
                continue;
            const bool off =
                QStringList{u"N_Paste"_qs, u"N_CloseFS"_qs, u"N_Undo"_qs, u"N_Redo"_qs}.contains(
                    a->objectName());
            QCOMPARE(a->isEnabled(), !off);
            QCOMPARE(frm->findChild<QAction*>(a->objectName()), a);
        }
    }

    void newLibraryGetsItsCounter() {
        app().CurCodeList = std::make_unique<TCodeList>();
        QVERIFY(!app().CurCodeList->GetAttOb());
        TTxtFrm* frm = open();
        QVERIFY(app().CurCodeList->GetAttOb());
        QCOMPARE(app().CurCodeList->GetAttOb()->ID, 1);
        QCOMPARE(frm->MTV->ItemsCount(), 1);
        QCOMPARE(frm->MTV->ItemAt(0)->ChildList, app().CurCodeList.get());
    }

    void failedLoadShowsOnlyTheRoot() {
        // The new-library command opens the window even when its load failed.
        TTxtFrm* frm = open();
        QCOMPARE(frm->MTV->ItemsCount(), 1);
        TMyTreeNode* root = frm->MTV->ItemAt(0);
        QCOMPARE(root->CodeOb, app().CurGcOb);
        QCOMPARE(root->ChildList, nullptr);
        QCOMPARE(frm->Memo->toPlainText(), u"根节点，即信息库名称"_qs);
        // Every command does nothing and shows nothing, with the root or nothing selected.
        for (bool rootSelected : {true, false}) {
            root->SetSelected(rootSelected);
            for (QAction* a : frm->findChildren<QAction*>())
                if (!a->menu() && frm->pmFs->actions().indexOf(a) < 0)
                    a->trigger();
        }
        QCOMPARE(frm->MTV->ItemsCount(), 1);
        QVERIFY(prompts_.shown().empty());
        frm->close();
        QVERIFY(!QFile::exists(libraryFile(kLib)));
        QCOMPARE(app().LogonState, 3);
    }

    void locationLine_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("root") << kLib << u"根节点，即信息库名称"_qs;
        QTest::newRow("folder") << u"甲"_qs << u"文件夹"_qs;
        QTest::newRow("folder without list") << u"空"_qs << u"文件夹"_qs;
        QTest::newRow("word") << u"会议纪要"_qs << u"文档位置：@会议纪要_2.doc"_qs;
        QTest::newRow("deep word") << u"深文档"_qs << u"文档位置：@深文档_3.doc"_qs;
        QTest::newRow("excel") << u"表"_qs << u"文档位置：@表_4.xls"_qs;
    }
    void locationLine() {
        QFETCH(QString, label);
        QFETCH(QString, text);
        TTxtFrm* frm = openSaved();
        TMyTreeNode* n = node(label.toUtf8().constData());
        QVERIFY(n);
        frm->MTV->ItemAt(1)->SetSelected(true); // away from the root first
        n->SetSelected(true);
        QCOMPARE(frm->Memo->toPlainText(), text.replace(u'@', docFolder()));
        frm->MTV->SelectNone();
        QCOMPARE(frm->Memo->toPlainText(), QString());
    }

    // A screen reader reads each row's name, and its kind and level as the description.
    void rowsTellKindAndLevel() {
        TTxtFrm* frm = openSaved();
        frm->N_FullExpandClick();
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(frm->MTV);
        QCOMPARE(tree->text(QAccessible::Name), u"信息库目录"_qs);
        QStringList rows;
        for (int i = 0; i < tree->childCount(); ++i)
            rows << tree->child(i)->text(QAccessible::Name) + u" | "_qs +
                        tree->child(i)->text(QAccessible::Description);
        QCOMPARE(
            rows,
            (QStringList{u"行政 | 信息库，第 1 层"_qs, u"甲 | 文件夹，2 项，第 2 层"_qs,
                         u"乙 | 文件夹，1 项，第 3 层"_qs, u"深文档 | Word文档（.doc），第 4 层"_qs,
                         u"报告 | Word文档（.doc），第 3 层"_qs,
                         u"会议纪要 | Word文档（.doc），第 2 层"_qs,
                         u"表 | Excel文档（.xls），第 2 层"_qs, u"空 | 文件夹，0 项，第 2 层"_qs}));
    }

    void selectionInLibraryTreeClearsAttachedTree() {
        TTxtFrm* frm = openSaved();
        std::unique_ptr<TCodeList> other = sampleLibrary();
        frm->BuildTree(frm->TvMB, other.get(), u"附属"_qs);
        QCOMPARE(frm->TvMB->ItemAt(0)->Text(), u"附属"_qs);
        frm->TvMB->ItemAt(2)->SetSelected(true);
        QVERIFY(frm->TvMB->Selected());
        node("表")->SetSelected(true);
        QCOMPARE(frm->TvMB->Selected(), nullptr);

        // The attached root's placeholder may be pointed at the attached list; rebuilding
        // and closing let go of it without releasing the list.
        auto* placeholder = dynamic_cast<TCodeOb*>(frm->TvMB->ItemAt(0)->CodeOb);
        QVERIFY(placeholder);
        placeholder->ChildList.reset(other.get());
        frm->BuildTree(frm->TvMB, other.get(), u"附属"_qs);
        placeholder = dynamic_cast<TCodeOb*>(frm->TvMB->ItemAt(0)->CodeOb);
        placeholder->ChildList.reset(other.get());
        delete frm;
        QCOMPARE(other->Count(), 4);
    }

    // The location line shows its whole line: the bottom of an underscore is not cut off.
    void locationLineShowsItsWholeLine() {
        TTxtFrm* frm = openSaved();
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        frm->Memo->setPlainText(u"文档位置：/库/报告_12.doc"_qs);
        QTextCursor end = frm->Memo->textCursor();
        end.movePosition(QTextCursor::End);
        const QRect line = frm->Memo->cursorRect(end);
        QVERIFY2(line.top() >= 0 && line.bottom() < frm->Memo->viewport()->height(),
                 qPrintable(QStringLiteral("line %1..%2, viewport %3")
                                .arg(line.top())
                                .arg(line.bottom())
                                .arg(frm->Memo->viewport()->height())));
    }

    void doubleClickOnFolderOrRootDoesNothing() {
        TTxtFrm* frm = openSaved();
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        for (TMyTreeNode* n : {frm->MTV->ItemAt(0), node("甲"), node("空")}) {
            n->SetSelected(true);
            const QPoint at = frm->MTV->visualItemRect(n).center();
            QTest::mouseDClick(frm->MTV->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(frm->MTV->Selected(), n);
        }
        QVERIFY(prompts_.shown().empty());
        QVERIFY(prompts_.openedUrls().empty());
    }

    void closeBoxSaves() {
        TTxtFrm* frm = openSaved();
        // A command changed the records since the library was opened.
        app().CurCodeList->AddOb(record("新文件夹", TDocType::DtFolder));
        frm->close(); // as the close box does
        QCOMPARE(app().CurCodeList, nullptr);
        QCOMPARE(app().TxtFrm, nullptr);
        QCOMPARE(app().LogonState, 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frm_.isNull());

        TCodeList saved;
        QVERIFY(LoadFromFile(saved, libraryFile(kLib), false));
        QCOMPARE(saved.Count(), 5);
        QCOMPARE(saved.GetObject(4)->Mc, toGbk(u"新文件夹"_qs));
        QCOMPARE(saved.GetAttOb()->ID, 5);
        QCOMPARE(prompts_.progressShown(), 1); // the save shows its progress window
    }

    void exitWithoutSavingKeepsTheFile() {
        TTxtFrm* frm = openSaved();
        const QByteArray before = fileBytes(libraryFile(kLib));
        app().CurCodeList->DeleteOb(0);
        app().SaveOnClose = false; // the exit-without-saving command
        frm->close();
        QCOMPARE(fileBytes(libraryFile(kLib)), before);
        QCOMPARE(app().CurCodeList, nullptr);
        QCOMPARE(app().LogonState, 3);
    }

    void replacedWindowDoesNotSave() {
        // The ledger saves by itself and destroys the window without closing it.
        openSaved();
        const QByteArray before = fileBytes(libraryFile(kLib));
        app().CurCodeList->DeleteOb(0);
        delete frm_.data();
        QCOMPARE(fileBytes(libraryFile(kLib)), before);
        QVERIFY(app().CurCodeList);
        QCOMPARE(app().TxtFrm, nullptr);
    }

    void readSettings_data() {
        QTest::addColumn<QString>("autoSave"); // empty: key missing
        QTest::addColumn<QString>("delOrg");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("isDelOrgNode");
        QTest::addColumn<int>("interval"); // 0: timer off
        QTest::newRow("missing") << QString() << QString() << 0 << 1 << 0;
        QTest::newRow("zero") << u"0"_qs << QString() << 0 << 1 << 0;
        QTest::newRow("five") << u"5"_qs << u"0"_qs << 5 << 0 << 300000;
        QTest::newRow("negative") << u"-3"_qs << u"1"_qs << -3 << 1 << 0;
        QTest::newRow("not a number") << u"abc"_qs << u"x"_qs << 0 << 1 << 0;
        QTest::newRow("too long") << u"99999999"_qs << u"2"_qs << 99999999 << 2
                                  << (INT_MAX / 60000) * 60000;
    }
    void readSettings() {
        QFETCH(QString, autoSave);
        QFETCH(QString, delOrg);
        QFETCH(int, minutes);
        QFETCH(int, isDelOrgNode);
        QFETCH(int, interval);
        app().CurCodeList = std::make_unique<TCodeList>();
        TTxtFrm* frm = open();
        {
            QSettings ini(settingsFile(), QSettings::IniFormat);
            ini.setValue(u"Config/AutoSaveTime"_qs, 7); // armed before
            ini.sync();
        }
        frm->ReadSettings();
        QVERIFY(frm->TimerBak->isActive());
        {
            QSettings ini(settingsFile(), QSettings::IniFormat);
            ini.remove(u"Config/AutoSaveTime"_qs);
            if (!autoSave.isNull())
                ini.setValue(u"Config/AutoSaveTime"_qs, autoSave);
            if (!delOrg.isNull())
                ini.setValue(u"Config/IsDelOrgNode"_qs, delOrg);
        }
        frm->ReadSettings();
        QCOMPARE(app().AutoSaveTime, minutes);
        QCOMPARE(app().IsDelOrgNode, isDelOrgNode);
        QCOMPARE(frm->TimerBak->isActive(), interval > 0);
        if (interval > 0)
            QCOMPARE(frm->TimerBak->interval(), interval);
    }

    void statusBar() {
        QMainWindow main;
        auto* panel0 = new QLabel(&main);
        panel0->setObjectName(u"StatusPanel0"_qs);
        auto* panel1 = new QLabel(u"默认"_qs, &main);
        panel1->setObjectName(u"StatusPanel1"_qs);
        main.statusBar()->addWidget(panel0);
        main.statusBar()->addWidget(panel1);
        app().MainFrm = &main;
        app().CurCodeList = std::make_unique<TCodeList>();
        TTxtFrm* frm = open();
        QCOMPARE(panel0->width(), 283);
        // The trees' hints reach panel 1 when the mouse comes over them.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(frm->MTV, &enter);
        QCOMPARE(panel1->text(), u"可直接拖拉文件夹或者文档！"_qs);
        QCoreApplication::sendEvent(frm->TvMB, &enter);
        QCOMPARE(panel1->text(), u"双击打开即时帮助信息！"_qs);
        // Panel 0 follows the splitter (between the tree and an attached library).
        frm->resize(800, 400);
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        std::unique_ptr<TCodeList> other = sampleLibrary();
        frm->BuildTree(frm->TvMB, other.get(), u"附属"_qs);
        frm->Splitter->setSizes({400, 398});
        frm->SplitterMoved();
        QCOMPARE(panel0->width(), frm->Splitter->sizes().value(0));
        QCOMPARE(panel0->width(), 400);
        delete frm;
        app().MainFrm = nullptr;
    }

    // The attached library's pane takes no room until a library is attached; it then says
    // what it is for, and closing the library gives its room back to the library tree.
    void attachedPaneTakesRoomOnlyWhileAttached() {
        TTxtFrm* frm = openSaved();
        frm->resize(1000, 500);
        frm->show();
        QVERIFY(QTest::qWaitForWindowExposed(frm));
        QVERIFY(frm->Panel4->isHidden());
        QCOMPARE(frm->Panel3->width(), frm->Splitter->width());
        std::unique_ptr<TCodeList> other = sampleLibrary();
        frm->BuildTree(frm->TvMB, other.get(), u"附属"_qs);
        QVERIFY(frm->Panel4->isVisible());
        QVERIFY(frm->lblAttached->text().contains(u"附属信息库"));
        QTRY_COMPARE(frm->Panel3->width(), 283);
        QVERIFY(frm->Panel4->width() > 500);
        frm->N_CloseFSClick();
        QVERIFY(frm->Panel4->isHidden());
        QTRY_COMPARE(frm->Panel3->width(), frm->Splitter->width());
    }

    // The sizes the user gives the panes, and where the contents results stand, come back
    // with the next window; they are kept in the settings file, not in the library.
    void paneSizesAreRemembered() {
        std::unique_ptr<TCodeList> other = sampleLibrary();
        auto showAll = [&](TTxtFrm* frm) {
            frm->resize(1000, 600);
            frm->show();
            frm->BuildTree(frm->TvMB, other.get(), u"附属"_qs);
            // The index is brought up to date on a worker; its end, with an empty find line,
            // hides the results: the panes are shown after it.
            QTRY_VERIFY_WITH_TIMEOUT(
                frm->Search() && frm->Search()->Complete() && !frm->Search()->Building(), 30000);
            QCoreApplication::processEvents();
            frm->Preview->show();
            frm->ShowResults(true);
            QVERIFY(QTest::qWaitForWindowExposed(frm));
            QCoreApplication::processEvents();
        };
        auto width = [](TTxtFrm* frm, QWidget* pane) {
            return frm->Splitter->sizes().value(frm->Splitter->indexOf(pane));
        };
        TTxtFrm* frm = openSaved();
        showAll(frm);
        QVERIFY(!frm->FoundBelow()); // beside the tree at first
        QCOMPARE(frm->PanelFound->parentWidget(), frm->Splitter);
        QTRY_COMPARE(width(frm, frm->Panel3), 283);
        QList<int> sizes = frm->Splitter->sizes();
        const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
        // Tree, results, preview, attached library.
        frm->Splitter->setSizes({350, total - 350 - 260 - 170, 260, 170});
        emit frm->Splitter->splitterMoved(350, 1);
        delete frm;
        QCOMPARE(IniReadInt(settingsFile(), u"Layout"_qs, u"TreeWidth"_qs, 0), 350);
        QCOMPARE(IniReadInt(settingsFile(), u"Layout"_qs, u"PreviewWidth"_qs, 0), 260);

        frm = openSaved();
        showAll(frm);
        QTRY_COMPARE(width(frm, frm->Panel3), 350);
        QTRY_COMPARE(width(frm, frm->Preview), 260);
        QTRY_COMPARE(width(frm, frm->Panel4), 170);
        // The results go below the trees, across the window, at the height the user gives.
        frm->tbFoundPlace->click();
        QVERIFY(frm->FoundBelow());
        QCOMPARE(frm->PanelFound->parentWidget(), frm->SplitterV);
        QVERIFY(frm->PanelFound->isVisible());
        // The panes take their sizes once the splitters have laid out what was shown.
        QTRY_COMPARE(frm->PanelFound->width(), frm->width());
        QTRY_VERIFY(frm->SplitterV->sizes().value(1) > 0);
        const int high = frm->SplitterV->height() - frm->SplitterV->handleWidth();
        frm->SplitterV->setSizes({high - 150, 150});
        emit frm->SplitterV->splitterMoved(high - 150, 1);
        delete frm;

        frm = openSaved();
        showAll(frm);
        QVERIFY(frm->FoundBelow());
        QTRY_COMPARE(frm->SplitterV->sizes().value(1), 150);
        QTRY_COMPARE(width(frm, frm->Panel3), 350);
        // A window that is only looked at writes nothing.
        const QByteArray before = fileBytes(settingsFile());
        delete frm;
        QCOMPARE(fileBytes(settingsFile()), before);
        // Nothing of it went into the library's own files.
        QVERIFY(!fileBytes(libraryFile(kLib)).contains("TreeWidth"));
    }

    // Two documents of one name and another kind in one folder show their extensions; a
    // name of its own shows as it is, and the record's name stays the name.
    void sameNamesShowTheirExtensions() {
        auto lib = std::make_unique<TCodeList>();
        lib->AddOb(record("季度总结", TDocType::DtPpt, 1));
        lib->AddOb(record("季度总结", TDocType::DtPptx, 2));
        lib->AddOb(record("年度工作报告", TDocType::DtDocx, 3));
        auto folder = record("其他", TDocType::DtFolder);
        folder->ChildList = std::make_unique<tcxlist>();
        folder->ChildList->AddOb(record("季度总结", TDocType::DtPdf, 4));
        lib->AddOb(std::move(folder));
        lib->GetMaxId();
        while (lib->GetMaxId() < 5)
            lib->IncMaxId();
        app().CurCodeList = std::move(lib);
        TTxtFrm* frm = open();
        QStringList shown;
        for (int i = 1; i < frm->MTV->ItemsCount(); ++i)
            shown << frm->MTV->DisplayText(*frm->MTV->ItemAt(i));
        QCOMPARE(shown, (QStringList{u"季度总结.ppt"_qs, u"季度总结.pptx"_qs, u"年度工作报告"_qs,
                                     u"其他"_qs, u"季度总结"_qs}));
        QCOMPARE(frm->MTV->ItemAt(1)->Text(), u"季度总结"_qs);
        // Renamed apart, the two are told apart by their names alone.
        frm->MTV->ItemAt(2)->SetText(u"季度总结（新）"_qs);
        QCOMPARE(frm->MTV->DisplayText(*frm->MTV->ItemAt(1)), u"季度总结"_qs);
    }
};

QTEST_MAIN(tst_TxtTreeU)
#include "tst_TxtTreeU.moc"
