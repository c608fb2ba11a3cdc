#include "BackupFolder.h"

#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace backup {

namespace {

#ifdef Q_OS_UNIX
// The path as the system takes it, without a final separator: a link named with one is
// followed whatever the flags say.
QByteArray systemPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(QDir::cleanPath(path));
    return bytes.isEmpty() ? QByteArrayLiteral(".") : bytes;
}

// Opens name (below at, or a path) as a folder, never through a link at its last part.
int openFolderAt(int at, const QByteArray& name) {
    int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#ifdef O_PATH
    flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC; // no right to read it is needed
#endif
    for (;;) {
        const int fd = ::openat(at, name.constData(), flags);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}
#else
bool isLink(const QFileInfo& info) {
    return info.isSymLink() || info.isJunction();
}
#endif

} // namespace

bool isRealFolder(const QString& folder, const QString& below) {
    const QStringList parts = below.split(u'/', Qt::SkipEmptyParts);
#ifdef Q_OS_UNIX
    int fd = openFolderAt(AT_FDCWD, systemPath(folder));
    for (const QString& part : parts) {
        if (fd < 0)
            break;
        const int next = openFolderAt(fd, QFile::encodeName(part));
        ::close(fd);
        fd = next;
    }
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
#else
    QString path = QDir::cleanPath(folder);
    for (qsizetype i = -1; i < parts.size(); ++i) {
        if (i >= 0)
            path += u'/' + parts[i];
        const QFileInfo info(path);
        if (isLink(info) || !info.isDir())
            return false;
    }
    return true;
#endif
}

bool openPlainFile(const QString& path, QFile& file) {
#ifdef Q_OS_UNIX
    // Not blocking: a pipe named like a list must not hang the backup on its opening.
    int fd = -1;
    do
        fd = ::open(systemPath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
#else
    const QFileInfo info(path);
    if (isLink(info) || !info.isFile())
        return false;
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

qint64 plainFileSize(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::lstat(systemPath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return qint64(st.st_size);
#else
    const QFileInfo info(path);
    return isLink(info) || !info.isFile() ? -1 : info.size();
#endif
}

bool makeNewFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    // mkdir makes nothing where anything is, a link included, and follows none.
    return ::mkdir(systemPath(folder).constData(), 0777) == 0;
#else
    return !QFileInfo(folder).exists() && !QFileInfo(folder).isSymLink() &&
           QDir().mkdir(QDir::cleanPath(folder));
#endif
}

QString secondFolderProblem(const QString& folder) {
    const QString shown = QDir::toNativeSeparators(folder);
    if (!QDir::isAbsolutePath(folder))
        return QCoreApplication::translate("BackupFolder", "另存备份的文件夹须是完整的路径：%1")
            .arg(shown);
    // A name the settings file does not give back the same (half of a surrogate pair, a line
    // break) would send the copies elsewhere.
    if (!SettingsCanKeep(folder))
        return QCoreApplication::translate("BackupFolder",
                                           "另存备份的文件夹路径含有设置文件不能保存的字符：%1")
            .arg(shown);
    return QString();
}

} // namespace backup
