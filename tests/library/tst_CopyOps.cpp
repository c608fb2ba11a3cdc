// Copy and paste in the library window: every pasted document gets a new identifier and a
// file of its own, wherever it lies in the pasted subtree.
#include "DocFolder.h"
#include "LibraryFixture.h"
#include "MenuLetters.h"
#include "ObjectStream.h"
#include "SystemFacts.h"

class tst_CopyOps : public QObject {
    Q_OBJECT

private slots:
    void pasteTwiceGivesIndependentCopies() {
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"项目"_qs);
        f.addDoc(*folder->ChildList, u"计划"_qs, 1);
        LibraryFixture::addFolder(f.records(), u"归档"_qs);
        f.setCounter(2);
        f.open();
        QVERIFY(!f.frm->N_Paste->isEnabled());

        f.select(u"项目/计划"_qs);
        f.run("N_Copy");
        QVERIFY(f.frm->N_Paste->isEnabled());
        QCOMPARE(app().CopySourceDir, QDir::toNativeSeparators(u"信息库文件/行政/"_qs));
        // The snapshot is taken at copy time: a later change does not reach it.
        dynamic_cast<TCodeOb*>(f.node(u"项目/计划"_qs)->CodeOb)->Text = "later";

        for (int i = 0; i < 2; ++i) {
            f.select(u"归档"_qs);
            f.run("N_Paste");
        }
        const QStringList tree{u"项目"_qs, u"  计划#1"_qs, u"归档"_qs, u"  计划#2"_qs,
                               u"  计划#3"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(f.counter(), 4);
        for (int id : {2, 3})
            QCOMPARE(LibraryFixture::content(f.docFile(u"计划"_qs, id, TDocType::DtDoc)),
                     QByteArray("计划"));
        auto* pasted = dynamic_cast<TCodeOb*>(f.node(u"归档"_qs)->Item(0)->CodeOb);
        QVERIFY(pasted->Text.isEmpty());
        QVERIFY(pasted != f.node(u"归档"_qs)->Item(1)->CodeOb);
        CHECK_PROMPTS(f);
    }

