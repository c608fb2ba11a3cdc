// Undo and redo in the library window: every command that changes the library, taken back
// and done again, with the records, the tree and the document files compared with what they
// were; the menu items; undo across a save; a file that cannot come back.
#include "BatchU.h"
#include "CheckLibU.h"
#include "LibraryFiles.h"
#include "MenuLetters.h"
#include "UndoFixture.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <functional>

namespace {

const QString kLib = u"行政"_qs;

// 项目 { 会议纪要#1, 预算#2.xls, 子项 { 计划#3 } }, 空夹 (no child list), 说明#4; counter 5.
void buildSample(LibraryFixture& f) {
    TCodeOb* project = LibraryFixture::addFolder(f.records(), u"项目"_qs);
    f.addDoc(*project->ChildList, u"会议纪要"_qs, 1);
    f.addDoc(*project->ChildList, u"预算"_qs, 2, TDocType::DtXls);
    TCodeOb* sub = LibraryFixture::addFolder(*project->ChildList, u"子项"_qs);
    f.addDoc(*sub->ChildList, u"计划"_qs, 3);
    LibraryFixture::addFolder(f.records(), u"空夹"_qs)->ChildList.reset();
    f.addDoc(f.records(), u"说明"_qs, 4);
    f.setCounter(5);
}

// The middle of the row of the node at path, every folder open.
QPoint pointOf(LibraryFixture& f, const QString& path) {
    f.tree().FullExpand();
    TMyTreeNode* n = f.node(path);
    return n ? f.tree().visualItemRect(n).center() : QPoint();
}

// Attaches the library 附件 { 资料 { 图表#2.xls, 附注#3 }, 清单#1 }.
void attach(LibraryFixture& f) {
    const QString name = u"附件"_qs;
    TCodeList list;
    TCodeOb* folder = LibraryFixture::addFolder(list, u"资料"_qs);
    f.addDoc(*folder->ChildList, u"图表"_qs, 2, TDocType::DtXls, false);
    f.addDoc(*folder->ChildList, u"附注"_qs, 3, TDocType::DtDoc, false);
    f.addDoc(list, u"清单"_qs, 1, TDocType::DtDoc, false);
    const QString docs = libraryDocFolder(name);
    for (const char* file : {"清单_1.doc", "图表_2.xls", "附注_3.doc"})
        LibraryFixture::touch(docs + QString::fromUtf8(file), file);
    app().FsCodeList = std::make_unique<TCodeList>();
    for (int i = 0; i < list.Count(); ++i)
        app().FsCodeList->AddOb(list.at(i)->CopySelf());
    app().FsDocPath = docs.mid(app().AppPath.size());
    f.frm->BuildTree(f.frm->TvMB, app().FsCodeList.get(), name);
}

// Runs the check with one repair; answers then queues the answers the repair asks for.
void runCheck(LibraryFixture& f, std::function<void(TCheckLibFrm&)> repair,
              std::function<void()> answers = {}) {
    f.prompts.answerDialog([repair](QDialog& d) {
        auto& dlg = dynamic_cast<TCheckLibFrm&>(d);
        repair(dlg);
        dlg.bbtnClose->click();
        return d.result();
    });
    if (answers)
        answers();
    f.run("N_CheckLib");
}

struct Case {
    const char* name;
    std::function<void(LibraryFixture&)> prepare; // before the window opens
    std::function<void(LibraryFixture&)> command;
    QString undoText; // the undo item's text after the command
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"new folder",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目"_qs);
             f.prompts.answerInput(u"新夹"_qs);
             f.run("N_AddNode");
         },
         u"撤销 新建文件夹“新夹”"_qs},
        {"new folder in a folder without a list",
         {},
         [](LibraryFixture& f) {
             f.select(u"空夹"_qs);
             f.prompts.answerInput(u"新夹"_qs);
             f.run("N_AddNode");
         },
         u"撤销 新建文件夹“新夹”"_qs},
        {"insert folder",
         {},
         [](LibraryFixture& f) {
             f.select(u"空夹"_qs);
             f.prompts.answerInput(u"插夹"_qs);
             f.run("N_InsertNode");
         },
         u"撤销 插入文件夹“插夹”"_qs},
        {"import",
         {},
         [](LibraryFixture& f) {
             LibraryFixture::touch(f.outside(u"报告.doc"_qs), "new report");
             f.select(u"空夹"_qs);
             f.prompts.answerOpenFile(f.outside(u"报告.doc"_qs));
             f.run("N_AddTxt");
         },
         u"撤销 导入文档“报告”"_qs},
        {"import inserted",
         {},
         [](LibraryFixture& f) {
             LibraryFixture::touch(f.outside(u"账.xls"_qs), "new sheet");
             f.select(u"项目/预算"_qs);
             f.prompts.answerOpenFile(f.outside(u"账.xls"_qs));
             f.run("N_InsertDoc");
         },
         u"撤销 导入文档“账”"_qs},
        {"blank Word document",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目/子项"_qs);
             f.prompts.answerInput(u"周报"_qs);
             f.run("N_NewBlankWord");
         },
         u"撤销 新增空文档“周报”"_qs},
        {"blank Excel document inserted",
         {},
         [](LibraryFixture& f) {
             f.select(u"说明"_qs);
             f.prompts.answerInput(u"表"_qs);
             f.run("N_InsBlankExcel");
         },
         u"撤销 插入空文档“表”"_qs},
        {"rename document",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目/会议纪要"_qs);
             f.prompts.answerInput(u"纪要甲"_qs);
             f.run("N_EditName");
         },
         u"撤销 修改名称“会议纪要”"_qs},
        {"rename folder",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目"_qs);
             f.prompts.answerInput(u"项目甲"_qs);
             f.run("N_EditName");
         },
         u"撤销 修改名称“项目”"_qs},
        // On a file system that ignores case (Windows) the new name finds the file already.
        {"rename document, case only",
         [](LibraryFixture& f) {
             f.addDoc(f.records(), u"abc"_qs, 5);
             f.setCounter(6);
         },
         [](LibraryFixture& f) {
             f.select(u"abc"_qs);
             f.prompts.answerInput(u"ABC"_qs);
             f.run("N_EditName");
         },
         u"撤销 修改名称“abc”"_qs},
        {"rename folder, case only",
         [](LibraryFixture& f) { LibraryFixture::addFolder(f.records(), u"abc"_qs); },
         [](LibraryFixture& f) {
             f.select(u"abc"_qs);
             f.prompts.answerInput(u"ABC"_qs);
             f.run("N_EditName");
         },
         u"撤销 修改名称“abc”"_qs},
        {"delete document",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目/会议纪要"_qs);
             f.prompts.answerMessage(MbYes);
             f.run("N_DleNode");
         },
         u"撤销 删除“会议纪要”"_qs},
        {"delete folder",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目"_qs);
             f.prompts.answerMessage(MbYes);
             f.run("N_DleNode");
         },
         u"撤销 删除“项目”"_qs},
        {"delete several",
         {},
         [](LibraryFixture& f) {
             f.selectMany({u"项目/子项/计划"_qs, u"项目/预算"_qs, u"说明"_qs});
             f.prompts.answerMessage(MbYes);
             f.run("N_DleNode");
         },
         u"撤销 删除 (3 个文档)"_qs},
        {"move up",
         {},
         [](LibraryFixture& f) {
             f.select(u"说明"_qs);
             f.run("N_MoveUp");
         },
         u"撤销 节点上移“说明”"_qs},
        {"move down",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目/会议纪要"_qs);
             f.run("N_MoveDown");
         },
         u"撤销 节点下移“会议纪要”"_qs},
        {"paste folder",
         {},
         [](LibraryFixture& f) {
             f.select(u"项目/子项"_qs);
             f.run("N_Copy");
             f.select(u"空夹"_qs);
             f.run("N_Paste");
         },
         u"撤销 粘贴“子项”"_qs},
        {"paste document onto document",
         {},
         [](LibraryFixture& f) {
             f.select(u"说明"_qs);
             f.run("N_Copy");
             f.select(u"项目/预算"_qs);
             f.run("N_Paste");
         },
         u"撤销 粘贴“说明”"_qs},
        {"paste several",
         {},
         [](LibraryFixture& f) {
             f.selectMany({u"说明"_qs, u"项目/子项"_qs});
             f.run("N_Copy");
             f.select(u"空夹"_qs);
             f.run("N_Paste");
         },
         u"撤销 粘贴 (2 个文档)"_qs},
        {"cut and paste several",
         {},
         [](LibraryFixture& f) {
             f.selectMany({u"项目/会议纪要"_qs, u"项目/子项"_qs, u"说明"_qs});
             f.run("N_Cut");
             f.select(u"空夹"_qs);
             f.run("N_Paste");
         },
         u"撤销 粘贴 (3 个文档)"_qs},
        {"drag several",
         {},
         [](LibraryFixture& f) {
             const QPoint at = pointOf(f, u"项目/预算"_qs);
             f.selectMany({u"说明"_qs, u"项目/子项"_qs, u"空夹"_qs});
             emit f.tree().DragDrop(f.frm->MTV, at);
         },
         u"撤销 拖动 (2 个文档)"_qs},
        {"drag onto folder",
         {},
         [](LibraryFixture& f) {
             const QPoint at = pointOf(f, u"项目/子项"_qs);
             f.select(u"说明"_qs);
             emit f.tree().DragDrop(f.frm->MTV, at);
         },
         u"撤销 拖动“说明”"_qs},
        {"drag onto document",
         {},
         [](LibraryFixture& f) {
             const QPoint at = pointOf(f, u"说明"_qs);
             f.select(u"项目/子项"_qs);
             emit f.tree().DragDrop(f.frm->MTV, at);
         },
         u"撤销 拖动“子项”"_qs},
        {"drag from the attached library",
         {},
         [](LibraryFixture& f) {
             attach(f);
             const QPoint at = pointOf(f, u"空夹"_qs);
             f.frm->TvMB->ItemAt(0)->Item(0)->SetSelected(true);
             emit f.tree().DragDrop(f.frm->TvMB, at);
         },
         u"撤销 从附属信息库拖入“资料”"_qs},
        {"files dropped",
         {},
         [](LibraryFixture& f) {
             const QString dir = f.outside(u"拖来"_qs);
             LibraryFixture::touch(dir + u"/甲.doc"_qs, "a");
             LibraryFixture::touch(dir + u"/下层/乙.xls"_qs, "b");
             LibraryFixture::touch(f.outside(u"丙.doc"_qs), "c");
             const QPoint at = pointOf(f, u"空夹"_qs);
             f.prompts.answerMessage(MbOk); // what came in
             emit f.tree().FilesDropped(
                 {QUrl::fromLocalFile(dir), QUrl::fromLocalFile(f.outside(u"丙.doc"_qs))}, at);
             // Both arrive in the folder that had no list: the second does not replace
             // the list the first one made.
             QCOMPARE(f.children(u"空夹"_qs), QStringList({u"拖来"_qs, u"丙"_qs}));
         },
         u"撤销 拖入文件 (3 个文档)"_qs},
        {"batch import",
         {},
         [](LibraryFixture& f) {
             const QString dir = f.outside(u"批量"_qs);
             for (const char* name : {"一.doc", "二.doc", "三.xls"})
                 LibraryFixture::touch(dir + u'/' + QString::fromUtf8(name), name);
             f.select(u"项目/子项"_qs);
             f.prompts.answerDialog([dir](QDialog& d) {
                 auto& frm = dynamic_cast<TBatchFrm&>(d);
                 frm.SetDirectory(dir);
                 frm.rbAll->click();
                 frm.bbtnBatch->click();
                 return d.result();
             });
             f.prompts.answerMessage(MbOk); // what came in
             f.run("N_BatchImp");
         },
         u"撤销 批量导入 (3 个文档)"_qs},
        {"check registers a file",
         [](LibraryFixture& f) { LibraryFixture::touch(f.docFolder() + u"孤儿.doc"_qs, "o"); },
         [](LibraryFixture& f) {
             runCheck(
                 f, [](TCheckLibFrm& d) { d.bbtnAdopt->click(); },
                 [&f] { f.prompts.answerMessage(MbOk); });
         },
         u"撤销 登记未登记文件“未登记文档”"_qs},
        {"check removes missing records",
         [](LibraryFixture& f) {
             f.addDoc(f.records(), u"丢失"_qs, 7, TDocType::DtDoc, false);
             TCodeOb* project = dynamic_cast<TCodeOb*>(f.records().at(0));
             f.addDoc(*project->ChildList, u"也丢失"_qs, 8, TDocType::DtXls, false);
             f.setCounter(9);
         },
         [](LibraryFixture& f) {
             runCheck(
                 f, [](TCheckLibFrm& d) { d.bbtnRemoveMissing->click(); },
                 [&f] {
                     f.prompts.answerMessage(MbYes);
                     f.prompts.answerMessage(MbOk);
                 });
         },
         u"撤销 删除文件缺失的记录 (2 个文档)"_qs},
        {"check relinks a file",
         [](LibraryFixture& f) {
             f.addDoc(f.records(), u"丢失"_qs, 7, TDocType::DtDoc, false);
             f.setCounter(8);
         },
         [](LibraryFixture& f) {
             LibraryFixture::touch(f.outside(u"找回.doc"_qs), "found");
             runCheck(
                 f, [](TCheckLibFrm& d) { d.bbtnRelink->click(); },
                 [&f] { f.prompts.answerOpenFile(f.outside(u"找回.doc"_qs)); });
         },
         u"撤销 重新关联文档"_qs},
    };
    return all;
}

