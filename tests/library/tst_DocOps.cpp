// Document commands of the library window, on the real window offscreen: the identifier
// rule, import, blank documents, opening, and document names that must stay file names.
#include "LibraryFixture.h"
#include "Unprivileged.h"

using Shown = ScriptedPrompter::Shown;

namespace {
// Caption that the library's own error and input prompts carry; the illegal-name refusal and the
// delete question use other captions.
const QString kCaption = QStringLiteral("Orra 提示");
// Message shown when an import is refused; importFailures expects it both for an unknown extension
// and for a file that cannot be read.
const QString kImportFailed = QStringLiteral("导入文件失败，请重新新增文档");
// Refusal for a name holding a character a file name cannot take, or a control character. It is
// shown with the caption "提示" and no icon.
const QString kIllegal = QStringLiteral("该处不能输入 \\、/、:、*、?、<、>、| 等非法字符");
// The delete question with the default settings, where deleted files go to the trash.
QString deleteQuestion(const QString& name) {
    // Used where a missing file leads to the delete offer. The wording depends on the default
    // setting that sends deleted files to the trash.
    return u"此操作将删除文档“%1”，其文件将移入回收站，请确认是否删除?"_qs.arg(name);
}

// 夹 {甲#1.doc, 乙#2.xls}, 空 {}; counter 3.
void buildSample(LibraryFixture& f) {
    // Stored IDs 1 and 2 with the counter at 3, so the first document any test adds to this sample
    // gets ID 3 and leaves the counter at 4.
    TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
    f.addDoc(*folder->ChildList, u"甲"_qs, 1);
    f.addDoc(*folder->ChildList, u"乙"_qs, 2, TDocType::DtXls);
    LibraryFixture::addFolder(f.records(), u"空"_qs);
    f.setCounter(3);
}

// A file outside the library to import.
QString sourceFile(LibraryFixture& f, const QString& fileName, const QByteArray& content) {
    // The source sits outside the library folder. A test that snapshots the library's files before
    // calling this must therefore filter the outside paths out or snapshot afterwards.
    const QString path = f.outside(u"来源/"_qs + fileName);
    LibraryFixture::touch(path, content);
    return path;
}
} // namespace

class tst_DocOps : public QObject {
    Q_OBJECT
private slots:
    // Two blank documents with the same name get IDs 1 and 2. The name may repeat because the ID
    // is part of each stored file name.
    void identifierRule() {
        LibraryFixture f;
        f.open(); // a new library: the counter is made with 1
        QCOMPARE(f.counter(), 1);
        f.select(QString());
        f.prompts.answerInput(u"周报"_qs);
        f.run("N_NewBlankWord");
        f.prompts.answerInput(u"周报"_qs);
        f.run("N_NewBlankWord");
        QCOMPARE(f.node(QString())->Item(0)->ID, 1);
        QCOMPARE(f.node(QString())->Item(1)->ID, 2);
        QCOMPARE(f.counter(), 3);

        // Leftover files of the same kind are stepped over, those of the other kind not.
        LibraryFixture::touch(f.docFile(u"表"_qs, 3, TDocType::DtXls), "leftover");
        // Counter is 3. The Excel leftovers at 3 and 4 are skipped; the Word file at 5 is a
        // different kind and does not block 5.
        LibraryFixture::touch(f.docFile(u"表"_qs, 4, TDocType::DtXls), "leftover");
        LibraryFixture::touch(f.docFile(u"表"_qs, 5, TDocType::DtDoc), "leftover");
        // AllocDocumentId moves the counter onto the free ID without using it up. The command
        // below takes that same 5 and only then advances the counter to 6.
        QCOMPARE(f.frm->AllocDocumentId(u"表"_qs, TDocType::DtXls), 5);
        QCOMPARE(f.counter(), 5);
        f.prompts.answerInput(u"表"_qs);
        f.run("N_NewBlankXLS");
        QCOMPARE(f.tree().Selected()->ID, 5);
        QCOMPARE(f.counter(), 6);
        // The leftover file at 3 must not be overwritten by the skip.
        QCOMPARE(LibraryFixture::content(f.docFile(u"表"_qs, 3, TDocType::DtXls)),
                 QByteArray("leftover"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"表"_qs, 5, TDocType::DtXls)),
                 LibraryFixture::content(f.blank(TDocType::DtXls)));

