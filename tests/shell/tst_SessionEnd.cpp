// The end of the session and the system's requests to end: SIGTERM and SIGHUP save the open
// library and the ledger as "存盘退出" does, also with a dialog open at that moment; so does
// the session manager's request to save, which leaves the program running.
#include "AppEnd.h"
#include "DataStruc.h"
#include "DocFolder.h"
#include "Gbk.h"
#include "LibraryLock.h"
#include "MainU.h"
#include "MyTV.h"
#include "SessionEnd.h"
#include "ShellFixture.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {

const QString kA = QStringLiteral("甲");
const QString kB = QStringLiteral("乙");

void addFolder(const QString& name) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    app().CurCodeList->AddOb(std::move(ob));
}

// Moves a deleted document's file to the bin folder of the child's command line, or takes
// none (an empty bin).
QString g_bin;
bool toBin(const QString& path, QString* inTrash) {
    if (g_bin.isEmpty())
        return false;
    const QString target = g_bin + QFileInfo(path).fileName();
    if (!QDir().mkpath(g_bin) || !QFile::rename(path, target))
        return false;
    if (inTrash)
        *inTrash = target;
    return true;
}

// The child: the program on folder appPath with 甲 open and changed, 乙 taken off the ledger
// in memory, waiting for the end of its run. With a bin ("-": a trash that takes nothing), its
// documents were deleted too, their files held.
int runProgram(const QString& appPath, const QString& bin) {
    ResetAppState(appPath);
    ScriptedPrompter prompts; // the frame is never shown: nothing may be asked
    setPrompter(&prompts);
    int rc = 0;
    {
        TMainFrm frame;
        InstallSessionEndHandlers(&frame);
        frame.OpenLibraryFile(libraryFile(kA));
        if (!app().TxtFrm)
            return 2;
        if (!bin.isEmpty()) {
            g_bin = bin == u"-" ? QString() : bin;
            DocFolder::setDefaultTrash(toBin);
            TMyTreeNode* root = app().TxtFrm->MTV->ItemAt(0);
            for (int i = 0; i < root->Count(); ++i)
                if (root->Item(i)->ID > 0) {
                    root->Item(i)->SetSelected(true);
                    prompts.answerMessage(MbYes);
                    app().TxtFrm->N_DleNode->trigger();
                    break;
                }
        }
        addFolder(QStringLiteral("改动"));
        app().GcList->DeleteOb(1);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        rc = QApplication::exec();
    }
    const QStringList problems = prompts.problems();
    setPrompter(nullptr);
    return problems.isEmpty() ? rc : 3;
}

} // namespace

class TestSessionEnd : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;

    void start() {
        for (const QString& name : {kA, kB})
            MakeLibrary(name, {name + QStringLiteral("-目录")});
        WriteLedger({{kA}, {kB}});
    }

private slots:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() {
        UnlockLibrariesBut();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void signalSavesAndEnds_data() {
#ifdef Q_OS_UNIX
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
#else
        QSKIP("no signals to end a program on Windows: the end of the session there is the "
              "desktop's end-of-session message, Qt's request to save (sessionEndSavesAndStays)");
#endif
    }
    void signalSavesAndEnds() {
#ifdef Q_OS_UNIX
        QFETCH(int, signal);
        start();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--program"), app().AppPath});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        QVERIFY(QFileInfo::exists(LibraryLockFile(kA)));
        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(LibraryFolders(kA),
                 (QStringList{kA + QStringLiteral("-目录"), QStringLiteral("改动")}));
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{kA});
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kA)));
#endif
    }

    // At an end the system asked for, deleted documents' files stay held, whatever the trash
    // would do with them, and nothing is asked: the library's next open ends them.
    void signalKeepsHeldFilesWithoutAsking_data() {
#ifdef Q_OS_UNIX
        QTest::addColumn<bool>("trashTakes");
        QTest::newRow("trash takes the files") << true;
        QTest::newRow("trash takes nothing") << false;
#else
        QSKIP("no signals to end a program on Windows");
#endif
    }
    void signalKeepsHeldFilesWithoutAsking() {
#ifdef Q_OS_UNIX
        QFETCH(bool, trashTakes);
        start();
        TCodeList records;
        QVERIFY(LoadFromFile(records, libraryFile(kA), false));
        auto doc = std::make_unique<TCodeOb>();
        doc->Mc = toGbk(QStringLiteral("文档"));
        doc->ID = 1;
        doc->NodeStyle = TDocType::DtDoc;
        records.AddOb(std::move(doc));
        QVERIFY(SaveToFile(records, libraryFile(kA), 10000, false));
        const QString bin = fx->outside.filePath(QStringLiteral("bin")) + u'/';
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--program"), app().AppPath, trashTakes ? bin : u"-"_qs});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine(), QByteArray("ready\n"));
        const DocFolder folder(libraryDocFolder(kA));
        QCOMPARE(folder.held(), QStringList{QStringLiteral("文档_1.doc")});
        ::kill(pid_t(child.processId()), SIGTERM);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0); // 3: something was asked
        QCOMPARE(LibraryFolders(kA),
                 (QStringList{kA + QStringLiteral("-目录"), QStringLiteral("改动")}));
        QCOMPARE(folder.held(), QStringList{QStringLiteral("文档_1.doc")});
        QCOMPARE(ReadBytes(folder.holdingFolder() + QStringLiteral("文档_1.doc")),
                 QByteArray("doc of ") + kA.toUtf8());
        QVERIFY(!QFileInfo::exists(bin));
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kA)));
#endif
    }

    // A dialog open when the request comes is cancelled first; the command that showed it
    // ends, and then the program saves and ends.
    void requestCancelsTheOpenDialog() {
        start();
        TMainFrm frame;
        frame.OpenLibraryFile(libraryFile(kA));
        QVERIFY(app().TxtFrm);
        addFolder(QStringLiteral("改动"));
        QDialog dialog(&frame);
        dialog.setModal(true);
        dialog.show();
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        EndOnRequest(&frame);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!EndApplicationRequested());
        QTRY_VERIFY(EndApplicationRequested());
        QCOMPARE(LibraryFolders(kA).last(), QStringLiteral("改动"));
        QVERIFY(ReadLedger());
    }

    // The session manager's request saves without closing anything; a failed save is said
    // and reported, so that the session waits.
    void sessionEndSavesAndStays() {
        start();
        TMainFrm frame;
        frame.OpenLibraryFile(libraryFile(kA));
        addFolder(QStringLiteral("改动"));
        app().GcList->DeleteOb(1);
        QVERIFY(frame.SaveAtSessionEnd());
        QCOMPARE(LibraryFolders(kA).last(), QStringLiteral("改动"));
        QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{kA});
        QVERIFY(app().TxtFrm);
        QVERIFY(!EndApplicationRequested());

        QVERIFY(QFile::remove(ledgerFile()));
        QVERIFY(QDir().mkdir(ledgerFile())); // no file can go there
        fx->prompts.answerMessage(MbOk);
        QVERIFY(!frame.SaveAtSessionEnd());
        QCOMPARE(fx->prompts.messages(), QStringList{QStringLiteral("信息库台帐保存失败！")});
        QVERIFY(app().TxtFrm);
        QVERIFY(QDir().rmdir(ledgerFile()));
    }
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--program") == 0) {
        RegisterDataClasses();
        return runProgram(QString::fromLocal8Bit(argv[2]),
                          argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
    }
    TestSessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionEnd.moc"
