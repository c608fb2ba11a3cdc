#include "LockFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Whether a lock's host is this computer, named as QLockFile names it: on Windows by
// %COMPUTERNAME% (the NetBIOS name, in capitals), which the system compares without case.
bool isThisComputer(const QString& host) {
#ifdef Q_OS_WIN
    return host.compare(qEnvironmentVariable("COMPUTERNAME"), Qt::CaseInsensitive) == 0;
#else
    return host == QSysInfo::machineHostName();
#endif
}

// A lock file younger than this may be one another copy has just made and not yet written.
constexpr qint64 kWritingMs = 10000;

// How to go on when only the user can tell whether the lock is still in use.
QString removeHint(const QString& lockFile, bool folder) {
    return (folder ? QCoreApplication::translate(
                         "LibraryLock",
                         "\n如果没有别的卷匣正在使用这个信息库，请删除文件夹\n%1\n后再试。")
                   : QCoreApplication::translate(
                         "LibraryLock",
                         "\n如果没有别的卷匣正在使用这个信息库，请删除文件\n%1\n后再试。"))
        .arg(QDir::toNativeSeparators(lockFile));
}

QString whoHoldsIt(const QString& lockFile, const QString& name, const QString& action,
                   const QLockFile& lock, bool canBeLeftOver) {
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
    if (canBeLeftOver || (!host.isEmpty() && !isThisComputer(host)))
        text += QCoreApplication::translate(
                    "LibraryLock", "\n如果该计算机上的程序已经不在运行，请删除文件\n%1\n后再试。")
                    .arg(QDir::toNativeSeparators(lockFile));
    return text;
}

// A lock path that holds no lock of a running copy the lock file itself can name: a folder,
// a file that cannot be read, or one whose content is not a lock's (empty, cut short,
// garbage).
QString unknownLock(const QString& name, const QString& action, const QString& lockFile,
                    bool folder, bool unreadable) {
    const QString what =
        folder ? QCoreApplication::translate("LibraryLock", "锁文件的位置上是一个文件夹")
        : unreadable ? QCoreApplication::translate("LibraryLock", "锁文件不能读取")
                     : QCoreApplication::translate("LibraryLock", "锁文件的内容不完整");
    return QCoreApplication::translate("LibraryLock",
                                       "信息库“%1”的%2，无法知道谁在使用它，不能%3！")
               .arg(name, what, action) +
           removeHint(lockFile, folder);
}

enum class Removal {
    Removed,
    Held,      // a running copy holds it
    CannotTell // it cannot be looked at, or not removed
};

// Removes the lock file when no running copy holds it: every copy holds the file it locked
// with (the native lock QLockFile takes on it) for as long as it runs.
Removal removeIfUnheld(const QString& lockFile) {
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(lockFile);
    // Read-only is enough to take the native lock: the file may belong to another user.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Removal::CannotTell;
    Removal result = Removal::CannotTell;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        result = errno == EWOULDBLOCK ? Removal::Held : Removal::CannotTell;
    else if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
             ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
             opened.st_ino == named.st_ino && ::unlink(path.constData()) == 0)
        result = Removal::Removed; // the same file that nobody holds, not one made since
    ::close(fd);
    return result;
#else
    // A lock file in use cannot be removed here.
    return QFile::remove(lockFile) ? Removal::Removed : Removal::Held;
#endif
}

// What stands at the lock path when QLockFile could not lock it, as far as this copy can tell.
enum class Leftover {
    InUse,     // a lock file naming its holder, who runs
    LeftHere,  // a lock file left by a copy that ran here, which cannot be removed
    TakenAway, // nothing of a running copy: removed
    Unknown,   // no lock file naming a holder; only the user can tell
};

Leftover takeAwayLeftover(const QString& lockFile, const QLockFile& lock, bool& folder,
                          bool& unreadable) {
    const QFileInfo info(lockFile);
    folder = info.isDir() && !info.isSymLink();
    unreadable = false;
    if (folder) // never a lock of ours; an empty one holds nothing of anyone's either
        return QDir().rmdir(lockFile) ? Leftover::TakenAway : Leftover::Unknown;
    qint64 pid = 0;
    QString host;
    QString program;
    if (lock.getLockInfo(&pid, &host, &program)) {
        // Another computer's lock is left to the user. One of this computer that QLockFile
        // did not take over is either in use or could not be removed by it (it opens the
        // file for writing, and the file may be read-only for this user).
        if (!isThisComputer(host))
            return Leftover::InUse;
        switch (removeIfUnheld(lockFile)) {
        case Removal::Removed:
            return Leftover::TakenAway;
        case Removal::Held:
            return Leftover::InUse;
        case Removal::CannotTell:
            break;
        }
        return Leftover::LeftHere;
    }
    QFile file(lockFile);
    if (!file.open(QIODevice::ReadOnly)) {
        unreadable = true;
        return Leftover::Unknown;
    }
    file.close();
    // Not a lock's content: a copy writes its lock the moment it makes it, so one that old
    // and held by nobody is left over from a write that never ended.
    const qint64 age = info.lastModified().msecsTo(QDateTime::currentDateTime());
    if (age >= kWritingMs && removeIfUnheld(lockFile) == Removal::Removed)
        return Leftover::TakenAway;
    return Leftover::Unknown;
}

// QLockFile takes a stale lock over under a lock of its own, "<lock>.rmlock"; a copy killed
// just then leaves it empty, and every later take-over waits for it to age. Removed by the
// rule for lock files that name no holder.
bool takeAwayTakeOverLock(const QString& lockFile) {
    const QString rmlock = lockFile + QStringLiteral(".rmlock");
    const QFileInfo info(rmlock);
    qint64 pid = 0;
    QString host, program;
    if (!info.isFile() || QLockFile(rmlock).getLockInfo(&pid, &host, &program))
        return false;
    return info.lastModified().msecsTo(QDateTime::currentDateTime()) >= kWritingMs &&
           removeIfUnheld(rmlock) == Removal::Removed;
}

} // namespace

bool TakeAwayUnheldLock(const QString& lockFile, const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    return lock.getLockInfo(&pid, &host, &program) && isThisComputer(host) &&
           removeIfUnheld(lockFile) == Removal::Removed;
}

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
    // A folder that takes no lock file (read-only, or a file system without the calls) is
    // not shared through this program either: the library opens as before.
    if (!locked && lock->error() != QLockFile::LockFailedError)
        return attempt;
    bool folder = false;
    bool unreadable = false;
    Leftover leftover = Leftover::InUse;
    if (!locked) {
        leftover = takeAwayLeftover(lockFile, *lock, folder, unreadable);
        if (leftover == Leftover::TakenAway || takeAwayTakeOverLock(lockFile))
            locked = lock->tryLock(0);
    }
    if (locked) {
        attempt.state = State::Locked;
        attempt.lock = std::move(lock);
    } else if (leftover == Leftover::Unknown) {
        attempt.state = State::Unclear;
        attempt.message = unknownLock(name, action, lockFile, folder, unreadable);
    } else {
        attempt.state = State::Held;
        attempt.message = whoHoldsIt(lockFile, name, action, *lock, leftover == Leftover::LeftHere);
    }
    return attempt;
}
