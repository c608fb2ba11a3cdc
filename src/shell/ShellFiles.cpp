#include "ShellFiles.h"

#include "AppState.h"
#include "DocFiles.h"
#include "DocFolder.h"
#include "FileReplace.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "Ledger.h"
#include "LibraryName.h"
#include "Prompter.h"
#include "Settings.h"
#include "StoredFile.h"
#include "UpdateSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {

QString canonicalFolder(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QString() : c + QLatin1Char('/');
}

// The folder path as it will be once created: the canonical form of its nearest existing
// ancestor followed by the missing rest.
QString prospectiveFolder(const QString& path) {
    QString rest;
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    while (!info.exists()) {
        const QString name = info.fileName();
        if (name.isEmpty())
            return {};
        rest = name + QLatin1Char('/') + rest;
        info = QFileInfo(info.path());
    }
    const QString base = canonicalFolder(info.filePath());
    return base.isEmpty() ? QString() : base + rest;
}

} // namespace

bool EnsureLibraryFolder() {
    return QDir().mkpath(libraryFolder());
}

bool SameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool CopyFileReplacing(const QString& source, const QString& target) {
    return SameFile(source, target) || CopyDocumentFile(source, target, CopyMode::Replace);
}

namespace {

// The files and folders the program keeps in a library's document folder while it works.
bool isWorkingEntry(const QString& name) {
    return name == DocFolder::holdingName() || name == DocFolder::sessionMarkerName() ||
           IsCopyTemporary(name);
}

} // namespace

bool CopyLibraryFolder(const QString& source, const QString& target) {
    const QString from = canonicalFolder(source);
    const QString to = prospectiveFolder(target);
    if (from.isEmpty() || to.isEmpty() || to.startsWith(from))
        return false;
    return CopyFolderTree(source, target, isWorkingEntry);
}

namespace {

// The ledger file as this copy last read or wrote it.
QByteArray& ledgerBase() {
    static QByteArray bytes;
    return bytes;
}

QByteArray fileBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.read(kMaxStreamSize) : QByteArray();
}

// Another copy of the program on the same folder (another user's) may have written the
// ledger since: what it changed is taken in, so that neither copy drops the other's work.
void takeChangesOfOtherCopies() {
    const QByteArray now = fileBytes(ledgerFile());
    if (now.isEmpty() || now == ledgerBase())
        return;
    // A ledger with a header password was not written by this program: nothing is asked.
    Prompter& previous = prompter();
    SilentPrompter silent;
    setPrompter(&silent);
    TGcList base;
    TGcList disk;
    const bool read = loadFromBytes(disk, now, false) &&
                      (ledgerBase().isEmpty() || loadFromBytes(base, ledgerBase(), false));
    setPrompter(&previous);
    if (!read)
        return;
    const QByteArray open = app().CurGcOb ? app().CurGcOb->Mc : QByteArray();
    MergeLedgerChanges(*app().GcList, base, disk, [&open](const QByteArray& name) {
        return name == open || !IsLegalLibraryName(fromGbk(name)) ||
               QFileInfo::exists(libraryFile(fromGbk(name)));
    });
}

} // namespace

void RememberLedgerFile() {
    ledgerBase() = fileBytes(ledgerFile());
}

bool SaveLedgerFile() {
    if (!app().GcList)
        return false;
    EnsureLibraryFolder();
    // Copies on other computers save theirs through the same lock; one that died gives it up.
    QLockFile lock(ledgerFile() + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    lock.tryLock(10000);
    takeChangesOfOtherCopies();
    if (SaveToFile(*app().GcList, ledgerFile(), 10000, false)) {
        RememberLedgerFile();
        return true;
    }
    showMessage(QCoreApplication::translate("TMainFrm", "信息库台帐保存失败！"),
                QCoreApplication::translate("TMainFrm", "Orra 提示"), MsgIcon::Error);
    return false;
}

void EnsureSettingsFile() {
    if (FileOrLinkExists(settingsFile()))
        return;
    const UpdateSettings links = DefaultUpdateSettings();
    // Whole or not at all: a short file would hide the defaults for good.
    WriteFileAtomically(settingsFile(), NewSettingsSection() +
                                            "\n[Update]\nServer=" + links.Server.toUtf8() +
                                            "\nHomePage=" + links.HomePage.toUtf8() +
                                            "\nMail=" + links.Mail.toUtf8() + "\n");
}