    // Copy of several nodes pastes them all as one command, in tree order, a node inside a
    // copied folder once, every document with a fresh identifier and file; they arrive
    // selected, onto a document before it, and one undo takes them all back.
    void copySeveralPastesThemAll() {
        LibraryFixture f;
        TCodeOb* a = LibraryFixture::addFolder(f.records(), u"甲"_qs);
        f.addDoc(*a->ChildList, u"一"_qs, 1);
        TCodeOb* sub = LibraryFixture::addFolder(*a->ChildList, u"子"_qs);
        f.addDoc(*sub->ChildList, u"孙"_qs, 2, TDocType::DtXls);
        LibraryFixture::addFolder(f.records(), u"乙"_qs)->ChildList.reset();
        f.addDoc(f.records(), u"三"_qs, 3);
        f.setCounter(4);
        f.open();

        f.selectMany({u"三"_qs, u"甲/子"_qs, u"甲"_qs, QString()});
        f.run("N_Copy");
        QVERIFY(f.frm->N_Paste->isEnabled());
        f.select(u"乙"_qs); // a folder that has no list yet
        f.run("N_Paste");
        QStringList tree{u"甲"_qs,         u"  一#1"_qs, u"  子"_qs,     u"    孙#2"_qs,
                         u"乙"_qs,         u"  甲"_qs,   u"    一#4"_qs, u"    子"_qs,
                         u"      孙#5"_qs, u"  三#6"_qs, u"三#3"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(f.selectedPaths(), QStringList({u"乙/甲"_qs, u"乙/三"_qs}));
        for (auto [name, id, kind] : {std::tuple{u"一"_qs, 4, TDocType::DtDoc},
                                      {u"孙"_qs, 5, TDocType::DtXls},
                                      {u"三"_qs, 6, TDocType::DtDoc}})
            QCOMPARE(LibraryFixture::content(f.docFile(name, id, kind)), name.toUtf8());
        QCOMPARE(MenuCaption(f.frm->N_Undo->text().section(u'\t', 0, 0)),
                 u"撤销 粘贴 (3 个文档)"_qs);
        f.run("N_Undo");
        for (auto [name, id, kind] : {std::tuple{u"一"_qs, 4, TDocType::DtDoc},
                                      {u"孙"_qs, 5, TDocType::DtXls},
                                      {u"三"_qs, 6, TDocType::DtDoc}})
            QVERIFY(!QFileInfo::exists(f.docFile(name, id, kind)));
        QCOMPARE(f.children(u"乙"_qs), QStringList());
        QVERIFY(!f.node(u"乙"_qs)->ChildList);

        // Onto a document: before it, in the order copied.
        f.select(u"三"_qs);
        f.run("N_Paste");
        QCOMPARE(f.children(QString()),
                 QStringList({u"甲"_qs, u"乙"_qs, u"甲"_qs, u"三"_qs, u"三"_qs}));
        QCOMPARE(f.children(QString()), LibraryFixture::names(&f.records()));
        // A copy of one node again pastes that one alone.
        f.select(u"甲/一"_qs);
        f.run("N_Copy");
        QVERIFY(app().CopyMore.empty());
        CHECK_PROMPTS(f);
    }

    // Cut and paste moves the nodes, identifiers and files unchanged, as one undo step; the
    // cut is used up by the paste. A paste into one of the cut folders is refused, and a cut
    // node deleted before the paste stays deleted.
    void cutAndPasteMoves() {
        LibraryFixture f;
        TCodeOb* a = LibraryFixture::addFolder(f.records(), u"甲"_qs);
        f.addDoc(*a->ChildList, u"一"_qs, 1);
        TCodeOb* sub = LibraryFixture::addFolder(*a->ChildList, u"子"_qs);
        f.addDoc(*sub->ChildList, u"孙"_qs, 2, TDocType::DtXls);
        LibraryFixture::addFolder(f.records(), u"乙"_qs);
        f.addDoc(f.records(), u"三"_qs, 3);
        f.addDoc(f.records(), u"四"_qs, 4);
        f.setCounter(5);
        f.open();
        const QStringList files = f.allFiles();

        f.select(u"甲"_qs);
        f.run("N_Copy");
        f.selectMany({u"甲/子"_qs, u"三"_qs});
        f.run("N_Cut");
        QVERIFY(!app().CopyOb); // the cut takes the place of what was copied
        QVERIFY(f.frm->N_Paste->isEnabled());
        // Into a cut folder: refused, nothing changes, the cut waits.
        f.select(u"甲/子/孙"_qs);
        f.prompts.answerMessage(MbOk);
        f.run("N_Paste");
        QCOMPARE(f.prompts.messages(), QStringList{u"不能粘贴到剪切的文件夹或文档自身之中！"_qs});
        QVERIFY(f.frm->HasCut());

        f.select(u"乙"_qs);
        f.run("N_Paste");
        const QStringList moved{u"甲"_qs,       u"  一#1"_qs, u"乙"_qs,  u"  子"_qs,
                                u"    孙#2"_qs, u"  三#3"_qs, u"四#4"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), moved);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.counter(), 5);
        QCOMPARE(f.selectedPaths(), QStringList({u"乙/子"_qs, u"乙/三"_qs}));
        QVERIFY(!f.frm->HasCut());
        QVERIFY(!f.frm->N_Paste->isEnabled());
        QCOMPARE(MenuCaption(f.frm->N_Undo->text().section(u'\t', 0, 0)),
                 u"撤销 粘贴 (2 个文档)"_qs);
        f.run("N_Undo");
        QCOMPARE(LibraryFixture::outline(f.tree()),
                 QStringList({u"甲"_qs, u"  一#1"_qs, u"  子"_qs, u"    孙#2"_qs, u"乙"_qs,
                              u"三#3"_qs, u"四#4"_qs}));
        QCOMPARE(f.allFiles(), files);

