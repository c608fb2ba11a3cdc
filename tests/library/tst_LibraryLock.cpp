// Library locks between copies of the program: a library another process holds is neither
// opened, deleted nor renamed, and the user learns who holds it; a lock left by a killed copy
// is taken over; a copy holds the lock of the open library only.
#include "DataStruc.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "LibraryLock.h"
#include "LibraryWindowOps.h"
#include "MainU.h"
#include "ShellFixture.h"
#include "TxtTreeU.h"
#include "Unprivileged.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTest>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

const QString kA = QStringLiteral("甲");
const QString kB = QStringLiteral("乙");

// The child: locks library name of the program folder appPath as a copy of the program
// would, says so on its output, and holds the lock until its input closes or it is killed.
int holdLock(const QString& appPath, const QString& name) {
    ResetAppState(appPath);
    // A folder that takes no lock file lets the library open without one: this copy must
    // really hold it.
    if (!LockLibrary(name, QStringLiteral("打开")) || !HoldsLibraryLock(name))
        return 2;
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
#ifdef Q_OS_UNIX
    char c = 0;
    while (::read(0, &c, 1) > 0) {
    }
#else
    while (std::fgetc(stdin) != EOF) {
    }
#endif
    return 0;
}

// The pid recorded in a lock file, 0 without one.
qint64 lockPid(const QString& file) {
    QLockFile lock(file);
    qint64 pid = 0;
    QString host;
    QString program;
    return lock.getLockInfo(&pid, &host, &program) ? pid : 0;
}

} // namespace

class TestLibraryLock : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    // Runs the ledger through the main frame: selects row and clicks each command in turn,
    // answering the messages they show with answers.
    void ledger(int row, const QStringList& commands, const QList<MsgButton>& answers = {}) {
        fx->prompts.answerDialog([row, commands](QDialog& d) {
            auto& led = dynamic_cast<TGcTzFrm&>(d);
            for (const QString& command : commands) {
                led.SelectRow(row);
                Click(led, command);
            }
            return d.result();
        });
        for (MsgButton answer : answers)
            fx->prompts.answerMessage(answer);
        frame->OpentbtClick();
        FlushDeletes();
    }

    void startChild(QProcess& child, const QString& name) {
        // Read as text: a child on Windows ends its lines with "\r\n".
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--hold"), app().AppPath, name},
                    QIODevice::ReadWrite | QIODevice::Text);
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(30000));
        QCOMPARE(child.readLine(), QByteArray("locked\n"));
    }

