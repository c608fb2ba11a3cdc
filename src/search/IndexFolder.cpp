#include "IndexFolder.h"

#include "FileReplace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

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
