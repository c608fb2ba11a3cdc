#include "LockFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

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
    if (lock->tryLock(0)) {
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
