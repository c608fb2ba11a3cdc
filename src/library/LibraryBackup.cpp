#include "LibraryBackup.h"

#include "AppState.h"
#include "FileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

bool renameFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    return !error;
}

// What decides whether a backup copy is current: size and modification time, as the file
// system keeps them (no conversion to a date per file).
struct Stamp {
    bool file = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    qint64 unixNanos = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::filesystem::path& path) {
    Stamp s;
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.file = true;
        s.size = std::uintmax_t(st.st_size);
        s.unixNanos = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
#else
    std::error_code e;
    if (std::filesystem::is_regular_file(path, e)) {
        s.size = std::filesystem::file_size(path, e);
        s.time = std::filesystem::last_write_time(path, e);
        s.file = !e;
    }
#endif
    return s;
}

// Copies source to dest, replacing it, with the source's modification time; the copy may
// always be written by its owner. No flush to disk per file: with thousands of documents that
// would cost more than the copy itself, and the copy is renamed into place only when whole.
bool copyStamped(const QString& source, const QString& dest) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path from = fsPath(source), to = fsPath(dest);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        error);
    fs::file_time_type time;
    if (!error)
        time = fs::last_write_time(from, error);
    if (!error)
        fs::last_write_time(to, time, error);
    if (error) {
        fs::remove(to, error);
        return false;
    }
    return true;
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
                *why = QCoreApplication::translate("LibraryBackup", "无法改名 %1").arg(record);
            return false;
        }
        if (hasDocs && !renameFile(docs, base)) {
            if (hasRecord)
                renameFile(base + QStringLiteral(".xxk"), record);
            if (why)
                *why = QCoreApplication::translate("LibraryBackup", "无法改名 %1").arg(docs);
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
    namespace fs = std::filesystem;
    CopyResult result;
    QDir().mkpath(dest);
    const fs::path from = fsPath(QDir::cleanPath(source)), to = fsPath(QDir::cleanPath(dest));
    std::error_code error;
    // Times and sizes are compared as the file system keeps them: no conversion per file.
    for (fs::recursive_directory_iterator
             it(from, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            break;
        }
        const fs::directory_entry& entry = *it;
        std::error_code e;
        if (entry.is_symlink(e) || !entry.is_regular_file(e))
            continue;
        const fs::path target = to / entry.path().lexically_relative(from);
        const Stamp stamp = stampOf(entry.path());
        if (stamp.file && stampOf(target) == stamp) {
            ++result.skipped;
            continue;
        }
        std::error_code t;
        const QString path = QString::fromStdU16String(entry.path().u16string());
        const QString copy = QString::fromStdU16String(target.u16string());
        const QString part = copy + QStringLiteral(".~copy");
        fs::create_directories(target.parent_path(), t);
        if (copyStamped(path, part) && renameFile(part, copy)) {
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
