/*
 * Name and folder helpers built on Qt and std::filesystem. Names are checked for forbidden
 * characters in their GBK bytes, and folder trees are made, emptied and copied without following
 * symbolic links. A second name for a file comes from a hard link, with a copy as the fallback.
 * Paths for std::filesystem pass through FsPath, and its errors are taken through error_code
 * rather than as exceptions.
 */
#include "FileUtils.h"

#include "DocFiles.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

constexpr QDir::Filters kAllEntries =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool isRealDir(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

// Empties path depth first and reports whether every entry went; a failure below still lets the
// remaining entries be tried. A link, even one to a folder, is not a real folder, so it is removed
// as an entry instead of being descended into.
bool emptyFolder(const QString& path) {
    bool ok = true;
    const QFileInfoList entries = QDir(path).entryInfoList(kAllEntries);
    for (const QFileInfo& entry : entries) {
        if (isRealDir(entry)) {
            if (emptyFolder(entry.filePath()))
                ok = QDir().rmdir(entry.filePath()) && ok;
            else
                ok = false;
        } else {
            ok = QFile::remove(entry.filePath()) && ok;
        }
    }
    return ok;
}

} // namespace

QString illegalCharMessage() {
    return QCoreApplication::translate("FileUtils",
                                       "该处不能输入 \\、/、:、*、?、<、>、| 等非法字符");
}

bool ContainsIllegalChar(const QByteArray& gbkText) {
    for (const char* c = kIllegalNameChars; *c; ++c)
        if (gbkText.contains(*c))
            return true;
    return false;
}

bool ContainsIllegalChar(const QString& text) {
    return ContainsIllegalChar(toGbk(text));
}

FoldersMade MakeRealFolders(const QString& root, const QString& relative, QString* blocked) {
    QString path = root;
    if (!QDir().mkpath(root)) {
        *blocked = root;
        return FoldersMade::Failed;
    }
    for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + name;
        *blocked = path;
        std::error_code ec;
        std::filesystem::file_status status = std::filesystem::symlink_status(FsPath(path), ec);
        // symlink_status looks at the entry itself, so a link to a folder reports as a link and
        // not as a folder.
        if (status.type() == std::filesystem::file_type::not_found) {
            // Another run may make it meanwhile: what is there then is looked at again.
            std::filesystem::create_directory(FsPath(path), ec);
            status = std::filesystem::symlink_status(FsPath(path), ec);
        }
        if (std::filesystem::is_symlink(status))
            return FoldersMade::Link;
        if (!std::filesystem::is_directory(status))
            return FoldersMade::Failed;
    }
    // blocked is written at every step, so any early return leaves the stopping path in it; only
    // full success clears it.
    blocked->clear();
    return FoldersMade::Ready;
}

bool DeleteFolderTree(const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!isRealDir(info))
        return false;
    // A folder with an entry that could not be deleted is not passed to rmdir; the exists check
    // alone decides the result.
    if (emptyFolder(path))
        QDir().rmdir(path);
    return !QFileInfo::exists(path);
}

bool CopyFolderTree(const QString& source, const QString& dest,
                    const std::function<bool(const QString&)>& leaveOut) {
    if (source.isEmpty() || !isRealDir(QFileInfo(source)))
        return false;
    const QDir sourceDir(source);
    if (!QDir().mkpath(dest))
        return true; // nothing can be copied; the listing itself succeeded
    const QDir destDir(dest);
    const QFileInfoList entries = sourceDir.entryInfoList(kAllEntries);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink() || (leaveOut && leaveOut(entry.fileName())))
            continue;
        const QString target = destDir.filePath(entry.fileName());
        if (entry.isDir()) {
            // Subfolders are copied without leaveOut, and the results of subfolder and file copies
            // are ignored.
            CopyFolderTree(entry.filePath(), target);
        } else {
            CopyDocumentFile(entry.filePath(), target, CopyMode::Replace);
        }
    }
    return true;
}

std::filesystem::path FsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

bool FileOrLinkExists(const QString& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(FsPath(path), ec));
}

bool SameFileInOtherCase(const QString& from, const QString& to) {
    if (from == to || from.compare(to, Qt::CaseInsensitive) != 0)
        return false;
    std::error_code ec;
    // equivalent compares the file identities behind both names; ec is set when either name is
    // missing, which gives false.
    return std::filesystem::equivalent(FsPath(from), FsPath(to), ec) && !ec;
}

bool SecondName(const QString& existing, const QString& secondName) {
    std::error_code ec;
    // When linking fails, a copy is tried only if nothing holds secondName yet, so an entry
    // already there gives false instead of being written over.
    std::filesystem::create_hard_link(FsPath(existing), FsPath(secondName), ec);
    if (!ec)
        return true;
    if (FileOrLinkExists(secondName))
        return false;
    // QFile::copy never writes over a file that is there.
    return QFile::copy(existing, secondName);
}