        // A cut node deleted before the paste is left out of it.
        f.selectMany({u"甲/一"_qs, u"四"_qs});
        f.run("N_Cut");
        f.select(u"四"_qs);
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        QVERIFY(f.frm->HasCut());
        f.select(u"乙"_qs);
        f.run("N_Paste");
        QCOMPARE(f.children(u"乙"_qs), QStringList{u"一"_qs});
        QCOMPARE(f.children(QString()), QStringList({u"甲"_qs, u"乙"_qs, u"三"_qs}));
        CHECK_PROMPTS(f);
    }

    // A file left under the identifier the counter gives (a copy whose record was never
    // saved) stays as it is: the pasted document takes the next identifier, and so does a
    // pasted document whose new name is a dangling link.
    void pasteSkipsIdentifiersWithAFileLeft() {
        LibraryFixture f;
        f.addDoc(f.records(), u"计划"_qs, 1);
        LibraryFixture::addFolder(f.records(), u"归档"_qs);
        f.setCounter(2);
        LibraryFixture::touch(f.docFile(u"计划"_qs, 2, TDocType::DtDoc), "left");
        const bool linked = MakeSymLink(f.docFile(u"无"_qs, 9, TDocType::DtDoc),
                                        f.docFile(u"计划"_qs, 3, TDocType::DtDoc));
        if (!linked) // no symbolic links here: a file left stands in for the dangling one
            LibraryFixture::touch(f.docFile(u"计划"_qs, 3, TDocType::DtDoc), "left too");
        f.open();
        f.select(u"计划"_qs);
        f.run("N_Copy");
        f.select(u"归档"_qs);
        f.run("N_Paste");
        QCOMPARE(LibraryFixture::outline(f.tree()),
                 (QStringList{u"计划#1"_qs, u"归档"_qs, u"  计划#4"_qs}));
        QCOMPARE(f.counter(), 5);
        QCOMPARE(LibraryFixture::content(f.docFile(u"计划"_qs, 2, TDocType::DtDoc)),
                 QByteArray("left"));
        if (linked)
            QVERIFY(QFileInfo(f.docFile(u"计划"_qs, 3, TDocType::DtDoc)).isSymLink());
        else
            QCOMPARE(LibraryFixture::content(f.docFile(u"计划"_qs, 3, TDocType::DtDoc)),
                     QByteArray("left too"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"计划"_qs, 4, TDocType::DtDoc)),
                 QByteArray("计划"));
        CHECK_PROMPTS(f);
    }

    void pasteOntoDocumentLandsBeforeIt() {
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"甲"_qs);
        f.addDoc(*folder->ChildList, u"一"_qs, 1);
        f.addDoc(*folder->ChildList, u"二"_qs, 2, TDocType::DtXls);
        f.addDoc(f.records(), u"表"_qs, 3, TDocType::DtXls);
        f.setCounter(4);
        f.open();
        f.select(u"表"_qs);
        f.run("N_Copy");
        f.select(u"甲/二"_qs);
        f.run("N_Paste");
        QCOMPARE(LibraryFixture::names(folder->ChildList.get()),
                 (QStringList{u"一"_qs, u"表"_qs, u"二"_qs}));
        QVERIFY(QFileInfo::exists(f.docFile(u"表"_qs, 4, TDocType::DtXls)));
        // Onto the root: the end of the top level.
        f.select(QString());
        f.run("N_Paste");
        QCOMPARE(f.children(QString()), (QStringList{u"甲"_qs, u"表"_qs, u"表"_qs}));
        QCOMPARE(f.node(QString())->Item(2)->ID, 5);
        CHECK_PROMPTS(f);
    }

    void pastedFolderCopiesEveryDepth() {
        LibraryFixture f;
        TCodeOb* top = LibraryFixture::addFolder(f.records(), u"项目"_qs);
        f.addDoc(*top->ChildList, u"甲"_qs, 1);
        TCodeOb* sub = LibraryFixture::addFolder(*top->ChildList, u"子项"_qs);
        f.addDoc(*sub->ChildList, u"乙"_qs, 2, TDocType::DtXls);
        f.addDoc(*sub->ChildList, u"丢失"_qs, 3, TDocType::DtDoc, false);
        // Only a crafted file holds such a name; its file must be neither read nor written.
        f.addDoc(*sub->ChildList, u"../逃逸"_qs, 4, TDocType::DtDoc, false);
        LibraryFixture::touch(f.appPath() + u"信息库文件/逃逸_4.doc"_qs, "outside");
        // A file left over from unsaved work is stepped over.
        LibraryFixture::touch(f.docFile(u"甲"_qs, 5, TDocType::DtDoc), "stale");
        f.setCounter(5);
        f.open();
        f.select(u"项目"_qs);
        f.run("N_Copy");
        f.select(QString());
        f.prompts.answerMessage(MbOk);
        f.run("N_Paste");
        // One message says which copies failed, however many.
        QCOMPARE(f.prompts.messages(), QStringList{u"拷贝文件出错！下列 2 个文档的文件没有拷贝：\n"
                                                   u"子项/丢失.doc\n子项/../逃逸.doc"_qs});
        QCOMPARE(f.prompts.shown()[0].caption, u"Orra 提示"_qs);
        QCOMPARE(f.prompts.shown()[0].icon, MsgIcon::Error);

        // The documents without a file are left out of the copy.
        const QStringList tree{u"项目"_qs,       u"  甲#1"_qs,        u"  子项"_qs, u"    乙#2"_qs,
                               u"    丢失#3"_qs, u"    ../逃逸#4"_qs, u"项目"_qs,   u"  甲#6"_qs,
                               u"  子项"_qs,     u"    乙#7"_qs};
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(f.counter(), 10);
        QCOMPARE(LibraryFixture::content(f.docFile(u"甲"_qs, 6, TDocType::DtDoc)),
                 QByteArray("甲"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"乙"_qs, 7, TDocType::DtXls)),
                 QByteArray("乙"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"甲"_qs, 5, TDocType::DtDoc)),
                 QByteArray("stale"));
        const QStringList files{u"SysFile/Blank.doc"_qs,        u"SysFile/Blank.docx"_qs,
                                u"SysFile/Blank.xls"_qs,        u"SysFile/Blank.xlsx"_qs,
                                u"信息库文件/行政/乙_2.xls"_qs, u"信息库文件/行政/乙_7.xls"_qs,
                                u"信息库文件/行政/甲_1.doc"_qs, u"信息库文件/行政/甲_5.doc"_qs,
                                u"信息库文件/行政/甲_6.doc"_qs, u"信息库文件/逃逸_4.doc"_qs};
        QCOMPARE(f.allFiles(), files);
        CHECK_PROMPTS(f);
    }

    // A document whose record left its library after it was copied (deleted, or its paste
    // taken back) has its file in the holding folder: a paste copies it from there, by one
    // copy and by a copy of several alike, and leaves it held for the history to bring back.
    void pasteTakesAHeldSource_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QStringList>("copied");
        QTest::newRow("deleted") << u"delete"_qs << QStringList{u"报告"_qs};
        QTest::newRow("its paste undone") << u"undo"_qs << QStringList{u"归档/报告"_qs};
        QTest::newRow("its paste undone, copied with another")
            << u"undo"_qs << QStringList{u"归档/报告"_qs, u"报告"_qs};
    }
    void pasteTakesAHeldSource() {
        QFETCH(QString, left);
        QFETCH(QStringList, copied);
        LibraryFixture f;
        f.addDoc(f.records(), u"报告"_qs, 1);
        LibraryFixture::addFolder(f.records(), u"归档"_qs);
        f.setCounter(2);
        f.open();
        qint32 held = 1;
        if (left == u"undo") {
            f.select(u"报告"_qs);
            f.run("N_Copy");
            f.select(u"归档"_qs);
            f.run("N_Paste");
            held = 2;
        }
        f.selectMany(copied);
        f.run("N_Copy");
        if (left == u"undo") {
            f.run("N_Undo");
        } else {
            f.prompts.answerMessage(MbYes);
            f.run("N_DleNode");
        }
        const QString heldFile = DocFolder(f.docFolder()).holdingFolder() +
                                 DocumentFileName(u"报告"_qs, held, TDocType::DtDoc);
        QVERIFY(QFileInfo::exists(heldFile));
        QVERIFY(!QFileInfo::exists(f.docFile(u"报告"_qs, held, TDocType::DtDoc)));

        f.select(u"归档"_qs);
        f.run("N_Paste");
        QCOMPARE(f.children(u"归档"_qs), QStringList(copied.size(), u"报告"_qs));
        for (int i = 0; i < copied.size(); ++i) {
            const qint32 id = f.node(u"归档"_qs)->Item(i)->ID;
            QVERIFY(id > held);
            QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, id, TDocType::DtDoc)),
                     QByteArray("报告"));
        }
        QCOMPARE(LibraryFixture::content(heldFile), QByteArray("报告"));
        CHECK_PROMPTS(f);
    }

    // With the counter used up a paste stops before anything is placed: a record keeping
    // the source's identifier would share the source's file. A folder whose documents do not
    // all get one takes back the files already copied for it.
    void pasteStopsWhenTheCounterIsUsedUp_data() {
        QTest::addColumn<QString>("copied");
        QTest::addColumn<qint32>("counter");
        QTest::newRow("document") << u"计划"_qs << TTxtFrm::kMaxDocumentId;
        QTest::newRow("folder, one identifier left") << u"项目"_qs << TTxtFrm::kMaxDocumentId - 1;
    }
    void pasteStopsWhenTheCounterIsUsedUp() {
        QFETCH(QString, copied);
        QFETCH(qint32, counter);
        LibraryFixture f;
        TCodeOb* folder = LibraryFixture::addFolder(f.records(), u"项目"_qs);
        f.addDoc(*folder->ChildList, u"甲"_qs, 1);
        f.addDoc(*folder->ChildList, u"乙"_qs, 2);
        f.addDoc(f.records(), u"计划"_qs, 3);
        f.setCounter(counter);
        f.open();
        f.select(copied);
        f.run("N_Copy");
        const QStringList tree = LibraryFixture::outline(f.tree());
        const QStringList files = f.allFiles();
        f.select(QString());
        f.prompts.answerMessage(MbOk);
        f.run("N_Paste");
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"信息库的文档编号已经用完，不能再增加文档！"_qs});
        QCOMPARE(LibraryFixture::outline(f.tree()), tree);
        QCOMPARE(f.allFiles(), files);
        QCOMPARE(f.counter(), counter);
        CHECK_PROMPTS(f);
    }

    // The snapshot names the document as it was when copied; a source renamed since has its
    // file under the new name and none held, so the paste finds none to copy. It names the
    // document and adds no record; the renamed document keeps its file.
    void copyRenameTheSourceThenPaste() {
        LibraryFixture f;
        f.addDoc(f.records(), u"报告"_qs, 1);
        f.setCounter(2);
        f.open();
        f.select(u"报告"_qs);
        f.run("N_Copy");
        f.prompts.answerInput(u"总结"_qs);
        f.run("N_EditName");
        f.select(QString());
        f.prompts.answerMessage(MbOk);
        f.run("N_Paste");
        QCOMPARE(f.prompts.messages(),
                 QStringList{u"拷贝文件出错！下列 1 个文档的文件没有拷贝：\n报告.doc"_qs});
        QCOMPARE(f.prompts.shown().back().icon, MsgIcon::Error);
        QCOMPARE(LibraryFixture::outline(f.tree()), QStringList{u"总结#1"_qs});
        QCOMPARE(f.counter(), 2);
        QCOMPARE(f.frm->Undo().Depth(), size_t(1)); // the rename alone
        QCOMPARE(LibraryFixture::content(f.docFile(u"总结"_qs, 1, TDocType::DtDoc)),
                 QByteArray("报告"));
        QVERIFY(!QFileInfo::exists(f.docFile(u"报告"_qs, 2, TDocType::DtDoc)));
        QVERIFY(!QFileInfo::exists(f.docFile(u"报告"_qs, 1, TDocType::DtDoc)));
        CHECK_PROMPTS(f);
    }

    // Copy in one library, paste in another: the file comes from the first library's folder,
    // even where the second holds a document of the same name and identifier.
    void pasteIntoAnotherLibrary() {
        LibraryFixture f;
        f.addDoc(f.records(), u"报告"_qs, 1);
        f.setCounter(2);
        f.open();
        f.select(u"报告"_qs);
        f.run("N_Copy");
        f.close();

        const QString other = u"财务"_qs;
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(other);
        app().CurGcOb = entry.get();
        app().GcList->AddOb(std::move(entry));
        app().CurCodeList = std::make_unique<TCodeList>();
        auto own = std::make_unique<TCodeOb>();
        own->Mc = toGbk(u"报告"_qs);
        own->ID = 1;
        own->NodeStyle = TDocType::DtDoc;
        f.records().AddOb(std::move(own));
        f.setCounter(2);
        const QString folder = libraryDocFolder(other);
        LibraryFixture::touch(folder + u"报告_1.doc"_qs, "财务的报告");
        f.open();
        QCOMPARE(app().CopySourceDir, QDir::toNativeSeparators(u"信息库文件/行政/"_qs));
        f.select(QString());
        f.run("N_Paste");
        QCOMPARE(LibraryFixture::outline(f.tree()), (QStringList{u"报告#1"_qs, u"报告#2"_qs}));
        QCOMPARE(LibraryFixture::content(folder + u"报告_2.doc"_qs), QByteArray("报告"));
        QCOMPARE(LibraryFixture::content(folder + u"报告_1.doc"_qs), QByteArray("财务的报告"));
        QCOMPARE(LibraryFixture::content(f.docFile(u"报告"_qs, 1, TDocType::DtDoc)),
                 QByteArray("报告"));
        QCOMPARE(QDir(f.docFolder()).entryList(QDir::Files), QStringList{u"报告_1.doc"_qs});
        CHECK_PROMPTS(f);
    }

    void refusalsAndTheSnapshotOutlivingTheWindow() {
        LibraryFixture f;
        LibraryFixture::addFolder(f.records(), u"甲"_qs);
        f.open();
        f.select(QString());
        f.prompts.answerMessage(MbOk);
        f.run("N_Copy");
        QCOMPARE(f.prompts.messages(), QStringList{u"对不起!根目录不允许复制!"_qs});
        QVERIFY(!app().CopyOb);

        f.select(u"甲"_qs);
        f.run("N_Copy");
        f.tree().SelectNone();
        f.prompts.answerMessage(MbOk);
        f.run("N_Paste");
        QCOMPARE(f.prompts.messages().last(), u"请选择要粘贴的文件夹！!"_qs);
        QCOMPARE(f.children(QString()), QStringList{u"甲"_qs});

        // The copied record stays for the next window, which can paste it.
        f.close();
        app().CurCodeList = std::make_unique<TCodeList>();
        f.open();
        QVERIFY(f.frm->N_Paste->isEnabled());
        QVERIFY(app().CopyOb);
        CHECK_PROMPTS(f);
    }

    // A pasted subtree that would lie deeper than the library can be read back with is
    // refused, as a new folder there is; one that just fits is pasted, and the library loads.
    void pasteTooDeepIsRefused() {
        LibraryFixture f;
        TCodeOb* outer = LibraryFixture::addFolder(f.records(), u"甲"_qs);
        LibraryFixture::addFolder(*outer->ChildList, u"乙"_qs); // 甲 holds two nested lists
        tcxlist* list = &f.records();
        for (int level = 1; level <= kMaxListDepth - 2; ++level)
            list = LibraryFixture::addFolder(*list, QString::number(level))->ChildList.get();
        f.open();
        TMyTreeNode* deepest = f.node(u"1"_qs);
        while (deepest->Count() > 0)
            deepest = deepest->Item(0);
        f.select(u"甲"_qs);
        f.run("N_Copy");
        deepest->SetSelected(true);
        f.prompts.answerMessage(MbOk);
        f.run("N_Paste");
        QCOMPARE(f.prompts.messages(), QStringList{u"文件夹的层次太深，不能再往下增加！"_qs});
        QCOMPARE(deepest->Count(), 0);

        f.select(u"甲/乙"_qs);
        f.run("N_Copy");
        deepest->SetSelected(true);
        const QString deepestPath = LibraryFixture::pathOf(deepest);
        f.run("N_Paste");
        // The paste built the tree anew: the node is looked up again.
        QCOMPARE(f.node(deepestPath)->Count(), 1);
        QVERIFY(f.loadsBack());
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_CopyOps)
#include "tst_CopyOps.moc"
