/*
 * Writes go to a QSaveFile temporary beside the target, which is renamed over the target only
 * after a flush shows that every byte reached it. Leftovers of interrupted saves are found by the
 * temporary-name pattern and are deleted only when the caller's check of their first bytes agrees.
 * SyncFolderOf is meant to follow such a rename so that the folder entry reaches the disk too.
 */
#include "FileReplace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool isTemporarySuffix(QStringView suffix) {
    // Only a tail of exactly six characters after the target's name and dot counts, so
    // "notes.txt.bak" is skipped because its tail has three.
    if (suffix.size() != 6)
        return false;
    for (QChar c : suffix)
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

} // namespace

void RemoveStaleTemporaries(const QString& fileName,
                            const std::function<bool(QByteArrayView head)>& isOurs) {
    const QFileInfo target(fileName);
    const QString prefix = target.fileName() + u'.';
    const QDir folder = target.absoluteDir();
    const QFileInfoList entries =
        folder.entryInfoList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix) || !isTemporarySuffix(QStringView(name).mid(prefix.size())) ||
            entry.isSymLink() || !entry.isFile())
            continue;
        QFile file(entry.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // isOurs sees at most these 64 bytes; a shorter file gives it a shorter head.
        const QByteArray head = file.read(64);
        file.close();
        if (isOurs(head))
            file.remove();
    }
}

bool CommitWhole(QSaveFile& file) {
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteFileAtomically(const QString& fileName, QByteArrayView data) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write cancels here, so the partial temporary is removed and never replaces the
    // target.
    if (file.write(data.data(), data.size()) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return CommitWhole(file);
}

void SyncFolderOf(const QString& fileName) {
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
    // O_DIRECTORY makes the open fail on anything but a folder.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(fileName);
#endif
}
