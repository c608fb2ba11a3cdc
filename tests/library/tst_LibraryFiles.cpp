// Document files and saved records in step, through the main frame: whatever the user did
// since the last save, the library file on disk names no file that is gone, and no file a
// saved record names is lost. Deleted documents end in the desktop's trash once saved.
#include "DataStruc.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "MainU.h"
#include "MyTV.h"
#include "ShellFixture.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <optional>

namespace {

const QString kLibrary = QStringLiteral("档案");

struct Doc {
    QString name;
    qint32 id;
    TDocType kind;
};
const QList<Doc> kDocs = {{QStringLiteral("报告"), 1, TDocType::DtDoc},
                          {QStringLiteral("表"), 2, TDocType::DtXls},
                          {QStringLiteral("纪要"), 3, TDocType::DtDoc}};

// A library "档案" with one folder "夹" holding the three documents, their files and the
// ledger that lists it.
void makeLibrary() {
    TCodeList list;
    auto folder = std::make_unique<TCodeOb>();
    folder->Mc = toGbk(QStringLiteral("夹"));
    folder->ChildList = std::make_unique<tcxlist>();
    for (const Doc& d : kDocs) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(d.name);
        ob->ID = d.id;
        ob->NodeStyle = d.kind;
        folder->ChildList->AddOb(std::move(ob));
    }
    list.AddOb(std::move(folder));
    while (list.GetMaxId() < 4)
        list.IncMaxId();
    QDir().mkpath(libraryDocFolder(kLibrary));
    for (const Doc& d : kDocs)
        WriteBytes(libraryDocFolder(kLibrary) + DocumentFileName({d.name, d.id, d.kind}),
                   d.name.toUtf8());
    QVERIFY(SaveToFile(list, libraryFile(kLibrary), 10000, false));
    WriteLedger({{kLibrary}});
}

// Every document the library file names, and whether its file is there with its content.
QStringList savedDocuments() {
    TCodeList list;
    if (LoadFromFile(list, libraryFile(kLibrary), false).status != LoadStatus::Loaded)
        return {QStringLiteral("<unreadable>")};
    QStringList out;
    for (const DocKey& d : DocumentsOf(list)) {
        const QString path = libraryDocFolder(kLibrary) + DocumentFileName(d);
        out << DocumentFileName(d) + (QFileInfo::exists(path) ? QString() : u" missing"_qs);
    }
    return out;
}

QStringList docFiles() {
    return QDir(libraryDocFolder(kLibrary)).entryList(QDir::Files, QDir::Name);
}

} // namespace

class tst_LibraryFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;
    QTemporaryDir home;

    void click(const char* name) {
        auto* a = frame->findChild<QAction*>(QLatin1String(name));
        QVERIFY2(a, name);
        a->trigger();
    }

    // offer: the answer to the offer of unnamed files the open makes after a crash.
    void start(std::optional<MsgButton> offer = std::nullopt) {
        ResetAppState(fx->dir.path());
        frame = std::make_unique<TMainFrm>();
        fx->prompts.answerDialog([](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(1);
            Click(led, QStringLiteral("打开信息库"));
            return d.result();
        });
        if (offer)
            fx->prompts.answerMessage(*offer);
        if (offer == MbYes)
            fx->prompts.answerMessage(MbOk); // what was registered
        frame->FormActivate();
        FlushDeletes();
        QVERIFY(app().TxtFrm);
        app().TxtFrm->findChild<QAction*>(QStringLiteral("N_FullExpand"))->trigger();
    }

    void leave(const char* command) {
        click(command);
        FlushDeletes();
        frame.reset();
    }

    void select(const QString& label) {
        TMyTreeNode* root = app().TxtFrm->MTV->ItemAt(0);
        TMyTreeNode* folder = root->Item(0);
        if (label == folder->Text())
            return folder->SetSelected(true);
        for (int i = 0; i < folder->Count(); ++i)
            if (folder->Item(i)->Text() == label)
                return folder->Item(i)->SetSelected(true);
        QFAIL(qPrintable(label));
    }

    QString trashFolder() const {
        return home.filePath(QStringLiteral(".local/share/Trash/files"));
    }

    // The trash is looked into on Linux, where the tests give the desktop's trash a home of
    // their own; on Windows what went to the Recycle Bin would be the tester's own (and Wine
    // gives programs no Recycle Bin to move files to).
    static constexpr const char* kTrashNotListed =
        "the Recycle Bin is not looked into: the files left the library, that much is checked";

