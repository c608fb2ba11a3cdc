#include "IndexFolder.h"

#include "FileReplace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The marker every index folder of the program holds (the index library's own files have
// other names).
const QString kMarker = u".juanxia-index"_qs;
constexpr char kMarkerText[] = "juanxia search index: may be deleted, it is built again\n";

bool isRealDir(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// The same folder, by the paths the system resolves them to when both are there.
bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

void say(QString* why, const QString& text) {
    if (why)
        *why = text;
}

// The files the index library keeps in an index's folder: its version file, its lock and its
// tables.
constexpr char kIndexVersionFile[] = "iamglass";
bool indexLibraryFile(const QString& name) {
    static const QStringList kNames{QString::fromLatin1(kIndexVersionFile),
                                    u"flintlock"_qs,
                                    u"postlist.glass"_qs,
                                    u"termlist.glass"_qs,
                                    u"position.glass"_qs,
                                    u"docdata.glass"_qs,
                                    u"spelling.glass"_qs,
                                    u"synonym.glass"_qs};
    return kNames.contains(name);
}

} // namespace

QString IndexPathOf(const QString& dataFolder, const QString& xxkPath) {
    const QFileInfo file(xxkPath);
    const QString root = QDir(dataFolder).absoluteFilePath(u"搜索索引"_qs);
    if (sameFolder(file.absolutePath(), QDir(dataFolder).absoluteFilePath(u"信息库文件"_qs))) {
        const QString name = file.completeBaseName();
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'\\'))
            return {};
        return root + u"/信息库/"_qs + name;
    }
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(file.absoluteFilePath()).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return root + u"/其他/"_qs + QString::fromLatin1(digest);
}

bool IsIndexFolder(const QString& path) {
    if (path.isEmpty() || !isRealDir(path))
        return false;
    const QFileInfo marker(QDir(path).filePath(kMarker));
    return marker.isFile() && !marker.isSymLink();
}

bool MakeIndexFolder(const QString& path, QString* why) {
    if (path.isEmpty()) {
        say(why, u"the library's name gives no index folder"_qs);
        return false;
    }
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    // The index folder and the two above it ("搜索索引/信息库") are the program's: made when
    // missing, never taken through a link.
    // The data folder above them is made as a whole when it is missing (the command line may
    // be the first to use it).
    const QString parent = QFileInfo(clean).absolutePath();
    const QString root = QFileInfo(parent).absolutePath();
    if (!QFileInfo::exists(QFileInfo(root).absolutePath()))
        QDir().mkpath(QFileInfo(root).absolutePath());
    for (const QString& folder : {root, parent, clean}) {
        const QFileInfo info(folder);
        if (info.isSymLink() || (info.exists() && !info.isDir())) {
            say(why, u"%1 is no folder of this program's"_qs.arg(QDir::toNativeSeparators(folder)));
            return false;
        }
        if (!info.exists() && !QDir().mkdir(folder)) {
            say(why, u"%1 cannot be made"_qs.arg(QDir::toNativeSeparators(folder)));
            return false;
        }
    }
    if (IsIndexFolder(clean))
        return true;
    // A folder without the marker is taken only while it is empty: made just now, or by a
    // run that ended before it wrote the marker.
    if (!QDir(clean).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                             QDir::NoDotAndDotDot)) {
        say(why, u"%1 holds files that are not an index of this program"_qs.arg(
                     QDir::toNativeSeparators(clean)));
        return false;
    }
    if (!WriteFileAtomically(QDir(clean).filePath(kMarker), kMarkerText)) {
        say(why, u"%1 takes no files"_qs.arg(QDir::toNativeSeparators(clean)));
        return false;
    }
    return true;
}

bool RemoveIndexFolder(const QString& path) {
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!IsIndexFolder(path))
        return false;
    return QDir(path).removeRecursively();
}

QStringList AbsentIndexFolders(const QString& path) {
    if (path.isEmpty())
        return {};
    QStringList absent;
    QString folder = QDir::cleanPath(QDir(path).absolutePath());
    for (int level = 0; level < 3; ++level) {
        const QFileInfo info(folder);
        if (!info.exists() && !info.isSymLink())
            absent << folder;
        folder = info.absolutePath();
    }
    return absent;
}

void RemoveFailedIndex(const QString& path, const QStringList& made) {
    RemoveIndexFolder(path);
    // Deepest first; a folder that holds anything (another library's index) stays.
    for (const QString& folder : made)
        QDir().rmdir(folder);
}

QString OldIndexPathOf(const QString& indexPath) {
    const QFileInfo index(QDir::cleanPath(QDir(indexPath).absolutePath()));
    const QFileInfo kind(index.absolutePath());
    const QFileInfo root(kind.absolutePath());
    if (index.fileName().isEmpty() || kind.fileName() != u"信息库" ||
        root.fileName() != u"搜索索引")
        return {};
    return root.absolutePath() + u"/信息库文件/"_qs + index.fileName() + u".index"_qs;
}

bool RemoveOldIndexFolder(const QString& oldPath) {
    if (oldPath.isEmpty())
        return false;
    // The document folder of a library of that name is the library's, whatever it holds.
    const QFileInfo library(oldPath + u".xxk"_qs);
    if (library.exists() || library.isSymLink())
        return false;
#ifdef Q_OS_WIN
    const QFileInfo folder(oldPath);
    if (!folder.isDir() || folder.isSymLink() || folder.isJunction())
        return false;
    const QFileInfoList entries = QDir(oldPath).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System | QDir::NoDotAndDotDot);
    bool version = false;
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || entry.isJunction() ||
            !indexLibraryFile(entry.fileName()))
            return false;
        version = version || entry.fileName() == QString::fromLatin1(kIndexVersionFile);
    }
    if (!version)
        return false;
    for (const QFileInfo& entry : entries)
        if (!QFile::remove(entry.filePath()))
            return false;
    return QDir().rmdir(oldPath);
#else
    // Looked at and emptied through the folder opened once, never through a link: what is
    // checked is what is removed.
    const QByteArray path = QFile::encodeName(oldPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    QList<QByteArray> names;
    bool only = true, version = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::fstatat(fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || !indexLibraryFile(QFile::decodeName(name))) {
            only = false;
            break;
        }
        version = version || name == kIndexVersionFile;
        names << name;
    }
    bool removed = only && version;
    for (qsizetype i = 0; removed && i < names.size(); ++i)
        removed = ::unlinkat(fd, names[i].constData(), 0) == 0;
    ::closedir(dir);
    return removed && ::rmdir(path.constData()) == 0;
#endif
}
