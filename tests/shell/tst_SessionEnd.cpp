// The end of the session and the system's requests to end: SIGTERM and SIGHUP save the open
// library and the ledger as "存盘退出" does, also with a dialog open at that moment; so does
// the session manager's request to save, which leaves the program running.
#include "AppEnd.h"
#include "DataStruc.h"
#include "Gbk.h"
#include "LibraryLock.h"
#include "MainU.h"
#include "SessionEnd.h"
#include "ShellFixture.h"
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

// The child: the program on folder appPath with 甲 open and changed, 乙 taken off the ledger
// in memory, waiting for the end of its run.
int runProgram(const QString& appPath) {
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
    if (argc == 3 && qstrcmp(argv[1], "--program") == 0) {
        RegisterDataClasses();
        return runProgram(QString::fromLocal8Bit(argv[2]));
    }
    TestSessionEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SessionEnd.moc"