// An item's name, without the key the popup menu shows after it and without its letter.
QString itemText(const QAction* item) {
    return MenuCaption(item->text().section(u'\t', 0, 0));
}

QString undoText(LibraryFixture& f) {
    return itemText(f.frm->N_Undo);
}

} // namespace

class tst_Undo : public QObject {
    Q_OBJECT
private slots:
    // Each command, then undo, then redo: the records, the tree and the document folder are
    // what they were at that point; saved and read back after the redo, the records are the
    // same; the ID counter never goes back.
    void eachCommand_data() {
        QTest::addColumn<int>("index");
        for (size_t i = 0; i < cases().size(); ++i)
            QTest::newRow(cases()[i].name) << int(i);
    }
    void eachCommand() {
        QFETCH(int, index);
        const Case& c = cases()[size_t(index)];
        LibraryFixture f(kLib);
        buildSample(f);
        if (c.prepare)
            c.prepare(f);
        f.open();
        QVERIFY(!f.frm->N_Undo->isEnabled());
        const LibraryState before = stateOf(f);

        c.command(f);
        CHECK_PROMPTS(f);
        const LibraryState after = stateOf(f);
        QVERIFY2(!(after == before), "the command changed nothing");
        QCOMPARE(undoText(f), c.undoText);
        QVERIFY(f.frm->N_Undo->isEnabled());
        const qint32 counter = f.counter();

        f.run("N_Undo");
        CHECK_PROMPTS(f);
        COMPARE_STATE(stateOf(f), before);
        QVERIFY(f.tree().Selected());
        QCOMPARE(itemText(f.frm->N_Redo), u"重做"_qs + c.undoText.mid(2));
        QVERIFY(f.counter() >= counter);

        f.run("N_Redo");
        CHECK_PROMPTS(f);
        COMPARE_STATE(stateOf(f), after);
        QCOMPARE(undoText(f), c.undoText);
        QVERIFY(!f.frm->N_Redo->isEnabled());

        QVERIFY(WriteOpenLibrary(false));
        TCodeList loaded;
        QCOMPARE(LoadFromFile(loaded, libraryFile(kLib), false).status, LoadStatus::Loaded);
        QCOMPARE(recordsStream(loaded), after.records);
        QCOMPARE(loaded.GetMaxId(), f.counter());
    }

