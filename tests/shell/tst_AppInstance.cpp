// One running copy per program folder. The test starts itself as the running copy, which
// reports on its output what later starts ask of it; a later start is this process or the
// program itself.
#include "AppInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <cstdio>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <thread>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

// Stops the process (running = false) or lets it go on, as SIGSTOP and SIGCONT do; false when
// that cannot be done here.
bool setRunning(const QProcess& process, bool running) {
#ifdef Q_OS_WIN
    using SuspendOrResume = LONG(NTAPI*)(HANDLE);
    const auto call = reinterpret_cast<SuspendOrResume>(reinterpret_cast<void*>(::GetProcAddress(
        ::GetModuleHandleW(L"ntdll.dll"), running ? "NtResumeProcess" : "NtSuspendProcess")));
    HANDLE h = ::OpenProcess(PROCESS_SUSPEND_RESUME, FALSE, DWORD(process.processId()));
    const bool done = call && h && call(h) >= 0;
    if (h)
        ::CloseHandle(h);
    return done;
#else
    return ::kill(pid_t(process.processId()), running ? SIGCONT : SIGSTOP) == 0;
#endif
}

// The child: runs the folder appPath as the first copy, printing "first", then "activate"
// and "open <file>" for every request, until its input closes.
int runFirst(const QString& appPath) {
    TAppInstance instance(appPath);
    if (instance.start({}, 0) != TAppInstance::Start::First)
        return 2;
    auto say = [](const QString& line) {
        std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout); // read as UTF-8
        std::fflush(stdout);
    };
    QObject::connect(&instance, &TAppInstance::activateRequested,
                     [say] { say(QStringLiteral("activate")); });
    QObject::connect(&instance, &TAppInstance::openRequested,
                     [say](const QString& file) { say(QStringLiteral("open ") + file); });
#ifdef Q_OS_WIN
    // No notifier watches a pipe on Windows: a thread waits for the input to close.
    std::thread input([] {
        while (std::fgetc(stdin) != EOF) {
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    input.detach();
#else
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] {
        char c = 0;
        if (::read(0, &c, 1) <= 0)
            QCoreApplication::quit();
    });
#endif
    say(QStringLiteral("first"));
    return QCoreApplication::exec();
}

// Reads lines from the child until count have come or the time is up.
QStringList readLines(QProcess& child, int count) {
    QStringList lines;
    QDeadlineTimer deadline(20000);
    while (lines.size() < count && !deadline.hasExpired()) {
        if (!child.canReadLine() && !child.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (child.canReadLine() && lines.size() < count)
            lines << QString::fromUtf8(child.readLine()).chopped(1);
    }
    return lines;
}

} // namespace

class TestAppInstance : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;

    QString appPath() const { return folder->path() + QLatin1Char('/'); }
    QString filePath(const QString& name) const { return folder->filePath(name); }

    void startFirst(QProcess& child, const QString& programFolder) {
        // Read as text: a child on Windows ends its lines with "\r\n".
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--first"), programFolder},
                    QIODevice::ReadWrite | QIODevice::Text);
        QVERIFY(child.waitForStarted());
        QCOMPARE(readLines(child, 1), QStringList{QStringLiteral("first")});
    }

    // Lets the child end as a copy ends, giving its folder back.
    static void stop(QProcess& child) {
        child.closeWriteChannel();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitCode(), 0);
    }

