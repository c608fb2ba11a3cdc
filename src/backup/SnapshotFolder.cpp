/*
 * Has two implementations behind one interface. On Windows it keeps the folder's path and joins
 * each name to it through std::filesystem. Elsewhere it holds an open descriptor of the folder and
 * calls the *at functions relative to it, with names as bytes in the local file encoding. A stamp
 * reports only plain files and never follows a link, so a link or a folder gives file false with
 * zero size and time. open may be called again; the POSIX version closes the previous descriptor
 * first.
 */
#include "SnapshotFolder.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace backup {

SnapshotFolder::SnapshotFolder(const QString& path) {
    open(path);
}

#ifdef Q_OS_WIN

namespace {
Stamp stampAt(const std::filesystem::path& file) {
    Stamp s;
    std::error_code e;
    // symlink_status does not follow a link, and the error_code overloads turn any failure into
    // the default Stamp rather than an exception.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, e))) {
        s.size = qint64(std::filesystem::file_size(file, e));
        // The count is in the file clock's own units, which need not be the nanoseconds the POSIX
        // branch gives.
        if (!e)
            s.time = qint64(std::filesystem::last_write_time(file, e).time_since_epoch().count());
        // file is true only when both the size and the time were read.
        s.file = !e;
    }
    return s;
}

std::filesystem::path pathOf(const QString& path) {
    return std::filesystem::path(path.toStdWString());
}
} // namespace

SnapshotFolder::Name SnapshotFolder::nameOf(const QString& fileName) {
    return fileName;
}

SnapshotFolder::~SnapshotFolder() = default;

void SnapshotFolder::open(const QString& path) {
    path_ = pathOf(path);
}

Stamp SnapshotFolder::stamp(const Name& name) const {
    return stampAt(path_ / pathOf(name));
}

Stamp SnapshotFolder::stampOf(const QString& path) {
    return stampAt(pathOf(path));
}

std::error_code SnapshotFolder::linkTo(const Name& name, const SnapshotFolder& target) const {
    std::error_code e;
    // The name is the same on both sides; create_hard_link fails when target already holds an
    // entry of that name.
    std::filesystem::create_hard_link(path_ / pathOf(name), target.path_ / pathOf(name), e);
    return e;
}

bool SnapshotFolder::remove(const Name& name) const {
    std::error_code e;
    // Removing a name that does not exist returns false without an error, so a missing file counts
    // as gone, as with ENOENT in the POSIX branch.
    std::filesystem::remove(path_ / pathOf(name), e);
    return !e;
}

void SnapshotFolder::removeAll(const Name& name) const {
    std::error_code e;
    std::filesystem::remove_all(path_ / pathOf(name), e);
}

QList<SnapshotFolder::Name> SnapshotFolder::names() const {
    QList<Name> list;
    std::error_code e;
    // The first error ends the listing, and the names gathered so far are returned.
    for (std::filesystem::directory_iterator it(path_, e), end; !e && it != end; it.increment(e))
        list.append(QString::fromStdWString(it->path().filename().wstring()));
    return list;
}

#else

SnapshotFolder::Name SnapshotFolder::nameOf(const QString& fileName) {
    return QFile::encodeName(fileName);
}

SnapshotFolder::~SnapshotFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

void SnapshotFolder::open(const QString& path) {
    if (fd_ >= 0)
        ::close(fd_);
    path_ = QFile::encodeName(path);
    // When the folder cannot be opened fd_ is -1, and every later call returns its empty or
    // failing result.
    fd_ = ::open(path_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

namespace {
Stamp stampAt(int folder, const char* name) {
    Stamp s;
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        s.file = true;
        s.size = qint64(st.st_size);
        // Seconds and nanoseconds are joined into nanoseconds since the epoch.
        s.time = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    return s;
}
} // namespace

Stamp SnapshotFolder::stamp(const Name& name) const {
    return fd_ >= 0 ? stampAt(fd_, name.constData()) : Stamp();
}

Stamp SnapshotFolder::stampOf(const QString& path) {
    return stampAt(AT_FDCWD, QFile::encodeName(path).constData());
}

std::error_code SnapshotFolder::linkTo(const Name& name, const SnapshotFolder& target) const {
    if (fd_ < 0 || target.fd_ < 0)
        return std::make_error_code(std::errc::no_such_file_or_directory);
    // With flags 0, linkat links a symbolic link itself, not the file it points to.
    if (::linkat(fd_, name.constData(), target.fd_, name.constData(), 0) == 0)
        return {};
    return std::error_code(errno, std::generic_category());
}

bool SnapshotFolder::remove(const Name& name) const {
    // unlinkat without AT_REMOVEDIR fails on a folder, which removeAll relies on to fall back to
    // removing the whole tree.
    return fd_ >= 0 && (::unlinkat(fd_, name.constData(), 0) == 0 || errno == ENOENT);
}

void SnapshotFolder::removeAll(const Name& name) const {
    if (remove(name))
        return;
    std::error_code e;
    // The fallback uses the stored path, not the descriptor; the encoded bytes pass through
    // toStdString unchanged.
    std::filesystem::remove_all(std::filesystem::path((path_ + '/' + name).toStdString()), e);
}

QList<SnapshotFolder::Name> SnapshotFolder::names() const {
    QList<Name> list;
    // fdopendir takes over the descriptor it is given and closedir closes it, so a duplicate is
    // used and fd_ stays open for later calls.
    const int fd = fd_ >= 0 ? ::dup(fd_) : -1;
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return list;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            list.append(name);
    }
    ::closedir(dir);
    return list;
}

#endif

} // namespace backup
