#include "LibraryLock.h"

#include "AppState.h"
#include "Gbk.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <map>
#include <memory>

namespace {

// The locks held, by lock file.
std::map<QString, std::unique_ptr<QLockFile>>& locks() {
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    return held;
}

void tellWhoHoldsIt(const QString& name, const QString& action, const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString program;
    lock.getLockInfo(&pid, &host, &program);
    // The lock file records no user; its owner is the one who made it.
    QString user = QFileInfo(LibraryLockFile(name)).owner();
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
                    .arg(QDir::toNativeSeparators(LibraryLockFile(name)));
    showMessage(text, QCoreApplication::translate("LibraryLock", "Orra 提示"), MsgIcon::Warning);
}

} // namespace

QString LibraryLockFile(const QString& name) {
    return libraryFile(name) + QStringLiteral(".lock");
}

bool HoldsLibraryLock(const QString& name) {
    return locks().count(LibraryLockFile(name)) != 0;
}

bool LockLibrary(const QString& name, const QString& action) {
    if (HoldsLibraryLock(name))
        return true;
    auto lock = std::make_unique<QLockFile>(LibraryLockFile(name));
    // Only a copy that is gone gives up its lock, however long the one holding it runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        locks()[LibraryLockFile(name)] = std::move(lock);
        return true;
    }
    // A folder that takes no lock file (read-only, or a file system without the calls) is
    // not shared through this program either: the library opens as before.
    if (lock->error() != QLockFile::LockFailedError)
        return true;
    tellWhoHoldsIt(name, action, *lock);
    return false;
}

void UnlockLibrariesBut(const QString& keep) {
    const QString kept = keep.isEmpty() ? QString() : LibraryLockFile(keep);
    for (auto it = locks().begin(); it != locks().end();)
        it = it->first == kept ? std::next(it) : locks().erase(it);
}

void UnlockLibrariesButOpen() {
    const AppState& s = app();
    UnlockLibrariesBut(s.TxtFrm && s.CurCodeList && s.CurGcOb ? fromGbk(s.CurGcOb->Mc) : QString());
}
