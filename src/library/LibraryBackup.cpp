#include "LibraryBackup.h"

#include "AppState.h"
#include "FileUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <map>

namespace backup {

namespace {

const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");

QString stripSeparator(const QString& path) {
    return path.endsWith(QDir::separator()) || path.endsWith(QLatin1Char('/')) ? path.chopped(1)
                                                                               : path;
}

// "<L>bak.<stamp>" below the backup folder: the record file adds ".xxk", the folder nothing.
QString generationBase(const QString& library, const QString& stamp) {
    return folder() + library + QStringLiteral("bak.") + stamp;
}

struct FolderSize {
    int files = 0;
    qint64 bytes = 0;
};

FolderSize measure(const QString& path) {
    FolderSize size;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++size.files;
        size.bytes += it.fileInfo().size();
    }
    return size;
}

Generation describe(const QString& record, const QString& docs, const QDateTime& time,
                    bool current) {
    Generation g;
    g.recordFile = record;
    g.documentFolder = docs;
    g.time = time;
    g.current = current;
    const FolderSize size = measure(docs);
    g.documents = size.files;
    g.bytes = size.bytes + QFileInfo(record).size();
    return g;
}

// The stamps of the renamed generations of library, newest first.
QStringList stamps(const QString& library) {
    const QRegularExpression pattern(QLatin1Char('^') +
                                     QRegularExpression::escape(library + QStringLiteral("bak.")) +
                                     QStringLiteral("(\\d{8}-\\d{6}(?:_\\d+)?)(?:\\.xxk)?$"));
    QStringList found;
    const QStringList entries =
        QDir(folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch m = pattern.match(entry);
        if (m.hasMatch() && !found.contains(m.captured(1)))
            found << m.captured(1);
    }
    // A later stamp sorts after an earlier one, and "_2" after the plain stamp it repeats.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const QString ka = a.left(15), kb = b.left(15);
        if (ka != kb)
            return ka > kb;
        return a.mid(16).toInt() > b.mid(16).toInt();
    });
    return found;
}

QDateTime currentTime(const QString& library) {
    const QFileInfo record(recordFile(library));
    if (record.exists())
        return record.lastModified();
    return QFileInfo(stripSeparator(documentFolder(library))).lastModified();
}

bool renameFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), error);
    return !error;
}

} // namespace

QString folder() {
    return app().AppPath + QStringLiteral("信息库定时备份") + QDir::separator();
}

QString recordFile(const QString& library) {
    return folder() + library + QStringLiteral("bak.xxk");
}

QString documentFolder(const QString& library) {
    return folder() + library + QStringLiteral("bak") + QDir::separator();
}

QList<Generation> generations(const QString& library) {
    QList<Generation> list;
    const QString record = recordFile(library);
    const QString docs = documentFolder(library);
    if (QFileInfo::exists(record) || QFileInfo(stripSeparator(docs)).isDir())
        list << describe(record, docs, currentTime(library), true);
    for (const QString& stamp : stamps(library)) {
        const QString base = generationBase(library, stamp);
        QDateTime time = QDateTime::fromString(stamp.left(15), kStampFormat);
        list << describe(base + QStringLiteral(".xxk"), base + QDir::separator(), time, false);
    }
    return list;
}

void stampTime(const QString& recordFile, const QDateTime& time) {
    QFile f(recordFile);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(time, QFileDevice::FileModificationTime);
}

bool rotate(const QString& library, int keep, QString* why) {
    const QString record = recordFile(library);
    const QString docs = stripSeparator(documentFolder(library));
    const bool hasRecord = QFileInfo::exists(record);
    const bool hasDocs = QFileInfo(docs).isDir();
    if (keep > 1 && (hasRecord || hasDocs)) {
        const QString stamp = currentTime(library).toString(kStampFormat);
        QString base = generationBase(library, stamp);
        for (int n = 2; QFileInfo::exists(base + QStringLiteral(".xxk")) || QFileInfo::exists(base);
             ++n)
            base = generationBase(library, stamp + QLatin1Char('_') + QString::number(n));
        if (hasRecord && !renameFile(record, base + QStringLiteral(".xxk"))) {
            if (why)
                *why = QStringLiteral("无法改名 %1").arg(record);
            return false;
        }
        if (hasDocs && !renameFile(docs, base)) {
            if (hasRecord)
                renameFile(base + QStringLiteral(".xxk"), record);
            if (why)
                *why = QStringLiteral("无法改名 %1").arg(docs);
            return false;
        }
    }
    const QStringList older = stamps(library);
    for (qsizetype i = qMax(keep - 1, 0); i < older.size(); ++i) {
        const QString base = generationBase(library, older[i]);
        QFile::remove(base + QStringLiteral(".xxk"));
        DeleteFolderTree(base);
    }
    return true;
}

CopyResult copyChanged(const QString& source, const QString& dest,
                       const std::atomic<bool>* cancel) {
    CopyResult result;
    const QDir from(source);
    QDir().mkpath(dest);
    const QDir to(dest);
    QDirIterator it(source, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to.filePath(from.relativeFilePath(path));
        const QFileInfo existing(target);
        if (existing.isFile() && existing.size() == info.size() &&
            existing.lastModified() == info.lastModified()) {
            ++result.skipped;
            continue;
        }
        const QString part = target + QStringLiteral(".~copy");
        QFile::remove(part);
        bool ok = QDir().mkpath(existing.absolutePath()) && QFile::copy(path, part);
        if (ok) {
            // The copy keeps the source's permissions; its time can only be set when it may
            // be written.
            QFile::setPermissions(part, QFile::permissions(part) | QFile::WriteOwner);
            QFile copy(part);
            ok = copy.open(QIODevice::ReadWrite) &&
                 copy.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
            copy.close();
            ok = ok && renameFile(part, target);
        }
        if (ok) {
            ++result.copied;
        } else {
            QFile::remove(part);
            if (result.failed++ == 0)
                result.firstError = path;
        }
    }
    return result;
}

} // namespace backup