private slots:
    void init() { folder = std::make_unique<QTemporaryDir>(); }
    void fileArguments() {
        const QString cwd = QDir::currentPath();
        // An absolute path as the system writes one.
        const QString absolute = QDir::rootPath() + QStringLiteral("x/乙.xxk");
        QCOMPARE(
            TAppInstance::fileArguments({QStringLiteral("juanxia"), QStringLiteral("--app-path"),
                                         QStringLiteral("/data/卷匣"), QStringLiteral("甲.xxk"),
                                         QStringLiteral("-style"), absolute}),
            (QStringList{QDir(cwd).absoluteFilePath(QStringLiteral("甲.xxk")), absolute}));
    }

    // A later start on the same folder hands its files over (or only asks for the front)
    // and ends; the program itself does the same from its command line.
    void laterStartHandsOver() {
        QProcess first;
        startFirst(first, appPath());
        const QString file = filePath(QStringLiteral("信息库文件/甲.xxk"));
        {
            TAppInstance later(appPath());
            QCOMPARE(later.start({file}), TAppInstance::Start::HandedOver);
            QCOMPARE(readLines(first, 2),
                     (QStringList{QStringLiteral("activate"), QStringLiteral("open ") + file}));
            QCOMPARE(later.start({}), TAppInstance::Start::HandedOver);
            QCOMPARE(readLines(first, 1), QStringList{QStringLiteral("activate")});
        }
        // The same folder named another way is the same folder.
        TAppInstance other(folder->path() + QStringLiteral("/./"));
        QCOMPARE(other.start({}), TAppInstance::Start::HandedOver);
        QCOMPARE(readLines(first, 1), QStringList{QStringLiteral("activate")});

        QProcess program;
        program.start(QStringLiteral(JUANXIA_PROGRAM),
                      {QStringLiteral("--app-path"), folder->path(), file});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(readLines(first, 2),
                 (QStringList{QStringLiteral("activate"), QStringLiteral("open ") + file}));

        stop(first);
        QVERIFY(!QFileInfo::exists(TAppInstance::lockFileName(appPath())));
    }

    // Another folder is another program: both copies run.
    void otherFolderRunsBeside() {
        QProcess first;
        startFirst(first, appPath());
        QTemporaryDir otherDir;
        const QString newFolder = otherDir.filePath(QStringLiteral("新文件夹")); // made at start
        TAppInstance other(newFolder);
        QCOMPARE(other.start({}, 0), TAppInstance::Start::First);
        QVERIFY(QFileInfo::exists(TAppInstance::lockFileName(newFolder)));
        QVERIFY(QFileInfo::exists(TAppInstance::lockFileName(appPath())));
        stop(first);
    }

    // A copy killed on the spot leaves its lock file and its socket: the next start takes
    // the folder over and answers later starts itself.
    void killedCopyIsTakenOver() {
        QProcess first;
        startFirst(first, appPath());
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(QFileInfo::exists(TAppInstance::lockFileName(appPath())));

        TAppInstance next(appPath());
        QCOMPARE(next.start({}, 2000), TAppInstance::Start::First);
        QSignalSpy opened(&next, &TAppInstance::openRequested);
        QProcess program;
        const QString file = filePath(QStringLiteral("乙.xxk"));
        program.start(QStringLiteral(JUANXIA_PROGRAM),
                      {QStringLiteral("--app-path"), folder->path(), file});
        QVERIFY(opened.wait(20000));
        QCOMPARE(opened.first().first().toString(), file);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
    }

    // A copy that died may leave a lock naming the process number this copy was given
    // (Windows gives numbers again soon): nobody holds it, so it is taken over.
    void lockNamingThisProcessIsTakenOver() {
        const QString lockFile = TAppInstance::lockFileName(appPath());
        QByteArray content;
        {
            QDir().mkpath(appPath());
            QLockFile own(lockFile);
            QVERIFY(own.tryLock(0));
            QFile f(lockFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            content = f.readAll();
        }
        QVERIFY(!QFileInfo::exists(lockFile));
        QFile left(lockFile);
        QVERIFY(left.open(QIODevice::WriteOnly));
        QCOMPARE(left.write(content), content.size());
        left.close();

        TAppInstance next(appPath());
        QCOMPARE(next.start({}, 500), TAppInstance::Start::First);
    }

    // A copy that holds the folder and does not answer is reported, not run beside.
    void unansweringCopy() {
        QProcess first;
        startFirst(first, appPath());
        if (!setRunning(first, false)) {
            stop(first);
            QSKIP("the running copy cannot be stopped here");
        }
        TAppInstance later(appPath());
        QCOMPARE(later.start({}, 1000), TAppInstance::Start::Unreachable);
        QVERIFY(setRunning(first, true));
        QCOMPARE(later.start({}, 5000), TAppInstance::Start::HandedOver);
        QCOMPARE(readLines(first, 1), QStringList{QStringLiteral("activate")});
        stop(first);
    }
};

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--first") == 0) {
        QCoreApplication application(argc, argv);
        return runFirst(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication application(argc, argv);
    TestAppInstance test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AppInstance.moc"