    // The items name the step, are off with nothing to take back or do again, and a new
    // command ends what could be done again.
    void menuItems() {
        LibraryFixture f(kLib);
        buildSample(f);
        f.open();
        QCOMPARE(itemText(f.frm->N_Undo), u"撤销"_qs);
        QCOMPARE(itemText(f.frm->N_Redo), u"重做"_qs);
        QVERIFY(!f.frm->N_Undo->isEnabled());
        QVERIFY(!f.frm->N_Redo->isEnabled());
        f.select(u"项目/会议纪要"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QCOMPARE(itemText(f.frm->N_Undo), u"撤销 删除“会议纪要”"_qs);
        f.run("N_Undo");
        QVERIFY(!f.frm->N_Undo->isEnabled());
        QCOMPARE(itemText(f.frm->N_Redo), u"重做 删除“会议纪要”"_qs);
        // The restored document is shown: selected, its folder open, in the location line.
        QCOMPARE(f.tree().Selected(), f.node(u"项目/会议纪要"_qs));
        QVERIFY(f.node(u"项目"_qs)->Expanded());
        QVERIFY(f.frm->Memo->toPlainText().endsWith(u"会议纪要_1.doc"_qs));
        f.select(u"说明"_qs);
        f.run("N_MoveUp");
        QVERIFY(!f.frm->N_Redo->isEnabled());
        QCOMPARE(itemText(f.frm->N_Redo), u"重做"_qs);
        QCOMPARE(itemText(f.frm->N_Undo), u"撤销 节点上移“说明”"_qs);
        CHECK_PROMPTS(f);
    }

    // Steps taken back in turn, across a save, then saved again and read back: the library is
    // as the undos left it and every record's file is there; the files only the history kept
    // go when the window closes.
    void undoAcrossASave() {
        LibraryFixture f(kLib);
        buildSample(f);
        LibraryFixture::touch(f.outside(u"报告.doc"_qs), "report");
        f.open();
        const LibraryState start = stateOf(f);
        f.select(u"项目"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        f.select(u"空夹"_qs);
        f.prompts.answerOpenFile(f.outside(u"报告.doc"_qs));
        f.run("N_AddTxt");
        QVERIFY(SaveOpenLibrary());
        // The deleted documents wait: the history may bring them back.
        QCOMPARE(DocFolder(f.docFolder()).held().size(), 3);
        f.run("N_Undo"); // the import: its file is held
        f.run("N_Undo"); // the delete: its files come back
        COMPARE_STATE(stateOf(f), start);
        QVERIFY(SaveOpenLibrary());
        QCOMPARE(DocFolder(f.docFolder()).held(), QStringList{u"报告_5.doc"_qs});
        const QByteArray saved = recordsStream(f.records());
        f.close();
        QVERIFY(!QFileInfo::exists(DocFolder(f.docFolder()).holdingFolder()));
        TCodeList loaded;
        QCOMPARE(LoadFromFile(loaded, libraryFile(kLib), false).status, LoadStatus::Loaded);
        QCOMPARE(recordsStream(loaded), saved);
        QCOMPARE(namedFiles(loaded), QStringList(folderFiles(f.docFolder()).keys()));
        CHECK_PROMPTS(f);
    }

    // A file that cannot come back (another file took its name meanwhile) stops the undo:
    // it is said, nothing changes, and the step can be tried again.
    void fileInTheWay() {
        LibraryFixture f(kLib);
        buildSample(f);
        f.open();
        f.select(u"项目"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        LibraryFixture::touch(f.docFile(u"计划"_qs, 3, TDocType::DtDoc), "someone else's");
        const LibraryState deleted = stateOf(f);
        const QStringList held = DocFolder(f.docFolder()).held();
        f.prompts.answerMessage(MbOk);
        f.run("N_Undo");
        QCOMPARE(f.prompts.messages().last(), u"无法移动文件“计划_3.doc”，撤销或重做没有进行。"_qs);
        COMPARE_STATE(stateOf(f), deleted);
        QCOMPARE(DocFolder(f.docFolder()).held(), held);
        QVERIFY(f.frm->N_Undo->isEnabled());
        QFile::remove(f.docFile(u"计划"_qs, 3, TDocType::DtDoc));
        f.run("N_Undo");
        QCOMPARE(f.children(u"项目"_qs), QStringList({u"会议纪要"_qs, u"预算"_qs, u"子项"_qs}));
        QCOMPARE(LibraryFixture::content(f.docFile(u"计划"_qs, 3, TDocType::DtDoc)),
                 QByteArray("计划"));
        CHECK_PROMPTS(f);
    }

    // A step of several changes that fails part way, taken back or done again: what it
    // changed already is put back, the step stays to be tried again (Undo and Redo as they
    // were), and once the way is clear it goes through.
    void stepFailingPartWay() {
        LibraryFixture f(kLib);
        buildSample(f);
        f.open();
        const LibraryState before = stateOf(f);
        const QString dir = f.outside(u"批量"_qs);
        for (const char* name : {"a.doc", "b.doc", "c.xls"})
            LibraryFixture::touch(dir + u'/' + QString::fromUtf8(name), name);
        f.select(u"项目/子项"_qs);
        f.prompts.answerDialog([dir](QDialog& d) {
            auto& frm = dynamic_cast<TBatchFrm&>(d);
            frm.SetDirectory(dir);
            frm.rbAll->click();
            frm.bbtnBatch->click();
            return d.result();
        });
        f.prompts.answerMessage(MbOk); // what came in
        f.run("N_BatchImp");
        const LibraryState imported = stateOf(f);
        QCOMPARE(f.children(u"项目/子项"_qs), (QStringList{u"计划"_qs, u"a"_qs, u"b"_qs, u"c"_qs}));

        // Undo takes c out first, then meets b, whose file cannot be held (a folder took its
        // place): c comes back.
        const QString second = f.docFile(u"b"_qs, 6, TDocType::DtDoc);
        QVERIFY(QFile::remove(second));
        QVERIFY(QDir().mkdir(second));
        f.prompts.answerMessage(MbOk);
        f.run("N_Undo");
        QCOMPARE(f.prompts.messages().value(1), u"无法移动文件“b_6.doc”，撤销或重做没有进行。"_qs);
        QVERIFY(QDir().rmdir(second));
        LibraryFixture::touch(second, "b.doc");
        COMPARE_STATE(stateOf(f), imported);
        QVERIFY(f.frm->N_Undo->isEnabled());
        QVERIFY(!f.frm->N_Redo->isEnabled());
        f.run("N_Undo");
        COMPARE_STATE(stateOf(f), before);

        // Redo brings a back first, then meets a file in b's place: a goes again.
        LibraryFixture::touch(second, "someone else's");
        f.prompts.answerMessage(MbOk);
        f.run("N_Redo");
        QCOMPARE(f.prompts.messages().value(2), u"无法移动文件“b_6.doc”，撤销或重做没有进行。"_qs);
        QVERIFY(QFile::remove(second));
        COMPARE_STATE(stateOf(f), before);
        QVERIFY(f.frm->N_Redo->isEnabled());
        QVERIFY(!f.frm->N_Undo->isEnabled());
        f.run("N_Redo");
        COMPARE_STATE(stateOf(f), imported);
        QVERIFY(!f.frm->N_Redo->isEnabled());
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_Undo)
#include "tst_Undo.moc"
