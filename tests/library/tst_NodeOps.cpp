// Folder and node commands of the library window, on the real window offscreen.
#include "LibraryFixture.h"
#include "MenuLetters.h"
#include "ObjectStream.h"
#include "StoredFile.h"

#include "FileUtils.h"

#include <QPlainTextEdit>

using Shown = ScriptedPrompter::Shown;

namespace {
const QString kCaption = QStringLiteral("Orra 提示");
// The delete questions with the default settings, where deleted files go to the trash.
QString deleteDocumentQuestion(const QString& name) {
    return u"此操作将删除文档“%1”，其文件将移入回收站，请确认是否删除?"_qs.arg(name);
}
QString deleteFolderQuestion(const QString& name, int documents) {
    return u"此操作将删除文件夹“%1”及其中的 %2 个文档，文档将移入回收站，请确认是否删除?"_qs
        .arg(name)
        .arg(documents);
}

// 甲 {甲1 {深 {报告#3.doc}}, 纪要#1.doc}, 乙 {}, 表#2.xls, 丙 {}
void buildSample(LibraryFixture& f) {
    TCodeOb* a = LibraryFixture::addFolder(f.records(), QStringLiteral("甲"));
    TCodeOb* a1 = LibraryFixture::addFolder(*a->ChildList, QStringLiteral("甲1"));
    TCodeOb* deep = LibraryFixture::addFolder(*a1->ChildList, QStringLiteral("深"));
    f.addDoc(*deep->ChildList, QStringLiteral("报告"), 3);
    f.addDoc(*a->ChildList, QStringLiteral("纪要"), 1);
    LibraryFixture::addFolder(f.records(), QStringLiteral("乙"));
    f.addDoc(f.records(), QStringLiteral("表"), 2, TDocType::DtXls);
    LibraryFixture::addFolder(f.records(), QStringLiteral("丙"));
    f.setCounter(4);
}
} // namespace

class tst_NodeOps : public QObject {
    Q_OBJECT
private slots:
    void newFolder() {
        LibraryFixture f;
        buildSample(f);
        f.open();

        // Below the root: the last entry of the library's list, selected, blanks kept.
        f.select(QString());
        f.prompts.answerInput(QStringLiteral("  新 "));
        f.run("N_AddNode");
        QCOMPARE(LibraryFixture::names(&f.records()).last(), QStringLiteral("  新 "));
        QCOMPARE(f.children(QString()).last(), QStringLiteral("  新 "));
        TMyTreeNode* added = f.tree().Selected();
        QVERIFY(added && added->Text() == QStringLiteral("  新 "));
        QCOMPARE(added->CodeOb, f.records().at(f.records().Count() - 1));
        QVERIFY(added->ChildList && added->ChildList == f.records().GetObject(4)->ChildList.get());
        QCOMPARE(added->ID, 0);
        QCOMPARE(added->ImageIndex(), 2);
        QCOMPARE(added->SelectedIndex(), 3);
        const Shown& ask = f.prompts.shown().back();
        QCOMPARE(ask.kind, ScriptedPrompter::Kind::Input);
        QCOMPARE(ask.caption, kCaption);
        QCOMPARE(ask.text, QStringLiteral("请输入文件夹名称"));
        QCOMPARE(f.prompts.lastInputInitial, QString());

        // Below a folder that never had a child list: one is made for record and node alike.
        f.select(QStringLiteral("甲/甲1"));
        f.prompts.answerInput(QStringLiteral("子"));
        f.run("N_AddNode");
        f.select(QStringLiteral("乙"));
        f.prompts.answerInput(QStringLiteral("乙子"));
        f.run("N_AddNode");
        QCOMPARE(f.children(QStringLiteral("乙")), QStringList{QStringLiteral("乙子")});
        QVERIFY(f.node(QStringLiteral("乙"))->Expanded());
        QCOMPARE(LibraryFixture::names(f.records().GetObject(1)->ChildList.get()),
                 QStringList{QStringLiteral("乙子")});

        // Blank answers and Cancel add nothing.
        const int before = f.tree().ItemsCount();
        f.prompts.answerInput(QStringLiteral("   "));
        f.run("N_AddNode");
        f.prompts.answerInput(std::nullopt);
        f.run("N_AddNode");
        QCOMPARE(f.tree().ItemsCount(), before);
        CHECK_PROMPTS(f);
    }