        // A counter of 0 starts at 1.
        f.setCounter(0);
        // A zero counter is treated as 1, so IDs stay positive.
        QCOMPARE(f.frm->AllocDocumentId(u"新"_qs, TDocType::DtDoc), 1);
        CHECK_PROMPTS(f);
    }

    void documentPath() {
        LibraryFixture f;
        f.open();
        // The path is the application folder, the documents folder, the library's folder, then
        // "<name>_<ID><extension>".
        QCOMPARE(f.frm->DocumentPath(u"会议纪要"_qs, 27, TDocType::DtDoc),
                 f.appPath() + u"信息库文件"_qs + QDir::separator() + u"行政"_qs +
                     QDir::separator() + u"会议纪要_27.doc"_qs);
        // Spaces around a name are kept in the file name, not trimmed.
        QCOMPARE(f.frm->DocumentPath(u" 表 "_qs, 9, TDocType::DtXls),
                 f.docFolder() + u" 表 _9.xls"_qs);
    }

    // The kind comes from the source's last extension, in any letter case, and the document's name
    // is the file name without it.
    void importAppends_data() {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("children"); // of the target folder afterwards
        // With a document selected, the import goes to that document's parent folder, after its
        // last child.
        QTest::newRow("into the selected document's folder")
            << u"夹/甲"_qs << u"报告.doc"_qs << u"报告"_qs << int(TDocType::DtDoc)
            << QStringList{u"甲"_qs, u"乙"_qs, u"报告"_qs};
        // "账.XLS" shows that the extension's case is ignored. The empty folder gains its first
        // child.
        QTest::newRow("excel into a folder without children")
            << u"空"_qs << u"账.XLS"_qs << u"账"_qs << int(TDocType::DtXls)
            << QStringList{u"账"_qs};
        QTest::newRow("docx is a document of its own kind, named without its extension")
            << QString() << u"x.docx"_qs << u"x"_qs << int(TDocType::DtDocx)
            << QStringList{u"夹"_qs, u"空"_qs, u"x"_qs};
        // Only ".xlsx" is stripped, so the name keeps its inner dot: "a.b".
        QTest::newRow("last extension only")
            << u"夹"_qs << u"a.b.xlsx"_qs << u"a.b"_qs << int(TDocType::DtXlsx)
            << QStringList{u"甲"_qs, u"乙"_qs, u"a.b"_qs};
    }
    void importAppends() {
        QFETCH(QString, selection);
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QStringList, children);
        LibraryFixture f;
        buildSample(f);
        f.open();
        f.select(selection);
        const QString source = sourceFile(f, fileName, "content");
        f.prompts.answerOpenFile(source);
        f.run("N_AddTxt");
        TMyTreeNode* added = f.tree().Selected();
        QVERIFY(added);
        QCOMPARE(added->Text(), name);
        // Comes from the counter of 3 set by buildSample.
        QCOMPARE(added->ID, 3);
        TMyTreeNode* target = added->Parent();
        // When a document is selected, the target folder is its parent "夹". Otherwise the target
        // is the selection itself.
        QCOMPARE(f.children(selection == u"夹/甲"_qs ? u"夹"_qs : selection), children);
        QVERIFY(target->Expanded());
        // Record list order must match the tree's child order.
        QCOMPARE(LibraryFixture::names(target->ChildList), children);
        auto* ob = dynamic_cast<TCodeOb*>(added->CodeOb);
        QVERIFY(ob);
        QCOMPARE(ob, target->ChildList->at(target->ChildList->Count() - 1));
        QCOMPARE(int(ob->NodeStyle), kind);
        QCOMPARE(ob->ID, 3);
        const bool word = kind == int(TDocType::DtDoc) || kind == int(TDocType::DtDocx);
        // Picture 6 marks the Word kinds and 7 the Excel kinds. Appended documents show 8 as their
        // selected picture; inserted ones show 5, as in importSkipsLeftoverAndInserts.
        QCOMPARE(added->ImageIndex(), word ? 6 : 7);
        QCOMPARE(added->SelectedIndex(), 8);
        QCOMPARE(LibraryFixture::content(f.docFile(name, 3, TDocType(kind))),
                 QByteArray("content"));
        // Import copies the source file, so the original is still there afterwards.
        QVERIFY(QFileInfo::exists(source));
        QCOMPARE(f.counter(), 4);
        // With the root selected, the new record is third at top level, after the two sample
        // folders.
        if (selection.isEmpty())
            QCOMPARE(ob, f.records().at(2));
        CHECK_PROMPTS(f);
    }

    // The import dialog starts where the last import was made, never in the working folder.
    void importStartsWhereTheLastOneWasMade() {
        // The scripted prompter reports the dialog's start folder as the caption of the file
        // prompt it shows.
        LibraryFixture f;
        buildSample(f);
        f.open();
        f.select(u"空"_qs);
        const QString source = sourceFile(f, u"一/报告.doc"_qs, "report");
        f.prompts.answerOpenFile(source);
        f.run("N_AddTxt");
        const QString first = f.prompts.shown().back().caption; // the start folder
        QVERIFY(!first.isEmpty());
        QVERIFY(first != QDir::currentPath());
        // The second dialog is cancelled; only its start folder matters, and it must be the first
        // source's folder.
        f.prompts.answerOpenFile(QString());
        f.run("N_InsertDoc");
        QCOMPARE(f.prompts.shown().back().caption, QFileInfo(source).absolutePath());
        CHECK_PROMPTS(f);
    }

    // A read-only file, and a read-only template (an installed one), give library copies
    // that the application editing them can save. Run as an ordinary user: root may write
    // to any file, and its copies get owner-write whatever the source's mode.
    void copiesInTheLibraryAreWritable() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        // Every write bit is cleared, both on the source and on the installed Excel template.
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QString source = sourceFile(f, u"只读.doc"_qs, "content");
        QVERIFY(QFile::setPermissions(source, readOnly));
        QVERIFY(QFile::setPermissions(f.blank(TDocType::DtXls), readOnly));
        f.select(u"夹"_qs);
        // Done before RunUnprivileged, so that the code running as an ordinary user can work in
        // the library.
        f.openToEveryone();
        // The lambda returns a description of the first failure, or the empty string when
        // everything passed.
        const QString failure = RunUnprivileged([&f, &source]() -> QString {
            f.prompts.answerOpenFile(source);
            f.run("N_AddTxt");
            f.prompts.answerInput(u"空表"_qs);
            f.run("N_NewBlankXLS");
            // IDs 3 and 4: the import takes the counter's 3, then the blank sheet takes 4.
            for (const QString& copy : {f.docFile(u"只读"_qs, 3, TDocType::DtDoc),
                                        f.docFile(u"空表"_qs, 4, TDocType::DtXls)}) {
                QFile file(copy);
                if (!file.exists())
                    return u"no copy at "_qs + copy;
                // Both the owner-write bit and a real append open must succeed. The mode bit alone
                // could be set while the file still cannot be opened.
                if (!(file.permissions() & QFile::WriteOwner) || !file.open(QIODevice::Append))
                    return u"cannot write to "_qs + copy;
            }
            // Returns any prompt problems the prompter collected, so an unexpected message also
            // fails the test.
            return f.prompts.problems().join(u'\n');
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The counter is at 5 and "报告_5.doc" already exists, so the import must step to ID 6 and leave
    // the counter at 7.
    void importSkipsLeftoverAndInserts() {
        LibraryFixture f;
        buildSample(f);
        f.setCounter(5);
        LibraryFixture::touch(f.docFile(u"报告"_qs, 5, TDocType::DtDoc), "leftover");
        f.open();
        // Before a document, as its sibling, with the blank sheet as selected picture.
        f.select(u"夹/乙"_qs);
        f.prompts.answerOpenFile(sourceFile(f, u"报告.doc"_qs, "new"));
        f.run("N_InsertDoc");
        QCOMPARE(f.children(u"夹"_qs), (QStringList{u"甲"_qs, u"报告"_qs, u"乙"_qs}));
        // The first top-level record's children must follow the same order as the tree after the
        // insert.
        QCOMPARE(LibraryFixture::names(f.records().GetObject(0)->ChildList.get()),
                 f.children(u"夹"_qs));
        TMyTreeNode* added = f.tree().Selected();
        QCOMPARE(added->Text(), u"报告"_qs);
        QCOMPARE(added->ID, 6);
        QCOMPARE(added->ImageIndex(), 6);
        QCOMPARE(added->SelectedIndex(), 5);
        QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, 5, TDocType::DtDoc)),
                 QByteArray("leftover"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, 6, TDocType::DtDoc)),
                 QByteArray("new"));
        QCOMPARE(f.counter(), 7);

        // Before a folder too; with the root selected, the insert commands do nothing.
        f.select(u"空"_qs);
        f.prompts.answerOpenFile(sourceFile(f, u"账.xls"_qs, "x"));
        f.run("N_InsertDoc");
        // Inserting with a folder selected places the new record before that folder at top level.
        QCOMPARE(LibraryFixture::names(&f.records()), (QStringList{u"夹"_qs, u"账"_qs, u"空"_qs}));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        f.select(QString());
        // Number of prompts so far. If it does not grow, none of the commands below asked anything
        // or did anything.
        const int shown = int(f.prompts.shown().size());
        f.run("N_InsertDoc");
        f.run("N_InsBlankWord");
        f.run("N_InsBlankExcel");
        QCOMPARE(int(f.prompts.shown().size()), shown);
        // With nothing selected, the append and new-blank commands also do nothing, silently.
        f.tree().SelectNone();
        f.run("N_AddTxt");
        f.run("N_NewBlankWord");
        QCOMPARE(int(f.prompts.shown().size()), shown);
        CHECK_PROMPTS(f);
    }

    void importFailures() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        f.select(u"夹"_qs);
        // Snapshot taken before the .md source is created outside the library. For that reason
        // only paths under "信息库文件" are compared below.
        const QStringList files = f.allFiles();

        // Cancel: nothing.
        f.prompts.answerOpenFile(QString());
        // A cancelled dialog shows nothing, so three attempts give only two messages.
        f.run("N_AddTxt");
        // An extension no kind of document has.
        f.prompts.answerOpenFile(sourceFile(f, u"说明.md"_qs, "t"));
        f.prompts.answerMessage(MbOk);
        f.run("N_AddTxt");
        // A file that cannot be read.
        f.prompts.answerOpenFile(f.outside(u"没有.doc"_qs));
        f.prompts.answerMessage(MbOk);
        f.run("N_InsertDoc");
        QCOMPARE(f.prompts.messages(), (QStringList{kImportFailed, kImportFailed}));
        const Shown& box = f.prompts.shown().back();
        QCOMPARE(box.caption, kCaption);
        QCOMPARE(box.icon, MsgIcon::Error);
        QCOMPARE(f.children(u"夹"_qs), (QStringList{u"甲"_qs, u"乙"_qs}));
        // A failed import must not use up an ID.
        QCOMPARE(f.counter(), 3);
        QStringList now = f.allFiles();
        now.removeIf([](const QString& p) { return !p.startsWith(u"信息库文件"_qs); });
        QStringList before = files;
        before.removeIf([](const QString& p) { return !p.startsWith(u"信息库文件"_qs); });
        QCOMPARE(now, before);
        CHECK_PROMPTS(f);
    }

    void blankDocuments_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("kind");
        // When true, the new document goes before the selected one; otherwise it goes after the
        // folder's last child.
        QTest::addColumn<bool>("insert");
        QTest::newRow("new Word") << QByteArray("N_NewBlankWord")
                                  << u"请输入要新增的Word文档名称"_qs << int(TDocType::DtDoc)
                                  << false;
        QTest::newRow("new Excel")
            << QByteArray("N_NewBlankXLS") << u"请输入要新增的Excel文档名称"_qs
            << int(TDocType::DtXls) << false;
        QTest::newRow("insert Word")
            << QByteArray("N_InsBlankWord") << u"请输入要插入的Word文档名称"_qs
            << int(TDocType::DtDoc) << true;
        QTest::newRow("insert Excel")
            << QByteArray("N_InsBlankExcel") << u"请输入要插入的Excel文档名称"_qs
            << int(TDocType::DtXls) << true;
    }
    void blankDocuments() {
        QFETCH(QByteArray, action);
        QFETCH(QString, prompt);
        QFETCH(int, kind);
        QFETCH(bool, insert);
        const TDocType type = TDocType(kind);
        LibraryFixture f;
        buildSample(f);
        f.open();
        f.select(u"夹/甲"_qs);
        // Blank answers and Cancel add nothing.
        f.prompts.answerInput(u"  "_qs);
        f.run(action.constData());
        f.prompts.answerInput(std::nullopt);
        f.run(action.constData());
        QCOMPARE(f.counter(), 3);

        // The leading space is kept: only all-blank names are refused.
        f.prompts.answerInput(u" 周报"_qs);
        f.run(action.constData());
        const Shown& ask = f.prompts.shown().back();
        QCOMPARE(ask.text, prompt);
        QCOMPARE(ask.caption, kCaption);
        // The input prompt starts empty, not with the selected document's name.
        QCOMPARE(f.prompts.lastInputInitial, QString());
        // With "甲" selected, insert puts the new document before it, while new appends it after
        // "乙".
        QCOMPARE(f.children(u"夹"_qs), insert ? (QStringList{u" 周报"_qs, u"甲"_qs, u"乙"_qs})
                                              : (QStringList{u"甲"_qs, u"乙"_qs, u" 周报"_qs}));
        QCOMPARE(LibraryFixture::names(f.records().GetObject(0)->ChildList.get()),
                 f.children(u"夹"_qs));
        TMyTreeNode* added = f.tree().Selected();
        QCOMPARE(added->Text(), u" 周报"_qs);
        QCOMPARE(added->ID, 3);
        QCOMPARE(added->ImageIndex(), type == TDocType::DtDoc ? 6 : 7);
        QCOMPARE(added->SelectedIndex(), 8);
        QCOMPARE(dynamic_cast<TCodeOb*>(added->CodeOb)->NodeStyle, type);
        const QByteArray blank = LibraryFixture::content(f.blank(type));
        // A real template is larger than 512 bytes. This keeps the equality check below from
        // passing on two empty files.
        QVERIFY(blank.size() > 512);
        QCOMPARE(LibraryFixture::content(f.docFile(u" 周报"_qs, 3, type)), blank);
        QCOMPARE(f.counter(), 4);
        CHECK_PROMPTS(f);
    }

    void blankTemplateMissing() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        // Both templates in the library's own folder are removed.
        QVERIFY(QFile::remove(f.blank(TDocType::DtDoc)));
        QVERIFY(QFile::remove(f.blank(TDocType::DtXls)));
        // An empty folder outside the library stands in as the program directory, so no fallback
        // template can be found.
        app().ExeDir = f.outside(u"程序"_qs); // no templates beside the program either
        f.select(u"空"_qs);
        // The new-blank commands say the copy failed and add nothing: an entry without its
        // file would only fail when opened.
        f.prompts.answerInput(u"周报"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_NewBlankWord");
        QCOMPARE(f.prompts.messages(), QStringList{u"拷贝文件出错！"_qs});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(f.children(u"空"_qs), QStringList{});
        // The folder record is unchanged; names are stored GBK-encoded, hence the toGbk.
        QCOMPARE(f.records().at(1)->Mc, toGbk(u"空"_qs));
        // The record's child list stays empty too, not just the tree node.
        QCOMPARE(LibraryFixture::names(static_cast<TCodeOb*>(f.records().at(1))->ChildList.get()),
                 QStringList{});
        // No ID is used up when the template copy fails.
        QCOMPARE(f.counter(), 3);

        // The insert-blank commands add nothing.
        f.prompts.clear();
        f.prompts.answerInput(u"甲"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_InsBlankWord");
        f.prompts.answerInput(u"乙"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_InsBlankExcel");
        // The insert commands use their own messages, different from the new-blank one.
        QCOMPARE(f.prompts.messages(),
                 (QStringList{u"导入文件失败，请重新插入空白 Word文档！"_qs,
                              u"导入文件失败，请重新插入空白 Excel文档！"_qs}));
        QCOMPARE(f.prompts.shown().back().caption, kCaption);
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(f.children(u"空"_qs), QStringList{});
        QCOMPARE(f.counter(), 3);
        CHECK_PROMPTS(f);
    }

    // A data folder named on the command line has no templates of its own: the ones the
    // program ships are used, beside the executable or in the installed share folder.
    void templatesShippedWithTheProgram_data() {
        // "bin" becomes the program directory. The "installed" row puts the templates under
        // "share" next to that empty "bin".
        QTest::addColumn<QString>("shipped"); // relative to the test's folder
        QTest::newRow("beside the executable") << u"bin/SysFile"_qs;
        QTest::newRow("installed") << u"share/juanxia/SysFile"_qs;
    }
    void templatesShippedWithTheProgram() {
        QFETCH(QString, shipped);
        LibraryFixture f;
        buildSample(f);
        // With the library's own template folder gone, only the shipped templates remain.
        QVERIFY(QDir(f.appPath() + u"SysFile"_qs).removeRecursively());
        LibraryFixture::touch(f.outside(shipped + u"/Blank.doc"_qs), "shipped doc");
        LibraryFixture::touch(f.outside(shipped + u"/Blank.xls"_qs), "shipped xls");
        app().ExeDir = f.outside(u"bin"_qs);
        QDir().mkpath(app().ExeDir);
        f.open();
        f.select(u"空"_qs);
        f.prompts.answerInput(u"周报"_qs);
        f.run("N_NewBlankWord");
        f.prompts.answerInput(u"表"_qs);
        f.run("N_InsBlankExcel");
        // After the new Word document "周报" is added and selected, the inserted sheet "表" lands
        // before it.
        QCOMPARE(f.children(u"空"_qs), (QStringList{u"表"_qs, u"周报"_qs}));
        QCOMPARE(LibraryFixture::content(f.docFile(u"周报"_qs, 3, TDocType::DtDoc)),
                 QByteArray("shipped doc"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"表"_qs, 4, TDocType::DtXls)),
                 QByteArray("shipped xls"));
        CHECK_PROMPTS(f);
    }

    // At the counter's largest value no identifier is left: a new document is refused
    // instead of the counter wrapping round to identifiers already given.
    void counterAtItsEnd() {
        LibraryFixture f;
        buildSample(f);
        // last is the largest ID that can still be given. Counter last-1 has a leftover Word file
        // "周报", so the new document gets last and the counter reaches kMaxDocumentId.
        const qint32 last = TTxtFrm::kMaxDocumentId - 1;
        f.setCounter(last - 1);
        LibraryFixture::touch(f.docFile(u"周报"_qs, last - 1, TDocType::DtDoc)); // left over
        f.open();
        f.select(u"空"_qs);
        f.prompts.answerInput(u"周报"_qs);
        f.run("N_NewBlankWord");
        QCOMPARE(f.children(u"空"_qs), QStringList{u"周报"_qs});
        QCOMPARE(f.node(u"空/周报"_qs)->ID, last);
        QCOMPARE(f.counter(), TTxtFrm::kMaxDocumentId);
        const QString source = sourceFile(f, u"报告.doc"_qs, "report");
        const QStringList files = f.allFiles();
        // Each command is answered with what it would ask (a file or a name) and with the OK for
        // the refusal.
        for (const char* action : {"N_NewBlankWord", "N_InsBlankExcel", "N_AddTxt"}) {
            // Only N_AddTxt asks for a file; the blank-document commands ask for a name.
            if (qstrcmp(action, "N_AddTxt") == 0)
                f.prompts.answerOpenFile(source);
            else
                f.prompts.answerInput(u"又一个"_qs);
            f.prompts.answerMessage(MbOk);
            f.run(action);
        }
        QCOMPARE(f.prompts.messages(),
                 QStringList(3, u"信息库的文档编号已经用完，不能再增加文档！"_qs));
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(f.children(u"空"_qs), QStringList{u"周报"_qs});
        // The refused commands neither advance nor wrap the counter.
        QCOMPARE(f.counter(), TTxtFrm::kMaxDocumentId);
        // Snapshot taken after the source file was made, so any change would be a library file.
        QCOMPARE(f.allFiles(), files);
        CHECK_PROMPTS(f);
    }

    void openDocument() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        // A document goes to the desktop's handler for its extension.
        f.select(u"夹/乙"_qs);
        // N_ModiDoc and LaunchDocument both open the selected document's file by URL. Neither
        // shows a prompt when opening succeeds.
        f.run("N_ModiDoc");
        f.select(u"夹/甲"_qs);
        f.frm->LaunchDocument();
        QCOMPARE(f.prompts.openedUrls().size(), size_t(2));
        QCOMPARE(f.prompts.openedUrls()[0],
                 QUrl::fromLocalFile(f.docFile(u"乙"_qs, 2, TDocType::DtXls)));
        QCOMPARE(f.prompts.openedUrls()[1],
                 QUrl::fromLocalFile(f.docFile(u"甲"_qs, 1, TDocType::DtDoc)));
        QCOMPARE(f.prompts.shown().size(), size_t(0));

        // Not a document.
        f.select(u"夹"_qs);
        // A folder gives the first message and the root the second. Each needs one OK answer.
        f.prompts.answerMessage(MbOk);
        f.run("N_ModiDoc");
        f.select(QString());
        f.prompts.answerMessage(MbOk);
        f.frm->LaunchDocument();
        QCOMPARE(f.prompts.messages(), (QStringList{u"请您选择所要编辑的文档！"_qs,
                                                    u"不是Office文档节点，Office打不开"_qs}));
        QCOMPARE(f.prompts.shown()[0].caption, kCaption);
        QCOMPARE(f.prompts.shown()[1].icon, MsgIcon::Information);
        // With nothing selected, N_ModiDoc neither asks nor opens.
        f.tree().SelectNone();
        f.run("N_ModiDoc");
        QCOMPARE(f.prompts.openedUrls().size(), size_t(2));

        // The desktop has no application for the file, or it does not start: the message
        // says so and offers the folder that holds the file, in the file manager.
        f.prompts.clear();
        f.select(u"夹/甲"_qs);
        // From here on, opening a file fails. The failed attempt is still recorded in openedUrls.
        f.prompts.failOpenFiles();
        const QString failed =
            u"Office调用失败！\n\n系统中没有能打开.doc文件的程序，或该程序未能启动。"
            u"\n\n要在文件管理器中打开文档所在的文件夹吗？"_qs;
        // Declining the offer leaves only the failed file attempt, so one URL is recorded.
        f.prompts.answerMessage(MbNo);
        emit f.tree().DblClick();
        QCOMPARE(f.prompts.openedUrls().size(), size_t(1));
        QCOMPARE(f.prompts.messages(), QStringList{failed});
        const Shown& asked = f.prompts.shown().back();
        QCOMPARE(asked.caption, u"错误"_qs);
        QCOMPARE(asked.icon, MsgIcon::Warning);
        QCOMPARE(asked.buttons, MbYes | MbNo);
        QCOMPARE(asked.defaultButton, MbYes);
        // Accepting it adds a second failed file attempt and the opened folder: three URLs in
        // total.
        f.prompts.answerMessage(MbYes);
        emit f.tree().DblClick();
        QCOMPARE(f.prompts.openedUrls().size(), size_t(3));
        QCOMPARE(
            f.prompts.openedUrls().back(),
            QUrl::fromLocalFile(QFileInfo(f.docFile(u"甲"_qs, 1, TDocType::DtDoc)).absolutePath()));
        // A folder the file manager does not show either is said.
        f.prompts.failOpenUrls();
        f.prompts.answerMessage(MbYes);
        f.prompts.answerMessage(MbOk);
        emit f.tree().DblClick();
        QVERIFY(f.prompts.messages().back().startsWith(u"无法打开文件夹：\n"_qs));
        // Both failure switches are reset before the final prompt check.
        f.prompts.failOpenUrls(false);
        f.prompts.failOpenFiles(false);
        CHECK_PROMPTS(f);
    }

    void openMissingFileOffersDelete_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("remove");
        QTest::newRow("Word, kept") << int(TDocType::DtDoc) << false;
        QTest::newRow("Excel, deleted") << int(TDocType::DtXls) << true;
    }
    void openMissingFileOffersDelete() {
        QFETCH(int, kind);
        QFETCH(bool, remove);
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
        // The last argument false leaves "丢" without its file, which is how the missing-file path
        // is reached.
        f.addDoc(*folder->ChildList, u"丢"_qs, 7, TDocType(kind), false);
        f.addDoc(*folder->ChildList, u"在"_qs, 8);
        f.open();
        f.select(u"夹/丢"_qs);
        f.prompts.answerMessage(MbOk);
        // The first answer closes the error; the second answers the delete question.
        f.prompts.answerMessage(remove ? MbYes : MbNo);
        f.run("N_ModiDoc");
        QCOMPARE(f.prompts.messages(),
                 (QStringList{u"文档文件不存在，或已经损坏！"_qs, deleteQuestion(u"丢"_qs)}));
        QCOMPARE(f.prompts.shown()[0].icon, MsgIcon::Error);
        QCOMPARE(f.prompts.shown()[0].caption, kCaption);
        QCOMPARE(f.prompts.openedUrls().size(), size_t(0));
        const QStringList expected =
            remove ? QStringList{u"在"_qs} : QStringList{u"丢"_qs, u"在"_qs};
        QCOMPARE(f.children(u"夹"_qs), expected);
        QCOMPARE(LibraryFixture::names(folder->ChildList.get()), expected);
        // Deleting "丢" leaves its sibling's file untouched.
        QVERIFY(QFileInfo::exists(f.docFile(u"在"_qs, 8, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }

    // A stored name that leads out of the document folder (only a crafted file holds one) is
    // never handed to the desktop, even when a file lies at the end of that path.
    void storedNameLeadingOutIsNotOpened() {
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"夹"_qs);
        // The name holds a slash, so f.select, which splits paths at slashes, cannot reach it. The
        // node is selected by its position instead.
        f.addDoc(*folder->ChildList, u"../外"_qs, 5); // 信息库文件/外_5.doc exists
        QVERIFY(QFileInfo::exists(f.docFile(u"../外"_qs, 5, TDocType::DtDoc)));
        f.open();
        f.tree().ItemAt(0)->Item(0)->Item(0)->SetSelected(true);
        // The menu command and the double click are each tried once. Each gives the missing-file
        // error and the delete question, and the question is declined.
        for (int i = 0; i < 2; ++i) {
            f.prompts.answerMessage(MbOk);
            f.prompts.answerMessage(MbNo);
            if (i == 0)
                f.run("N_ModiDoc");
            else
                emit f.tree().DblClick();
        }
        QCOMPARE(f.prompts.messages(),
                 (QStringList{u"文档文件不存在，或已经损坏！"_qs, deleteQuestion(u"../外"_qs),
                              u"文档文件不存在，或已经损坏！"_qs, deleteQuestion(u"../外"_qs)}));
        QCOMPARE(f.prompts.openedUrls().size(), size_t(0));
        CHECK_PROMPTS(f);
    }

    void hostileNamesAreRefused_data() {
        QTest::addColumn<QString>("name");
        // Path separators, the characters a Windows file name cannot hold, the names "." and "..",
        // an absolute path and control characters.
        for (const QString& n : {u"../逃"_qs, u"..\\逃"_qs, u"a/b"_qs, u"a:b"_qs, u"*"_qs,
                                 u"问?"_qs, u"<"_qs, u">"_qs, u"|"_qs, u"."_qs, u".."_qs,
                                 u"/etc/passwd"_qs, u"两\n行"_qs, u"制\t表"_qs, u"响\a"_qs})
            QTest::newRow(qPrintable(n)) << n;
    }
    void hostileNamesAreRefused() {
        QFETCH(QString, name);
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QStringList files = f.allFiles();
        const int nodes = f.tree().ItemsCount();
        f.select(u"夹/甲"_qs);
        // Every command that names a document is tried, including renaming the selected one, and
        // each is refused with the same message.
        for (const char* action : {"N_NewBlankWord", "N_NewBlankXLS", "N_InsBlankWord",
                                   "N_InsBlankExcel", "N_EditName"}) {
            f.prompts.answerInput(name);
            f.prompts.answerMessage(MbOk);
            f.run(action);
        }
        QCOMPARE(f.prompts.messages(), QStringList(5, kIllegal));
        QCOMPARE(f.prompts.shown().back().caption, u"提示"_qs);
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::None);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.tree().ItemsCount(), nodes);
        QCOMPARE(f.counter(), 3);
        // The selection stays on "甲" after every refusal.
        QCOMPARE(f.tree().Selected()->Text(), u"甲"_qs);
        // Folders never reach the disk, so the characters a file name cannot hold are theirs
        // to take; control characters are not (they would break every listing of the names).
        const bool control = std::any_of(
            name.begin(), name.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
        // Renaming the folder to the same name: it is refused only when the name holds a control
        // character, and then a sixth message is shown.
        f.select(u"夹"_qs);
        f.prompts.answerInput(name);
        if (control)
            f.prompts.answerMessage(MbOk);
        f.run("N_EditName");
        QCOMPARE(fromGbk(f.records().at(0)->Mc), control ? u"夹"_qs : name);
        QCOMPARE(f.prompts.messages().size(), control ? 6 : 5);
        CHECK_PROMPTS(f);
    }

    // A name whose file name would pass the file system's limit (with the longest identifier)
    // is refused as too long, by every command that names a document; one just within the
    // limit is taken. The limit is 255 bytes on Linux, 255 UTF-16 units on Windows.
    void namesTooLongAreRefused() {
        LibraryFixture f;
        buildSample(f);
        f.open();
        // "_2147483647.doc" is 15 bytes or units; each of these characters 3 bytes, 1 unit.
#ifdef Q_OS_WIN
        const QString longest = QString(240, u'长');
#else
        const QString longest = QString(80, u'长');
#endif
        const QString tooLong = longest + u'长';
        const QString source = sourceFile(f, tooLong + u".doc"_qs, "long");
        const QStringList files = f.allFiles();
        f.select(u"夹/甲"_qs);
        for (const char* action : {"N_NewBlankWord", "N_NewBlankXLS", "N_InsBlankWord",
                                   "N_InsBlankExcel", "N_EditName"}) {
            f.prompts.answerInput(tooLong);
            f.prompts.answerMessage(MbOk);
            f.run(action);
        }
        // The import of a file whose base name is too long is refused too, making six messages in
        // all.
        f.prompts.answerOpenFile(source);
        f.prompts.answerMessage(MbOk);
        f.run("N_AddTxt");
        QCOMPARE(f.prompts.messages(), QStringList(6, u"文档名称太长，请使用较短的名称！"_qs));
        QCOMPARE(f.prompts.shown().back().caption, u"Orra 提示"_qs);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.children(u"夹"_qs), (QStringList{u"甲"_qs, u"乙"_qs}));
        QCOMPARE(f.counter(), 3);

        // Renaming "甲" to the longest allowed name succeeds, and its file is renamed with its ID
        // 1.
        f.prompts.clear();
        f.prompts.answerInput(longest);
        f.run("N_EditName");
        QCOMPARE(f.children(u"夹"_qs), (QStringList{longest, u"乙"_qs}));
        QVERIFY(QFileInfo::exists(f.docFile(longest, 1, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }

    void hostileImportedFileNames_data() {
        QTest::addColumn<QString>("fileName");
        // Names a file can have on Linux only (on Windows they are paths, or no names).
#ifndef Q_OS_WIN
        QTest::newRow("colon") << u"a:b.doc"_qs;
        QTest::newRow("backslashes") << u"..\\..\\逃.doc"_qs;
        QTest::newRow("question mark") << u"何?.xls"_qs;
#endif
        // Stripping only the last extension leaves "." and ".." as names, which are refused.
        QTest::newRow("dot") << u"..doc"_qs;
        QTest::newRow("dot dot") << u"...xls"_qs;
    }
    void hostileImportedFileNames() {
        QFETCH(QString, fileName);
        LibraryFixture f;
        buildSample(f);
        f.open();
        const QString source = sourceFile(f, fileName, "hostile");
        QStringList files = f.allFiles();
        f.select(u"夹"_qs);
        f.prompts.answerOpenFile(source);
        f.prompts.answerMessage(MbOk);
        f.run("N_AddTxt");
        // The import is refused with the illegal-characters message, and no ID or file is used.
        QCOMPARE(f.prompts.messages(), QStringList{kIllegal});
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.children(u"夹"_qs), (QStringList{u"甲"_qs, u"乙"_qs}));
        QCOMPARE(f.counter(), 3);
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_DocOps)
#include "tst_DocOps.moc"