private slots:
    void init() {
        // Deleted files go to a trash of the test's own.
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral(".local/share"))));
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
        fx = std::make_unique<ShellFixture>();
        makeLibrary();
    }
    void cleanup() {
        frame.reset();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        // The whole trash, with what it knows of the files it held: a name used again is
        // no twin in the next test.
        QDir(home.filePath(QStringLiteral(".local/share/Trash"))).removeRecursively();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // A delete, a rename and an import, then "不存盘退出": the library file still names the
    // three documents, and each has its file with its content. The imported file stays as an
    // unnamed file; nothing waits in the holding folder.
    void leavingWithoutSavingKeepsSavedFiles() {
        const QString outside = fx->outside.filePath(QStringLiteral("新.doc"));
        WriteBytes(outside, "new");
        start();
        select(QStringLiteral("报告"));
        fx->prompts.answerMessage(MbYes);
        click("tbDelNode");
        select(QStringLiteral("表"));
        fx->prompts.answerInput(QStringLiteral("表二"));
        click("tbReName");
        select(QStringLiteral("夹"));
        fx->prompts.answerOpenFile(outside);
        click("tbAddDoc");
        QCOMPARE(docFiles(), QStringList({u"新_4.doc"_qs, u"纪要_3.doc"_qs, u"表二_2.xls"_qs}));
        fx->prompts.answerMessage(MbYes); // "放弃本次修改并退出吗？"
        leave("mm_NotSaveExit");

        QCOMPARE(savedDocuments(),
                 QStringList({u"报告_1.doc"_qs, u"表_2.xls"_qs, u"纪要_3.doc"_qs}));
        QCOMPARE(ReadBytes(libraryDocFolder(kLibrary) + u"报告_1.doc"_qs), QByteArray("报告"));
        QCOMPARE(ReadBytes(libraryDocFolder(kLibrary) + u"表_2.xls"_qs), QByteArray("表"));
        QCOMPARE(docFiles(),
                 QStringList({u"报告_1.doc"_qs, u"新_4.doc"_qs, u"纪要_3.doc"_qs, u"表_2.xls"_qs}));
        QVERIFY(!QFileInfo::exists(DocFolder(libraryDocFolder(kLibrary)).holdingFolder()));
        QVERIFY(QDir(trashFolder()).isEmpty());

        // Reopened, every document opens.
        start();
        for (const Doc& d : kDocs) {
            select(d.name);
            click("tbModiDoc");
        }
        QCOMPARE(fx->prompts.openedUrls().size(), size_t(3));
        leave("mm_NotSaveExit");
    }

    // A save makes what it wrote the state that leaving without saving returns to: a document
    // imported and saved, then deleted, is given back by "不存盘退出".
    void leavingWithoutSavingReturnsToTheLastSave() {
        const QString outside = fx->outside.filePath(QStringLiteral("新.doc"));
        WriteBytes(outside, "new");
        start();
        select(QStringLiteral("夹"));
        fx->prompts.answerOpenFile(outside);
        click("tbAddDoc");
        click("tbSave");
        select(QStringLiteral("新"));
        fx->prompts.answerMessage(MbYes);
        click("tbDelNode");
        QVERIFY(!QFileInfo::exists(libraryDocFolder(kLibrary) + u"新_4.doc"_qs));
        fx->prompts.answerMessage(MbYes); // "放弃本次修改并退出吗？"
        leave("mm_NotSaveExit");
        QCOMPARE(savedDocuments(),
                 QStringList({u"报告_1.doc"_qs, u"表_2.xls"_qs, u"纪要_3.doc"_qs, u"新_4.doc"_qs}));
        QCOMPARE(ReadBytes(libraryDocFolder(kLibrary) + u"新_4.doc"_qs), QByteArray("new"));
        QVERIFY(QDir(trashFolder()).isEmpty());
    }

    // The program ended without closing the library (a crash after a delete and a rename):
    // opening the library gives the files back.
    void openingAfterACrashGivesFilesBack() {
        const DocFolder folder(libraryDocFolder(kLibrary));
        folder.markSessionOpen(); // what the crashed session left
        QVERIFY(folder.hold(u"报告_1.doc"_qs));
        QVERIFY(
            QFile::rename(folder.folder() + u"表_2.xls"_qs, folder.folder() + u"表二_2.xls"_qs));
        WriteBytes(folder.holdingFolder() + u"旧_9.doc"_qs, "deleted and saved long ago");
        app().TrashOnDelete = true;
        start();
        QCOMPARE(savedDocuments(),
                 QStringList({u"报告_1.doc"_qs, u"表_2.xls"_qs, u"纪要_3.doc"_qs}));
        QVERIFY(!QFileInfo::exists(folder.holdingFolder()));
        // What no saved record names was deleted in an earlier, saved run: it ends in the trash.
#ifdef Q_OS_WIN
        QVERIFY(!QFileInfo::exists(folder.folder() + u"旧_9.doc"_qs));
        leave("mm_NotSaveExit");
        QSKIP(kTrashNotListed);
#endif
        QCOMPARE(QDir(trashFolder()).entryList(QDir::Files), QStringList{u"旧_9.doc"_qs});
        leave("mm_NotSaveExit");
    }

    // After a session that ended cleanly the open does not look at the document folder; the
    // session marks itself open until it ends cleanly, whichever way it ends.
    void cleanEndSkipsTheLook() {
        const DocFolder folder(libraryDocFolder(kLibrary));
        start();
        QVERIFY(folder.sessionLeftOpen());
        leave("mmSaveExit");
        QVERIFY(!folder.sessionLeftOpen());
        start();
        leave("mm_NotSaveExit");
        QVERIFY(!folder.sessionLeftOpen());
        // A file that went while nothing ran is not looked for, and a stray file is not
        // offered: only the check finds them.
        QVERIFY(
            QFile::rename(folder.folder() + u"表_2.xls"_qs, folder.folder() + u"表二_2.xls"_qs));
        WriteBytes(folder.folder() + u"外_8.doc"_qs, "stray");
        start();
        QVERIFY(!QFileInfo::exists(folder.folder() + u"表_2.xls"_qs));
        leave("mm_NotSaveExit");
    }

    // An import or paste killed before its records were saved left files no record names,
    // and pieces of copies cut short. At the next open the pieces go, and the files are
    // offered: registered into "未登记文档", deleted, or left for the check.
    void filesOfAKilledSessionAreOffered_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("register") << int(MbYes);
        QTest::newRow("delete") << int(MbNo);
        QTest::newRow("leave") << int(MbCancel);
    }
    void filesOfAKilledSessionAreOffered() {
        QFETCH(int, answer);
        const DocFolder folder(libraryDocFolder(kLibrary));
        folder.markSessionOpen();
        WriteBytes(folder.folder() + u"新_4.doc"_qs, "imported");
        WriteBytes(folder.folder() + u"粘贴_5.xls"_qs, "pasted");
        const QString piece = folder.folder() + u".juanxia-999999999-0.part"_qs;
        WriteBytes(piece, "cut sho");
        start(MsgButton(answer));
        QCoreApplication::processEvents(); // the offer comes once the window shows
        QVERIFY(!QFileInfo::exists(piece));
        const QStringList shown = fx->prompts.messages();
        QCOMPARE(shown.size(), answer == MbYes ? 2 : 1);
        QVERIFY2(shown[0].contains(u"2 个文件"_qs) && shown[0].contains(u"新_4.doc\n粘贴_5.xls"_qs),
                 qPrintable(shown[0]));
        const QStringList all = {u"新_4.doc"_qs, u"粘贴_5.xls"_qs, u"纪要_3.doc"_qs, u"表_2.xls"_qs,
                                 u"报告_1.doc"_qs};
        if (answer == MbYes) {
            TMyTreeNode* root = app().TxtFrm->MTV->ItemAt(0);
            TMyTreeNode* adopted = root->Item(root->Count() - 1);
            QCOMPARE(adopted->Text(), u"未登记文档"_qs);
            QCOMPARE(adopted->Count(), 2);
            QCOMPARE(adopted->Item(0)->Text(), u"新"_qs);
            QCOMPARE(adopted->Item(0)->ID, 4);
            // The registration is one step of the history: taken back, the files stay
            // unregistered where they are.
            auto* undo = app().TxtFrm->findChild<QAction*>(QStringLiteral("N_Undo"));
            QVERIFY2(undo->text().startsWith(u"撤销 登记未登记文件“未登记文档”"_qs),
                     qPrintable(undo->text()));
            undo->trigger();
            QCOMPARE(app().TxtFrm->MTV->ItemAt(0)->Count(), 1);
            QCOMPARE(docFiles().size(), all.size());
            app().TxtFrm->findChild<QAction*>(QStringLiteral("N_Redo"))->trigger();
            QCOMPARE(app().TxtFrm->MTV->ItemAt(0)->Count(), 2);
            click("tbSave");
            QCOMPARE(savedDocuments().size(), 5);
        } else if (answer == MbNo) {
            QCOMPARE(folder.held(), QStringList({u"新_4.doc"_qs, u"粘贴_5.xls"_qs}));
        } else {
            QCOMPARE(docFiles().size(), all.size());
        }
        leave("mmSaveExit");
        QCOMPARE(docFiles().size(), answer == MbNo ? 3 : 5);
    }

    // A deleted document's file waits in the holding folder while the undo history may bring
    // it back, across saves; when the window closes it goes to the desktop's trash under its
    // own name, or is removed when the setting says so.
    void savedDeleteEndsInTrash_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("trashed");
        QTest::newRow("default") << QByteArray("[Config]\n") << true;
        QTest::newRow("off") << QByteArray("[Config]\nTrashOnDelete=0\n") << false;
    }
    void savedDeleteEndsInTrash() {
        QFETCH(QByteArray, settings);
        QFETCH(bool, trashed);
        WriteBytes(settingsFile(), settings);
        start();
        select(QStringLiteral("报告"));
        fx->prompts.answerMessage(MbYes);
        click("tbDelNode");
        QCOMPARE(DocFolder(libraryDocFolder(kLibrary)).held(), QStringList{u"报告_1.doc"_qs});
        QVERIFY(QDir(trashFolder()).isEmpty());
        click("tbSave");
        QCOMPARE(savedDocuments(), QStringList({u"表_2.xls"_qs, u"纪要_3.doc"_qs}));
        QCOMPARE(DocFolder(libraryDocFolder(kLibrary)).held(), QStringList{u"报告_1.doc"_qs});
        QVERIFY(QDir(trashFolder()).isEmpty());
        leave("mmSaveExit");
        QVERIFY(!QFileInfo::exists(DocFolder(libraryDocFolder(kLibrary)).holdingFolder()));
        QCOMPARE(docFiles(), QStringList({u"纪要_3.doc"_qs, u"表_2.xls"_qs}));
#ifdef Q_OS_WIN
        if (trashed)
            QSKIP(kTrashNotListed);
#endif
        QCOMPARE(QDir(trashFolder()).entryList(QDir::Files),
                 trashed ? QStringList{u"报告_1.doc"_qs} : QStringList());
        if (trashed)
            QCOMPARE(ReadBytes(trashFolder() + u"/报告_1.doc"_qs), QByteArray("报告"));
    }

    // Opening another library saves this one and takes its window and undo history away
    // without the window's own close: the files only that history held end then all the
    // same, rather than wait for the library's next open.
    void openingAnotherLibraryEndsTheHistorysFiles() {
        const QString other = QStringLiteral("别处");
        MakeLibrary(other);
        WriteLedger({{kLibrary}, {other}});
        start();
        select(QStringLiteral("报告"));
        fx->prompts.answerMessage(MbYes);
        click("tbDelNode");
        click("tbSave");
        select(QStringLiteral("纪要"));
        fx->prompts.answerMessage(MbYes);
        click("tbDelNode");
        const DocFolder folder(libraryDocFolder(kLibrary));
        QCOMPARE(folder.held(), QStringList({u"报告_1.doc"_qs, u"纪要_3.doc"_qs}));
        fx->prompts.answerDialog([](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            led.SelectRow(2);
            Click(led, QStringLiteral("打开信息库"));
            return d.result();
        });
        frame->OpentbtClick();
        FlushDeletes();
        QCOMPARE(app().TxtFrm->windowTitle(), other);
        QCOMPARE(savedDocuments(), QStringList{u"表_2.xls"_qs});
        QVERIFY(!QFileInfo::exists(folder.holdingFolder()));
        QVERIFY(!folder.sessionLeftOpen());
#ifdef Q_OS_WIN
        QCOMPARE(docFiles(), QStringList{u"表_2.xls"_qs});
        leave("mmSaveExit");
        QSKIP(kTrashNotListed);
#endif
        QCOMPARE(QDir(trashFolder()).entryList(QDir::Files, QDir::Name),
                 QStringList({u"报告_1.doc"_qs, u"纪要_3.doc"_qs}));
        leave("mmSaveExit");
    }
};

QTEST_MAIN(tst_LibraryFiles)
#include "tst_LibraryFiles.moc"