    void folderRefusals_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("selection"); // "-": nothing selected
        QTest::addColumn<QString>("message");
        QTest::newRow("add, nothing selected")
            << QByteArray("N_AddNode") << u"-"_qs << u"请选择所要操作的结点!"_qs;
        QTest::newRow("add below Word")
            << QByteArray("N_AddNode") << u"甲/纪要"_qs << u"文件夹不能增加到文档下!"_qs;
        QTest::newRow("add below Excel")
            << QByteArray("N_AddNode") << u"表"_qs << u"文件夹不能增加到文档下!"_qs;
        QTest::newRow("insert, nothing selected")
            << QByteArray("N_InsertNode") << u"-"_qs << u"请选择所要操作的结点！"_qs;
        QTest::newRow("insert at root")
            << QByteArray("N_InsertNode") << QString() << u"根目录不允许插入文件夹！"_qs;
        QTest::newRow("insert before document")
            << QByteArray("N_InsertNode") << u"表"_qs << u"文件夹不能插入到文档下！"_qs;
        QTest::newRow("rename, nothing selected")
            << QByteArray("N_EditName") << u"-"_qs << u"请选择所要操作的结点！"_qs;
        QTest::newRow("rename root")
            << QByteArray("N_EditName") << QString() << u"根目录不允许修改！"_qs;
        QTest::newRow("delete, nothing selected")
            << QByteArray("N_DleNode") << u"-"_qs << u"请选择所要操作的结点！"_qs;
        QTest::newRow("delete root")
            << QByteArray("N_DleNode") << QString() << u"根结点不充许删除！"_qs;
    }
    void folderRefusals() {
        QFETCH(QByteArray, action);
        QFETCH(QString, selection);
        QFETCH(QString, message);
        LibraryFixture f;
        buildSample(f);
        f.open();
        if (selection == u"-"_qs)
            f.tree().SelectNone();
        else
            f.select(selection);
        const QStringList files = f.allFiles();
        const int nodes = f.tree().ItemsCount();
        f.prompts.answerMessage(MbOk);
        f.run(action.constData());
        QCOMPARE(f.prompts.messages(), QStringList{message});
        const Shown& box = f.prompts.shown().back();
        QCOMPARE(box.caption, kCaption);
        QCOMPARE(box.buttons, int(MbOk));
        QCOMPARE(f.tree().ItemsCount(), nodes);
        QCOMPARE(f.records().Count(), 4);
        QCOMPARE(f.allFiles(), files);
        CHECK_PROMPTS(f);
    }

    // The name rule of folders and renames: no control characters (they would break every
    // listing of the names and become part of the folders an export makes), and no name that
    // differs from a sibling's only in letter case (exported where case is not told apart, the
    // two would be one folder or one file). Nothing changes.
    void nameRuleRefusals_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        const QString illegal = u"该处不能输入 \\、/、:、*、?、<、>、| 等非法字符"_qs;
        const QString clash = u"同一文件夹中已有“%1”，名称不能只是大小写不同！"_qs;
        QTest::newRow("new folder, a newline")
            << QByteArray("N_AddNode") << QString() << u"两\n行"_qs << illegal << u"提示"_qs;
        QTest::newRow("insert folder, an escape")
            << QByteArray("N_InsertNode") << u"乙"_qs << u"x\x1b[31m"_qs << illegal << u"提示"_qs;
        QTest::newRow("rename folder, a tab")
            << QByteArray("N_EditName") << u"乙"_qs << u"乙\t"_qs << illegal << u"提示"_qs;
        QTest::newRow("new folder, a sibling's name in other case")
            << QByteArray("N_AddNode") << QString() << u"AB"_qs << clash.arg(u"Ab"_qs) << kCaption;
        QTest::newRow("insert folder, a sibling's name in other case")
            << QByteArray("N_InsertNode") << u"乙"_qs << u"ab"_qs << clash.arg(u"Ab"_qs)
            << kCaption;
        QTest::newRow("rename folder, a sibling's name in other case")
            << QByteArray("N_EditName") << u"丙"_qs << u"aB"_qs << clash.arg(u"Ab"_qs) << kCaption;
        QTest::newRow("rename document, a sibling's name in other case")
            << QByteArray("N_EditName") << u"ce"_qs << u"CD"_qs << clash.arg(u"Cd"_qs) << kCaption;
    }
    void nameRuleRefusals() {
        QFETCH(QByteArray, action);
        QFETCH(QString, selection);
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        LibraryFixture f;
        buildSample(f);
        LibraryFixture::addFolder(f.records(), u"Ab"_qs);
        f.addDoc(f.records(), u"Cd"_qs, 5);
        f.addDoc(f.records(), u"ce"_qs, 6);
        f.setCounter(7);
        f.open();
        f.select(selection);
        const QStringList files = f.allFiles();
        const QStringList tree = LibraryFixture::outline(f.tree());
        const QStringList top = LibraryFixture::names(&f.records());
        f.prompts.answerInput(answer);
        f.prompts.answerMessage(MbOk);
        f.run(action.constData());
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList{message});
        QCOMPARE(f.prompts.shown().back().caption, caption);
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(LibraryFixture::names(&f.records()), top);
        QCOMPARE(f.allFiles(), files);
        QVERIFY(!f.frm->N_Undo->isEnabled());
    }

    // Its own name in another case, and a sibling's name in another case for a document of
    // another extension, are taken.
    void caseChangesThatClashWithNothing() {
        LibraryFixture f;
        f.addDoc(f.records(), u"Cd"_qs, 1);
        f.addDoc(f.records(), u"ce"_qs, 2, TDocType::DtXls);
        LibraryFixture::addFolder(f.records(), u"Ab"_qs);
        f.setCounter(3);
        f.open();
        f.select(u"Ab"_qs);
        f.prompts.answerInput(u"AB"_qs);
        f.run("N_EditName");
        f.select(u"ce"_qs);
        f.prompts.answerInput(u"CD"_qs);
        f.run("N_EditName");
        f.select(u"Cd"_qs);
        f.prompts.answerInput(u"cd"_qs);
        f.run("N_EditName");
        CHECK_PROMPTS(f);
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(LibraryFixture::names(&f.records()), (QStringList{u"cd"_qs, u"CD"_qs, u"AB"_qs}));
        QVERIFY(QFileInfo::exists(f.docFile(u"cd"_qs, 1, TDocType::DtDoc)));
        QVERIFY(QFileInfo::exists(f.docFile(u"CD"_qs, 2, TDocType::DtXls)));
    }

    void insertFolder() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        // Before a top-level folder, and before the first child of a folder.
        f.select(QStringLiteral("乙"));
        f.prompts.answerInput(QStringLiteral("新"));
        f.run("N_InsertNode");
        QCOMPARE(f.children(QString()),
                 (QStringList{u"甲"_qs, u"新"_qs, u"乙"_qs, u"表"_qs, u"丙"_qs}));
        QCOMPARE(LibraryFixture::names(&f.records()), f.children(QString()));
        TMyTreeNode* added = f.tree().Selected();
        QCOMPARE(added->Text(), QStringLiteral("新"));
        QCOMPARE(added->CodeOb, f.records().at(1));
        QVERIFY(!f.records().GetObject(1)->ChildList); // made when something is added
        QCOMPARE(added->SelectedIndex(), 3);

        f.select(QStringLiteral("甲/甲1"));
        f.prompts.answerInput(QStringLiteral("首"));
        f.run("N_InsertNode");
        QCOMPARE(f.children(u"甲"_qs), (QStringList{u"首"_qs, u"甲1"_qs, u"纪要"_qs}));
        QCOMPARE(LibraryFixture::names(f.records().GetObject(0)->ChildList.get()),
                 f.children(u"甲"_qs));
        QCOMPARE(f.node(u"甲/甲1"_qs)->Index(), 1);

        // A document added below the inserted folder gets the list made for it.
        f.select(QStringLiteral("新"));
        f.prompts.answerInput(QStringLiteral("里"));
        f.run("N_AddNode");
        QCOMPARE(LibraryFixture::names(f.records().GetObject(1)->ChildList.get()),
                 QStringList{u"里"_qs});

        f.select(QStringLiteral("丙"));
        f.prompts.answerInput(QStringLiteral(" "));
        f.run("N_InsertNode");
        QCOMPARE(f.records().Count(), 5);
        CHECK_PROMPTS(f);
    }

    void renameFolderAndDocuments() {
        LibraryFixture f;
        buildSample(f);
        f.records().GetObject(0)->ChildList->at(1)->Mc = toGbk(u"甲"_qs);
        static_cast<TCodeOb*>(f.records().GetObject(0)->ChildList->at(1))->ID = 12;
        LibraryFixture::touch(f.docFile(u"甲"_qs, 12, TDocType::DtDoc), "doc12");
        f.open();

        // A folder: record and node, nothing on disk.
        const QStringList filesBefore = f.allFiles();
        f.select(QStringLiteral("乙"));
        f.prompts.answerInput(QStringLiteral("  "));
        f.run("N_EditName");
        QCOMPARE(f.prompts.shown().back().caption, QStringLiteral("更名"));
        QCOMPARE(f.prompts.shown().back().text, QStringLiteral("新名称"));
        QCOMPARE(f.prompts.lastInputInitial, QStringLiteral("乙"));
        QCOMPARE(fromGbk(f.records().at(1)->Mc), QStringLiteral("  "));
        QCOMPARE(f.node(u"  "_qs)->CodeOb, f.records().at(1));
        QCOMPARE(f.allFiles(), filesBefore);

        // The Word document 甲 with identifier 12 becomes 乙: its file follows.
        f.select(QStringLiteral("甲/甲"));
        f.prompts.answerInput(QStringLiteral("乙"));
        f.run("N_EditName");
        QVERIFY(!QFileInfo::exists(f.docFile(u"甲"_qs, 12, TDocType::DtDoc)));
        QCOMPARE(LibraryFixture::content(f.docFile(u"乙"_qs, 12, TDocType::DtDoc)),
                 QByteArray("doc12"));
        QCOMPARE(f.tree().Selected()->Text(), QStringLiteral("乙"));
        QCOMPARE(fromGbk(f.tree().Selected()->CodeOb->Mc), QStringLiteral("乙"));

        // An Excel document too.
        f.select(QStringLiteral("表"));
        f.prompts.answerInput(QStringLiteral("账"));
        f.run("N_EditName");
        QVERIFY(QFileInfo::exists(f.docFile(u"账"_qs, 2, TDocType::DtXls)));

        // Cancel gives back the name: nothing is touched and nothing is said; an empty
        // answer stops.
        const QStringList files = f.allFiles();
        f.select(QStringLiteral("账"));
        f.prompts.answerInput(std::nullopt);
        f.run("N_EditName");
        f.prompts.answerInput(QString());
        f.run("N_EditName");
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.prompts.messages(), QStringList());
        QCOMPARE(fromGbk(f.records().at(2)->Mc), QStringLiteral("账"));
        CHECK_PROMPTS(f);
    }

    void renameOntoTakenNameKeepsEverything() {
        LibraryFixture f;
        f.addDoc(f.records(), u"甲"_qs, 1);
        // A file that already holds the wanted name (left over from an unsaved session).
        LibraryFixture::touch(f.docFile(u"乙"_qs, 1, TDocType::DtDoc), "other");
        f.open();
        f.select(u"甲"_qs);
        f.prompts.answerInput(u"乙"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_EditName");
        QCOMPARE(f.prompts.messages(), QStringList{u"重命名文件失败！"_qs});
        QCOMPARE(f.prompts.shown().back().caption, kCaption);
        QCOMPARE(fromGbk(f.records().at(0)->Mc), u"甲"_qs);
        QCOMPARE(f.tree().Selected()->Text(), u"甲"_qs);
        QCOMPARE(LibraryFixture::content(f.docFile(u"甲"_qs, 1, TDocType::DtDoc)),
                 QByteArray("甲"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"乙"_qs, 1, TDocType::DtDoc)),
                 QByteArray("other"));
        CHECK_PROMPTS(f);
    }

    // The question names what goes, says how many documents go with a folder (at every
    // depth), and where the files go: to the trash with the setting on (the default), for
    // good with it off.
    void deleteQuestionNamesWhatGoes_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("question");
        QTest::newRow("document") << u"表"_qs << true << deleteDocumentQuestion(u"表"_qs);
        QTest::newRow("document, for good")
            << u"表"_qs << false << u"此操作将永久删除文档“表”，不可恢复，请确认是否删除?"_qs;
        QTest::newRow("folder, documents at every depth")
            << u"甲"_qs << true << deleteFolderQuestion(u"甲"_qs, 2);
        QTest::newRow("folder, for good")
            << u"甲"_qs << false
            << u"此操作将永久删除文件夹“甲”及其中的 2 个文档，不可恢复，请确认是否删除?"_qs;
        QTest::newRow("folder holding a folder")
            << u"甲/甲1"_qs << true << deleteFolderQuestion(u"甲1"_qs, 1);
        QTest::newRow("empty folder")
            << u"乙"_qs << false << u"此操作将删除文件夹“乙”（其中没有文档），请确认是否删除?"_qs;
    }
    void deleteQuestionNamesWhatGoes() {
        QFETCH(QString, path);
        QFETCH(bool, trash);
        QFETCH(QString, question);
        LibraryFixture f;
        buildSample(f);
        if (!trash)
            LibraryFixture::touch(f.appPath() + u"Vell.ini"_qs, "[Config]\nTrashOnDelete=0\n");
        f.open();
        f.select(path);
        f.prompts.answerMessage(MbNo);
        f.run("N_DleNode");
        QCOMPARE(f.prompts.messages(), QStringList{question});
        QCOMPARE(f.prompts.shown().back().caption, kCaption);
        QCOMPARE(f.prompts.shown().back().defaultButton, MbNo);
        CHECK_PROMPTS(f);
    }

    // Several selected: how many go and how many documents, for good with the setting off.
    void deleteSeveralQuestionForGood() {
        LibraryFixture f;
        buildSample(f);
        LibraryFixture::touch(f.appPath() + u"Vell.ini"_qs, "[Config]\nTrashOnDelete=0\n");
        f.open();
        f.selectMany({u"表"_qs, u"乙"_qs});
        f.prompts.answerMessage(MbNo);
        f.run("N_DleNode");
        QCOMPARE(
            f.prompts.messages(),
            QStringList{u"删除选中的 2 项（共 1 个文档）？相关联文档将永久删除，不可恢复。"_qs});
        CHECK_PROMPTS(f);
    }

    void deleteDocument() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        f.select(QStringLiteral("表"));
        // No keeps everything; the question's default is No.
        f.prompts.answerMessage(MbNo);
        f.run("N_DleNode");
        const Shown& q = f.prompts.shown().back();
        QCOMPARE(q.text, deleteDocumentQuestion(u"表"_qs));
        QCOMPARE(q.caption, kCaption);
        QCOMPARE(q.icon, MsgIcon::Question);
        QCOMPARE(q.buttons, MbYes | MbNo);
        QCOMPARE(q.defaultButton, MbNo);
        QVERIFY(QFileInfo::exists(f.docFile(u"表"_qs, 2, TDocType::DtXls)));
        QCOMPARE(f.records().Count(), 4);

        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QVERIFY(!QFileInfo::exists(f.docFile(u"表"_qs, 2, TDocType::DtXls)));
        QCOMPARE(LibraryFixture::names(&f.records()), (QStringList{u"甲"_qs, u"乙"_qs, u"丙"_qs}));
        // With a sibling on each side, the next one takes the selection.
        QCOMPARE(f.tree().Selected(), f.node(u"丙"_qs));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        // Deleting never lowers the counter.
        QCOMPARE(f.counter(), 4);
        CHECK_PROMPTS(f);
    }

    // Several nodes go as one command after one question that says how many items and
    // documents go; a node inside a selected folder goes with the folder, the root never
    // goes. Undo brings them all back, selected; redo takes them again.
    void deleteSeveral() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QStringList files = f.allFiles();
        f.selectMany({u"甲/纪要"_qs, u"甲"_qs, u"表"_qs, QString()});
        f.prompts.answerMessage(MbNo);
        f.run("N_DleNode");
        const Shown& q = f.prompts.shown().back();
        QCOMPARE(q.text, u"删除选中的 2 项（共 3 个文档）？相关联文档将移入回收站。"_qs);
        QCOMPARE(q.caption, kCaption);
        QCOMPARE(q.buttons, MbYes | MbNo);
        QCOMPARE(q.defaultButton, MbNo);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.records().Count(), 4);

        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(LibraryFixture::names(&f.records()), QStringList({u"乙"_qs, u"丙"_qs}));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        for (auto [name, id, kind] : {std::tuple{u"报告"_qs, 3, TDocType::DtDoc},
                                      {u"纪要"_qs, 1, TDocType::DtDoc},
                                      {u"表"_qs, 2, TDocType::DtXls}})
            QVERIFY(!QFileInfo::exists(f.docFile(name, id, kind)));
        QCOMPARE(MenuCaption(f.frm->N_Undo->text().section(u'\t', 0, 0)),
                 u"撤销 删除 (3 个文档)"_qs);

        f.run("N_Undo");
        QCOMPARE(LibraryFixture::names(&f.records()),
                 QStringList({u"甲"_qs, u"乙"_qs, u"表"_qs, u"丙"_qs}));
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.selectedPaths(), QStringList({u"甲"_qs, u"表"_qs}));
        QVERIFY(f.tree().CheckSelection());
        f.run("N_Redo");
        QCOMPARE(LibraryFixture::names(&f.records()), QStringList({u"乙"_qs, u"丙"_qs}));

        // The root alone among several: a delete of one, as before.
        f.selectMany({QString(), u"乙"_qs});
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(f.prompts.shown().back().text,
                 u"此操作将删除文件夹“乙”（其中没有文档），请确认是否删除?"_qs);
        QCOMPARE(LibraryFixture::names(&f.records()), QStringList{u"丙"_qs});
        CHECK_PROMPTS(f);
    }

    // Rows apart chosen by the keyboard alone (Ctrl+arrow to a row, Ctrl+Space to take it)
    // go by the Delete key as one command, and come back by one undo.
    void deleteRowsChosenByKeys() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        TMyTreeView& tree = f.tree();
        f.node(u"甲"_qs)->SetExpanded(false); // rows: 库 甲 乙 表 丙
        f.select(u"甲"_qs);
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&tree, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(&tree, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(f.selectedPaths(), QStringList({u"甲"_qs, u"表"_qs}));
        f.prompts.answerMessage(MbYes);
        QTest::keyClick(&tree, Qt::Key_Delete);
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"删除选中的 2 项（共 3 个文档）？相关联文档将移入回收站。"_qs});
        QCOMPARE(LibraryFixture::names(&f.records()), QStringList({u"乙"_qs, u"丙"_qs}));
        f.run("N_Undo");
        QCOMPARE(LibraryFixture::names(&f.records()),
                 QStringList({u"甲"_qs, u"乙"_qs, u"表"_qs, u"丙"_qs}));
        QCOMPARE(f.selectedPaths(), QStringList({u"甲"_qs, u"表"_qs}));
        CHECK_PROMPTS(f);
    }

    // A record of another class among the library's records (only a damaged or crafted file
    // holds one) goes with its node, so the nodes after it still match their records.
    // The tree's own keys: Enter opens and closes a folder and opens a document, F2 renames,
    // Delete deletes.
    void treeKeys() {
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
        f.addDoc(*folder->ChildList, u"甲"_qs, 1);
        f.setCounter(2);
        f.open();
        TMyTreeView& tree = f.tree();
        f.select(u"夹"_qs);
        QVERIFY(!f.node(u"夹"_qs)->Expanded());
        QTest::keyClick(&tree, Qt::Key_Return);
        QVERIFY(f.node(u"夹"_qs)->Expanded());
        QTest::keyClick(&tree, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!f.node(u"夹"_qs)->Expanded());

        f.select(u"夹/甲"_qs);
        QTest::keyClick(&tree, Qt::Key_Return);
        QCOMPARE(f.prompts.openedUrls().size(), size_t(1));

        f.prompts.answerInput(u"乙"_qs);
        QTest::keyClick(&tree, Qt::Key_F2);
        QCOMPARE(f.prompts.shown().back().text, u"新名称"_qs);
        QCOMPARE(f.children(u"夹"_qs), QStringList{u"乙"_qs});
        QVERIFY(QFileInfo::exists(f.docFile(u"乙"_qs, 1, TDocType::DtDoc)));

        f.prompts.answerMessage(MbYes);
        QTest::keyClick(&tree, Qt::Key_Delete);
        QCOMPARE(f.prompts.messages(), QStringList{deleteDocumentQuestion(u"乙"_qs)});
        QCOMPARE(f.children(u"夹"_qs), QStringList{});
        QVERIFY(!QFileInfo::exists(f.docFile(u"乙"_qs, 1, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }

    // A folder deeper than the library can be read back with is refused: the library stays
    // one that loads.
    void folderTooDeepIsRefused() {
        LibraryFixture f;
        tcxlist* list = &f.records();
        for (int level = 1; level <= kMaxListDepth - 2; ++level)
            list = LibraryFixture::addFolder(*list, QString::number(level))->ChildList.get();
        f.open();
        TMyTreeNode* deepest = f.tree().ItemAt(0);
        while (deepest->Count() > 0)
            deepest = deepest->Item(0);
        QCOMPARE(deepest->Level(), kMaxListDepth - 2);
        deepest->SetSelected(true);
        f.prompts.answerInput(u"最深"_qs);
        f.run("N_AddNode"); // its list is the deepest the reader takes
        TMyTreeNode* added = f.tree().Selected();
        QCOMPARE(added->Text(), u"最深"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_AddNode");
        QCOMPARE(f.prompts.messages(), QStringList{u"文件夹的层次太深，不能再往下增加！"_qs});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(added->Count(), 0);
        // A document still fits into the deepest folder, which has its list already.
        f.prompts.answerInput(u"文档"_qs);
        f.run("N_NewBlankWord");
        QCOMPARE(added->Count(), 1);
        QVERIFY(f.loadsBack());
        CHECK_PROMPTS(f);
    }

    void deleteRecordOfAnotherClass() {
        LibraryFixture f;
        LibraryFixture::addFolder(f.records(), u"甲"_qs);
        auto stranger = std::make_unique<TGcOb>();
        stranger->Mc = toGbk(u"外来"_qs);
        f.records().AddOb(std::move(stranger));
        LibraryFixture::addFolder(f.records(), u"乙"_qs);
        f.open();
        f.select(u"外来"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(LibraryFixture::names(&f.records()), (QStringList{u"甲"_qs, u"乙"_qs}));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        // The next delete takes 乙's record, not another.
        f.select(u"乙"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(LibraryFixture::names(&f.records()), QStringList{u"甲"_qs});
        CHECK_PROMPTS(f);
    }

    void deleteFolderRemovesFilesAtEveryDepth() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        LibraryFixture::touch(f.outside(u"keep.doc"_qs));
        f.select(QStringLiteral("甲"));
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(f.prompts.messages(), QStringList{deleteFolderQuestion(u"甲"_qs, 2)});
        QVERIFY(!QFileInfo::exists(f.docFile(u"报告"_qs, 3, TDocType::DtDoc)));
        QVERIFY(!QFileInfo::exists(f.docFile(u"纪要"_qs, 1, TDocType::DtDoc)));
        QVERIFY(QFileInfo::exists(f.docFile(u"表"_qs, 2, TDocType::DtXls)));
        QCOMPARE(LibraryFixture::names(&f.records()), (QStringList{u"乙"_qs, u"表"_qs, u"丙"_qs}));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        QVERIFY(QFileInfo::exists(f.outside(u"keep.doc"_qs)));
        CHECK_PROMPTS(f);
    }

    void deleteReportsFileErrorsAndGoesOn() {
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
        f.addDoc(*folder->ChildList, u"甲"_qs, 1);
        f.addDoc(*folder->ChildList, u"乙"_qs, 2);
        // A name stored by an older version that would reach outside the document folder:
        // its "file" is never touched.
        f.addDoc(*folder->ChildList, u"../../escape"_qs, 3, TDocType::DtDoc, false);
        LibraryFixture::touch(f.docFile(u"../../escape"_qs, 3, TDocType::DtDoc));
        // A file that is already gone counts as deleted.
        f.addDoc(*folder->ChildList, u"无"_qs, 4, TDocType::DtDoc, false);
        // A file that cannot be deleted: its place is taken by a non-empty folder.
        f.addDoc(*folder->ChildList, u"锁"_qs, 5, TDocType::DtDoc, false);
        LibraryFixture::touch(f.docFile(u"锁"_qs, 5, TDocType::DtDoc) + u"/inner"_qs);
        f.open();
        f.select(u"夹"_qs);
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        f.prompts.answerMessage(MbOk);
        f.run("N_DleNode");
        QCOMPARE(f.prompts.messages(), (QStringList{deleteFolderQuestion(u"夹"_qs, 5),
                                                    u"删除文件出错！"_qs, u"删除文件出错！"_qs}));
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QVERIFY(QFileInfo::exists(f.docFile(u"../../escape"_qs, 3, TDocType::DtDoc)));
        QVERIFY(!QFileInfo::exists(f.docFile(u"甲"_qs, 1, TDocType::DtDoc)));
        QVERIFY(!QFileInfo::exists(f.docFile(u"乙"_qs, 2, TDocType::DtDoc)));
        QCOMPARE(f.records().Count(), 0);
        QCOMPARE(f.tree().ItemsCount(), 1);
        CHECK_PROMPTS(f);
    }

    void moveUpAndDown() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QStringList files = f.allFiles();
        TCodeOb* moved = f.records().GetObject(0);

        f.select(u"甲"_qs);
        f.run("N_MoveUp"); // first: nothing
        QCOMPARE(LibraryFixture::names(&f.records()),
                 (QStringList{u"甲"_qs, u"乙"_qs, u"表"_qs, u"丙"_qs}));
        QCOMPARE(f.tree().Selected(), f.node(u"甲"_qs));

        f.run("N_MoveDown");
        QCOMPARE(LibraryFixture::names(&f.records()),
                 (QStringList{u"乙"_qs, u"甲"_qs, u"表"_qs, u"丙"_qs}));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        // The subtree, identifiers and files go along; the tree was rebuilt.
        QCOMPARE(LibraryFixture::names(f.records().GetObject(1)->ChildList.get()),
                 (QStringList{u"甲1"_qs, u"纪要"_qs}));
        QCOMPARE(f.records().GetObject(1)->GetChildList()->at(1), moved->GetChildList()->at(1));
        QCOMPARE(f.node(u"甲/纪要"_qs)->ID, 1);
        QCOMPARE(f.node(u"甲/甲1/深/报告"_qs)->ID, 3);
        QVERIFY(f.node(QString())->Expanded());
        QVERIFY(!f.node(u"甲"_qs)->Expanded());
        // The moved node stays selected, and the location line tells what it is.
        QCOMPARE(f.tree().Selected(), f.node(u"甲"_qs));
        QCOMPARE(f.frm->Memo->toPlainText(), u"文件夹"_qs);
        QCOMPARE(f.allFiles(), files);

        f.select(u"丙"_qs);
        f.run("N_MoveDown"); // last: nothing
        f.select(u"表"_qs);
        f.run("N_MoveUp");
        f.select(u"甲/纪要"_qs);
        f.run("N_MoveUp");
        QCOMPARE(LibraryFixture::names(&f.records()),
                 (QStringList{u"乙"_qs, u"表"_qs, u"甲"_qs, u"丙"_qs}));
        QCOMPARE(LibraryFixture::names(f.records().GetObject(2)->ChildList.get()),
                 (QStringList{u"纪要"_qs, u"甲1"_qs}));
        QCOMPARE(f.children(u"甲"_qs), (QStringList{u"纪要"_qs, u"甲1"_qs}));

        f.select(QString());
        f.run("N_MoveUp");
        f.run("N_MoveDown");
        f.tree().SelectNone();
        f.run("N_MoveUp");
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        QCOMPARE(f.prompts.shown().size(), size_t(0));
        CHECK_PROMPTS(f);
    }

    void expandCommands() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        const auto expanded = [&](const QString& path) { return f.node(path)->Expanded(); };

        f.run("N_FullExpand");
        for (const QString& p : {u""_qs, u"甲"_qs, u"甲/甲1"_qs, u"甲/甲1/深"_qs})
            QVERIFY2(expanded(p), qPrintable(p));

        f.run("N_FullCollapse");
        for (const QString& p : {u""_qs, u"甲"_qs, u"甲/甲1"_qs, u"甲/甲1/深"_qs})
            QVERIFY2(!expanded(p), qPrintable(p));

        // One level: the root's children show, closed; deeper folders stay open inside.
        f.run("mm_OneLevel");
        QVERIFY(expanded(QString()));
        QVERIFY(!expanded(u"甲"_qs));
        QVERIFY(expanded(u"甲/甲1"_qs));
        QVERIFY(expanded(u"甲/甲1/深"_qs));
        QVERIFY(f.tree().visualItemRect(f.node(u"丙"_qs)).isValid());
        QVERIFY(!f.tree().visualItemRect(f.node(u"甲/甲1"_qs)).isValid());
        QCOMPARE(f.records().Count(), 4);
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_NodeOps)
#include "tst_NodeOps.moc"