private slots:
    void init() {
        fx = std::make_unique<ShellFixture>();
        for (const QString& name : {kA, kB})
            MakeLibrary(name, {name + QStringLiteral("-目录")});
        WriteLedger({{kA}, {kB}});
        frame = std::make_unique<TMainFrm>();
    }
    void cleanup() {
        frame.reset();
        UnlockLibrariesBut();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // Another process holds 甲: opening, deleting and renaming it are refused with a message
    // naming the user, the computer and the process, and nothing changes. Once that process
    // is killed, its lock is taken over and 甲 opens.
    void heldByAnotherProcessThenTakenOver() {
        QProcess child;
        startChild(child, kA);
        const QString lockFile = LibraryLockFile(kA);
        const QString owner = QFileInfo(lockFile).owner();
        // The computer as the lock file names it: on Windows its NetBIOS name.
#ifdef Q_OS_WIN
        const QString host = qEnvironmentVariable("COMPUTERNAME");
#else
        const QString host = QSysInfo::machineHostName();
#endif
        const QByteArray before = ReadBytes(libraryFile(kA));
        ledger(1,
               {QStringLiteral("打开信息库"), QStringLiteral("删除信息库"),
                QStringLiteral("更名信息库")},
               {MbOk, MbOk, MbOk});
        QCOMPARE(fx->prompts.messages().size(), 3);
        const QStringList actions = {QStringLiteral("打开"), QStringLiteral("删除"),
                                     QStringLiteral("更名")};
        for (int i = 0; i < 3; ++i) {
            const QString text = fx->prompts.messages().at(i);
            QVERIFY2(text.startsWith(QStringLiteral("信息库“甲”正在被使用")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("用户 ") + owner), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("计算机 ") + host), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("进程 %1").arg(child.processId())),
                     qPrintable(text));
            QVERIFY2(text.endsWith(QStringLiteral("不能") + actions.at(i) + QStringLiteral("！")),
                     qPrintable(text));
            QCOMPARE(fx->prompts.shown().at(i + 1).icon, MsgIcon::Warning); // after the ledger
        }
        QVERIFY(!app().TxtFrm);
        QVERIFY(!app().CurCodeList);
        QCOMPARE(LedgerNames(), (QStringList{kA, kB}));
        QCOMPARE(ReadBytes(libraryFile(kA)), before);
        QCOMPARE(lockPid(lockFile), child.processId());

        child.kill(); // SIGKILL: the lock file stays behind
        QVERIFY(child.waitForFinished());
        QVERIFY(QFileInfo::exists(lockFile));
        ledger(1, {QStringLiteral("打开信息库")});
        QVERIFY(app().TxtFrm);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), kA);
        QCOMPARE(lockPid(lockFile), QCoreApplication::applicationPid());
        QCOMPARE(fx->prompts.messages().size(), 3);
    }

    // A lock made on another computer is never taken for stale, whatever its age and however
    // its process number runs here: the message says which file to remove once that copy
    // is known to be gone.
    void lockFromAnotherComputerStays() {
        const QString lockFile = LibraryLockFile(kA);
        WriteBytes(lockFile, "999999\njuanxia\nother-host\n");
        QFile(lockFile).setFileTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                                    QFileDevice::FileModificationTime);
        ledger(1, {QStringLiteral("打开信息库")}, {MbOk});
        QVERIFY(!app().TxtFrm);
        const QString text = fx->prompts.messages().value(0);
        QVERIFY2(text.contains(QStringLiteral("计算机 other-host，进程 999999")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(lockFile)), qPrintable(text));
        QCOMPARE(ReadBytes(lockFile), QByteArray("999999\njuanxia\nother-host\n"));
    }

    // What stands where the lock file goes but names no holder: what no running copy holds
    // is taken over and the library opens; what cannot be judged (a copy may be writing it
    // this moment, a folder holds something) stays, and the message names the path and how
    // to remove it, never "计算机 未知，进程 0".
    void leftoverAtTheLockPath_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("empty file") << "empty" << true;
        QTest::newRow("garbage") << "garbage" << true;
        QTest::newRow("cut short") << "cut" << true;
        QTest::newRow("empty folder") << "folder" << true;
        QTest::newRow("empty file just made") << "new" << false;
        QTest::newRow("empty file held by a running copy") << "held" << false;
        QTest::newRow("folder with a file in it") << "full folder" << false;
    }
    void leftoverAtTheLockPath() {
        QFETCH(QString, what);
        QFETCH(bool, takenOver);
        const QString lockFile = LibraryLockFile(kA);
        const QDateTime old(QDate(2000, 1, 1), QTime(0, 0));
        QFile held(lockFile);
        if (what.contains(u"folder")) {
            QVERIFY(QDir().mkdir(lockFile));
            if (what == u"full folder")
                WriteBytes(lockFile + QStringLiteral("/note.txt"), "kept");
        } else {
            const QByteArray bytes = what == u"garbage" ? QByteArray("\x01\xff not a lock\n")
                                     : what == u"cut"   ? QByteArray("4242\njuan")
                                                        : QByteArray();
            WriteBytes(lockFile, bytes);
            QVERIFY(held.open(QIODevice::ReadOnly));
            if (what != u"new")
                QVERIFY(held.setFileTime(old, QFileDevice::FileModificationTime));
            // As a copy that made the file and is writing it: it holds the native lock (on
            // Windows the open file alone cannot be removed).
            if (what == u"held") {
#ifdef Q_OS_UNIX
                QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
#endif
            } else {
                held.close();
            }
        }
        ledger(1, {QStringLiteral("打开信息库")}, takenOver ? QList<MsgButton>{} : QList{MbOk});
        QCOMPARE(bool(app().TxtFrm), takenOver);
        if (takenOver) {
            QVERIFY(fx->prompts.messages().isEmpty());
            QCOMPARE(lockPid(lockFile), QCoreApplication::applicationPid());
            return;
        }
        const QString text = fx->prompts.messages().value(0);
        QVERIFY2(text.startsWith(QStringLiteral("信息库“甲”的锁文件")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("不能打开！")), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(lockFile)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("请删除")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("进程 0")), qPrintable(text));
        QVERIFY(QFileInfo::exists(lockFile));
        if (what == u"full folder")
            QCOMPARE(ReadBytes(lockFile + QStringLiteral("/note.txt")), QByteArray("kept"));
    }

    // Locks of this computer that are read-only, or unreadable, for this user (made by
    // another user): a dead copy's is taken over all the same; one that cannot be read is
    // named with how to remove it.
    void lockOfAnotherUser() {
        SKIP_WITHOUT_PERMISSIONS();
        QProcess child;
        startChild(child, kA);
        child.kill();
        QVERIFY(child.waitForFinished());
        const QString lockFile = LibraryLockFile(kA);
        const QFileDevice::Permissions all =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString& folder :
             {fx->sandbox.path(), fx->dir.path(), QFileInfo(lockFile).path()})
            QVERIFY(QFile::setPermissions(folder, all));
        QVERIFY(QFile::setPermissions(lockFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ReadOther));
        QString failure = RunUnprivileged([&]() -> QString {
            if (!LockLibrary(kA, QStringLiteral("打开")))
                return u"the dead copy's read-only lock was not taken over: "_qs +
                       fx->prompts.messages().join(u'\n');
            if (lockPid(lockFile) != QCoreApplication::applicationPid())
                return u"the lock is not this copy's"_qs;
            UnlockLibrariesBut();
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        WriteBytes(lockFile, "12\njuanxia\n");
        QVERIFY(QFile::setPermissions(lockFile, QFileDevice::Permissions()));
        failure = RunUnprivileged([&]() -> QString {
            fx->prompts.answerMessage(MbOk);
            if (LockLibrary(kA, QStringLiteral("打开")))
                return u"an unreadable lock was taken over"_qs;
            const QString text = fx->prompts.messages().value(0);
            if (!text.contains(QStringLiteral("锁文件不能读取")) ||
                !text.contains(QDir::toNativeSeparators(lockFile)))
                return u"the message does not name the lock file: "_qs + text;
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(QFileInfo::exists(lockFile));
    }

    // A copy holds the lock of the library it shows and of no other: opening another one
    // hands the first back, closing the window hands back the last. A lock refused on the
    // way leaves the library shown open and locked.
    void onlyTheOpenLibraryIsLocked() {
        ledger(1, {QStringLiteral("打开信息库")});
        QVERIFY(QFileInfo::exists(LibraryLockFile(kA)));
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kB)));
        // Saving leaves the lock alone: it is no leftover of a save.
        QVERIFY(CloseLibraryWindow());
        FlushDeletes();
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kA)));
        ledger(1, {QStringLiteral("打开信息库")});
        frame->tbSaveClick();
        QVERIFY(QFileInfo::exists(LibraryLockFile(kA)));

        QProcess child;
        startChild(child, kB);
        ledger(2, {QStringLiteral("打开信息库")}, {MbOk});
        QCOMPARE(fx->prompts.messages().size(), 1);
        QCOMPARE(fromGbk(app().CurGcOb->Mc), kA);
        QVERIFY(app().TxtFrm);
        QVERIFY(HoldsLibraryLock(kA));
        child.closeWriteChannel(); // the other copy ends and gives 乙 back
        QVERIFY(child.waitForFinished());
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kB)));

        ledger(2, {QStringLiteral("打开信息库")});
        QCOMPARE(fromGbk(app().CurGcOb->Mc), kB);
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kA)));
        QVERIFY(QFileInfo::exists(LibraryLockFile(kB)));
        // Deleting and renaming the other library take its lock for the time they run.
        ledger(1, {QStringLiteral("删除信息库")}, {MbYes});
        QCOMPARE(LedgerNames(), QStringList{kB});
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kA)));
        QVERIFY(frame->close());
        QVERIFY(!QFileInfo::exists(LibraryLockFile(kB)));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 4 && qstrcmp(argv[1], "--hold") == 0) {
        QCoreApplication application(argc, argv);
        RegisterDataClasses();
        // Taken from Qt's arguments: Windows hands argv over in the ANSI code page, which
        // holds no library name in Chinese.
        const QStringList args = QCoreApplication::arguments();
        return holdLock(args.at(2), args.at(3));
    }
    QApplication application(argc, argv);
    TestLibraryLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_LibraryLock.moc"
