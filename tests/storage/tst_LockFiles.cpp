// The library lock: who holds it is named, and a lock file a killed maker left empty or half
// written is taken over once it is old enough, while one a live holder keeps is never.
#include "LockFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_LockFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void heldLockNamesItsHolder() {
        const QString lib = dir.filePath(u"held.xxk"_qs);
        QLockFile other(LockFileOf(lib));
        QVERIFY(other.tryLock(0));
        const LibraryLockAttempt attempt = TryLockLibrary(lib, u"行政"_qs, u"修改"_qs);
        QCOMPARE(attempt.state, LibraryLockAttempt::State::Held);
        QVERIFY(attempt.message.contains(u"信息库“行政”正在被使用"_qs));
        QVERIFY(attempt.message.contains(u"进程 %1"_qs.arg(QCoreApplication::applicationPid())));
        QVERIFY2(attempt.message.endsWith(u"不能修改！"_qs), qPrintable(attempt.message));
    }

    // Just made and not yet written, for all this copy can tell: not taken over yet.
    void youngUnwrittenLockIsUnclear() {
        const QString lib = dir.filePath(u"young.xxk"_qs);
        QFile left(LockFileOf(lib));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        const LibraryLockAttempt attempt = TryLockLibrary(lib, u"行政"_qs, u"修改"_qs);
        QCOMPARE(attempt.state, LibraryLockAttempt::State::Unclear);
        QVERIFY(attempt.message.contains(u"锁文件的内容不完整"_qs));
    }

    void leftOverLockIsTakenOver_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01garbage\n");
        QTest::newRow("a dead process") << QByteArray("2147483646\njuanxia-cli\n") +
                                               QSysInfo::machineHostName().toUtf8() + '\n';
        // Killed while it took over a stale lock: the lock of the take-over is left empty.
        QTest::newRow("a dead process, an empty take-over lock")
            << QByteArray("2147483646\njuanxia-cli\n") + QSysInfo::machineHostName().toUtf8() +
                   '\n';
    }
    void leftOverLockIsTakenOver() {
        QFETCH(QByteArray, content);
        const QString lib = dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".xxk"_qs);
        const QDateTime past = QDateTime::currentDateTime().addSecs(-20);
        QFile left(LockFileOf(lib));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(content);
        QVERIFY(left.flush()); // the time is set after the last write
        QVERIFY(left.setFileTime(past, QFileDevice::FileModificationTime));
        left.close();
        if (QByteArray(QTest::currentDataTag()).contains("take-over")) {
            QFile rmlock(LockFileOf(lib) + u".rmlock"_qs);
            QVERIFY(rmlock.open(QIODevice::WriteOnly));
            QVERIFY(rmlock.setFileTime(past, QFileDevice::FileModificationTime));
        }
        LibraryLockAttempt attempt = TryLockLibrary(lib, u"行政"_qs, u"修改"_qs);
        QCOMPARE(attempt.state, LibraryLockAttempt::State::Locked);
        // Held now: a second attempt is refused.
        QCOMPARE(TryLockLibrary(lib, u"行政"_qs, u"修改"_qs).state,
                 LibraryLockAttempt::State::Held);
    }
};

QTEST_GUILESS_MAIN(tst_LockFiles)
#include "tst_LockFiles.moc"
