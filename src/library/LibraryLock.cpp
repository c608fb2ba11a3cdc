/*
 * Keeps the library locks this copy holds in one map keyed by lock file path, so each library is
 * locked at most once; a lock is released by erasing its entry, which destroys its QLockFile.
 */
#include "LibraryLock.h"

#include "AppState.h"
#include "Gbk.h"
#include "LockFiles.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QLockFile>
#include <map>
#include <memory>

namespace {

// The locks held, by lock file.
std::map<QString, std::unique_ptr<QLockFile>>& locks() {
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    return held;
}

} // namespace

QString LibraryLockFile(const QString& name) {
    return LockFileOf(libraryFile(name));
}

bool HoldsLibraryLock(const QString& name) {
    return locks().count(LibraryLockFile(name)) != 0;
}

bool LockLibrary(const QString& name, const QString& action) {
    if (HoldsLibraryLock(name))
        return true;
    LibraryLockAttempt attempt = TryLockLibrary(libraryFile(name), name, action);
    // A lock that was taken is kept even when the attempt is not usable.
    if (attempt.lock)
        locks()[LibraryLockFile(name)] = std::move(attempt.lock);
    if (!attempt.usable())
        showMessage(attempt.message, QCoreApplication::translate("LibraryLock", "Orra 提示"),
                    MsgIcon::Warning);
    return attempt.usable();
}

void UnlockLibrariesBut(const QString& keep) {
    const QString kept = keep.isEmpty() ? QString() : LibraryLockFile(keep);
    for (auto it = locks().begin(); it != locks().end();)
        it = it->first == kept ? std::next(it) : locks().erase(it);
}

void UnlockLibrariesButOpen() {
    const AppState& s = app();
    // Without a text frame, a code list and a current object, the name is empty and every lock
    // goes.
    UnlockLibrariesBut(s.TxtFrm && s.CurCodeList && s.CurGcOb ? fromGbk(s.CurGcOb->Mc) : QString());
}
