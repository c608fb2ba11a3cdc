#include "LockFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

QString heldMessage(const QString& lockFile, const QString& name, const QString& action,
                    const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    lock.getLockInfo(&pid, &host, &program);
    // The lock file records no user; its owner is the one who made it.
    QString user = QFileInfo(lockFile).owner();
    if (user.isEmpty())
        user = QCoreApplication::translate("LibraryLock", "未知用户");
    QString text =
        QCoreApplication::translate("LibraryLock",
                                    "信息库“%1”正在被使用（用户 %2，计算机 %3，进程 %4），不能%5！")
            .arg(name, user,
                 host.isEmpty() ? QCoreApplication::translate("LibraryLock", "未知") : host)
            .arg(pid)
            .arg(action);
    // A copy that died here would have left a lock this copy takes over; on another computer
    // only the user can tell.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        text += QCoreApplication::translate(
                    "LibraryLock", "\n如果该计算机上的程序已经不在运行，请删除文件\n%1\n后再试。")
                    .arg(QDir::toNativeSeparators(lockFile));
    return text;
}

// Whether a lock file that names no holder (empty or garbage: its maker was killed between
// making it and writing it) is provably left over, and then removes it. A live holder keeps
// the file open and locked natively; one that is making it right now has its name in it a
// moment later.
bool removeUnreadableLock(const QString& lockFile) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        QThread::msleep(100);
        qint64 pid = 0;
        QString host, program;
        QLockFile again(lockFile);
        if (!again.getLockInfo(&pid, &host, &program))
            removed = ::unlink(QFile::encodeName(lockFile).constData()) == 0;
    }
    ::close(fd);
    return removed;
#else
    // Elsewhere a live holder keeps the file open without leave to delete it.
    return QFile::remove(lockFile);
#endif
}

} // namespace

QString LockFileOf(const QString& libraryFile) {
    return libraryFile + QStringLiteral(".lock");
}

LibraryLockAttempt TryLockLibrary(const QString& libraryFile, const QString& name,
                                  const QString& action) {
    using State = LibraryLockAttempt::State;
    LibraryLockAttempt attempt;
    const QString lockFile = LockFileOf(libraryFile);
    auto lock = std::make_unique<QLockFile>(lockFile);
    // Only a copy that is gone gives up its lock, however long the one holding it runs.
    lock->setStaleLockTime(0);
    bool locked = lock->tryLock(0);
    if (!locked && lock->error() == QLockFile::LockFailedError) {
        // A maker killed while it made the lock file, or while it took over a stale one
        // (QLockFile then holds "<lock>.rmlock" for a moment), left a file without a holder.
        qint64 pid = 0;
        QString host, program;
        const bool unreadable = !lock->getLockInfo(&pid, &host, &program);
        const QString rmlock = lockFile + QStringLiteral(".rmlock");
        bool removed = unreadable && removeUnreadableLock(lockFile);
        if (QFileInfo(rmlock).isFile() && !QLockFile(rmlock).getLockInfo(&pid, &host, &program))
            removed = removeUnreadableLock(rmlock) || removed;
        if (removed)
            locked = lock->tryLock(0);
    }
    if (locked) {
        attempt.state = State::Locked;
        attempt.lock = std::move(lock);
    } else if (lock->error() != QLockFile::LockFailedError) {
        attempt.state = State::NotShared;
    } else {
        attempt.state = State::Held;
        attempt.message = heldMessage(lockFile, name, action, *lock);
    }
    return attempt;
}
