#include "DocFiles.h"

#include "FileUtils.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <csignal>
#endif
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Copies into a file that must not exist yet (a temporary of ours); on failure takes away what
// it made. The source is opened first and the destination only made when it is not there, so
// a file that is there already is never touched. The data reaches the file system, not the
// disk: a copy is there after a kill, and syncing each of thousands of small documents
// would cost more than the copies themselves.
#ifdef Q_OS_LINUX
// The folder part of a file's path as the system takes it, "." for a bare name.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0    ? QByteArrayLiteral(".")
           : slash == 0 ? QByteArrayLiteral("/")
                        : path.left(slash);
}

// Links the unnamed file open at fd to target; false with errno set. Through the open file
// itself where the system lets its owner do so (Linux 6.10 and later), which spares the
// look-up of the file's entry in /proc that otherwise takes a fifth of the link's time; else
// through that entry. Never replaces: EEXIST when something is at target.
bool giveName(int fd, const QByteArray& target) {
    static std::atomic<bool> direct{true};
    if (direct.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0)
            return true;
        // Refused to a process without the right to look up any file by its handle.
        if (errno != ENOENT && errno != EPERM)
            return false;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    // The link through /proc was made where the direct one was refused: the system does not
    // allow the direct one, so it is not tried again.
    direct.store(false, std::memory_order_relaxed);
    return true;
}

// The bytes go from file to file inside the kernel, with no more calls than a plain copy
// makes: imports and exports of many small files spend their time in these calls.
//
// With unnamed given, dest is the copy's real name, and the copy is written into a file of
// dest's folder that has no name yet and is given dest by one link once whole. A link never
// replaces (Exists when something is at dest), and a copy that fails or is killed leaves
// nothing in the folder, so no temporary name is made and renamed for each file. Where the
// file system has no such files (or the link cannot be made so), *unnamed is set to false
// and nothing was made: the caller copies through a temporary instead.
CopyResult copyInto(const QString& source, const QString& dest, qint64 limit, SourceLinks links,
                    QString& why, bool* unnamed = nullptr) {
    const auto error = [&why] { why = QString::fromLocal8Bit(std::strerror(errno)); };
    // Not blocking: a pipe named like a document must not hang the program on its opening.
    // A link is refused in the opening itself, so none can be put in between a look and it.
    const int in =
        ::open(QFile::encodeName(source).constData(),
               O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == SourceLinks::Refuse ? O_NOFOLLOW : 0));
    if (in < 0) {
        if (errno == ELOOP && links == SourceLinks::Refuse)
            why = QStringLiteral("the source is a symbolic link");
        else
            error();
        return CopyResult::Failed;
    }
    const auto closeIn = qScopeGuard([in] { ::close(in); });
    struct stat from {};
    if (::fstat(in, &from) != 0) {
        error();
        return CopyResult::Failed;
    }
    // Only plain files: a pipe would never end, a device such as /dev/zero would fill the disk.
    if (!S_ISREG(from.st_mode)) {
        why = QStringLiteral("the source is no plain file");
        return CopyResult::Failed;
    }
    if (from.st_size > limit)
        return CopyResult::TooLarge;
    const QByteArray target = QFile::encodeName(dest);
    const int out =
        unnamed ? ::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)
                : ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 && unnamed) {
        *unnamed = false;
        return CopyResult::Failed;
    }
    if (out < 0) {
        if (errno == EEXIST) {
            why = QStringLiteral("the file exists");
            return CopyResult::Exists;
        }
        error();
        return CopyResult::Failed;
    }
    bool ok = true;
    off_t done = 0;
    // sendfile moves what the source holds; a source that grows meanwhile is copied as it
    // was when opened, and one that shrinks ends the copy early. A source that sendfile
    // cannot read from (some special file systems), or one that gives no size, is copied
    // through a buffer to its end.
    bool buffered = from.st_size == 0;
    while (ok && !buffered && done < from.st_size) {
        const ssize_t sent = ::sendfile(out, in, &done, size_t(from.st_size - done));
        if (sent == 0)
            break;
        if (sent < 0 && errno != EINTR) {
            buffered = done == 0 && (errno == EINVAL || errno == ENOSYS);
            if (!buffered) {
                error();
                ok = false;
            }
        }
    }
    if (buffered) {
        static thread_local std::vector<char> buffer(256 * 1024);
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                error();
                ok = false;
                break;
            }
            for (ssize_t put = 0; ok && put < got;) {
                const ssize_t n = ::write(out, buffer.data() + put, size_t(got - put));
                if (n < 0 && errno != EINTR) {
                    error();
                    ok = false;
                }
                put += std::max<ssize_t>(n, 0);
            }
            if (!ok)
                break;
        }
    }
    if (unnamed) {
        CopyResult result = ok ? CopyResult::Copied : CopyResult::Failed;
        if (ok) {
            if (!giveName(out, target)) {
                if (errno == EEXIST) {
                    why = QStringLiteral("the file exists");
                    result = CopyResult::Exists;
                } else {
                    *unnamed = false;
                }
            }
        }
        ::close(out); // an unnamed file that got no name goes with it
        return result;
    }
    if (::close(out) != 0 && ok) {
        error();
        ok = false;
    }
    if (!ok)
        ::unlink(target.constData());
    return ok ? CopyResult::Copied : CopyResult::Failed;
}
#else
CopyResult copyInto(const QString& source, const QString& dest, qint64 limit, SourceLinks links,
                    QString& why) {
    if (links == SourceLinks::Refuse && QFileInfo(source).isSymLink()) {
        why = QStringLiteral("the source is a symbolic link");
        return CopyResult::Failed;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        why = in.errorString();
        return CopyResult::Failed;
    }
    if (in.size() > limit)
        return CopyResult::TooLarge;
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        const bool existed = FileOrLinkExists(dest);
        why = existed ? QStringLiteral("the file exists") : out.errorString();
        return existed ? CopyResult::Exists : CopyResult::Failed;
    }
    // A buffer of the file's size up to a chunk, made for each copy: a small file takes a
    // small one. None is kept per thread: built with MinGW, a thread_local QByteArray freed
    // as its thread ended (the import's copier threads end) corrupted the heap.
    constexpr qint64 kChunk = 256 * 1024;
    const qint64 chunk = std::clamp(in.size(), qint64(1), kChunk);
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 got;
    bool ok = true;
    while ((got = in.read(buffer.data(), chunk)) > 0)
        if (out.write(buffer.constData(), got) != got) {
            ok = false;
            break;
        }
    if (got < 0) {
        why = in.errorString();
        ok = false;
    } else if (!ok) {
        why = out.errorString();
    }
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        why = out.errorString();
        ok = false;
    }
    if (!ok)
        out.remove();
    return ok ? CopyResult::Copied : CopyResult::Failed;
}
#endif

// A temporary of ours: ".juanxia-<pid>-<n>.part". Its length does not grow with the
// target's name, which may be as long as a file name can be.
const QString kTempPrefix = QStringLiteral(".juanxia-");
const QString kTempSuffix = QStringLiteral(".part");

QString temporaryBeside(const QString& dest) {
    static std::atomic<quint64> next{0};
    const QFileInfo target(dest);
    return target.absolutePath() + u'/' + kTempPrefix +
           QString::number(QCoreApplication::applicationPid()) + u'-' + QString::number(next++) +
           kTempSuffix;
}

// The process that made a temporary of ours, or 0 for another name.
qint64 makerOf(const QString& fileName) {
    if (!fileName.startsWith(kTempPrefix) || !fileName.endsWith(kTempSuffix))
        return 0;
    const QStringView middle = QStringView(fileName).mid(
        kTempPrefix.size(), fileName.size() - kTempPrefix.size() - kTempSuffix.size());
    const qsizetype dash = middle.indexOf(u'-');
    if (dash <= 0)
        return 0;
    bool pidOk = false;
    bool nOk = false;
    const qint64 pid = middle.left(dash).toLongLong(&pidOk);
    static_cast<void>(middle.mid(dash + 1).toULongLong(&nOk));
    return pidOk && nOk && pid > 0 ? pid : 0;
}

bool processRuns(qint64 pid) {
#ifdef Q_OS_UNIX
    return pid == QCoreApplication::applicationPid() ||
           (pid <= std::numeric_limits<pid_t>::max() &&
            (::kill(pid_t(pid), 0) == 0 || errno == EPERM));
#elif defined(Q_OS_WIN)
    if (pid == QCoreApplication::applicationPid())
        return true;
    if (pid > std::numeric_limits<DWORD>::max())
        return false;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process) // a process of another user's that this one may not look at runs too
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool runs = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return runs;
#else
    return pid == QCoreApplication::applicationPid();
#endif
}

// Moves the whole copy at temp to dest. NewFile never replaces what is at dest, not even
// something that came there during the copy.
CopyResult putInPlace(const QString& temp, const QString& dest, CopyMode mode, QString& why) {
    if (mode == CopyMode::Replace) {
        std::error_code ec;
        fs::rename(FsPath(temp), FsPath(dest), ec);
        if (!ec)
            return CopyResult::Copied;
        why = QString::fromLocal8Bit(ec.message());
        return CopyResult::Failed;
    }
#ifdef Q_OS_LINUX
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(dest);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return CopyResult::Copied;
    // Some file systems cannot refuse in the rename itself: a hard link can (it never
    // replaces), and where there are none either, a look comes just before the rename.
    if (errno == EINVAL || errno == ENOSYS) {
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return CopyResult::Copied;
        }
        if (errno != EEXIST && !FileOrLinkExists(dest) &&
            ::rename(from.constData(), to.constData()) == 0)
            return CopyResult::Copied;
    }
#elif defined(Q_OS_WIN)
    // Without MOVEFILE_REPLACE_EXISTING the move itself refuses a file that is there.
    if (::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(temp).utf16()),
                      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(dest).utf16()), 0))
        return CopyResult::Copied;
    const DWORD error = ::GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST : EIO;
#else
    // The platform's rename refuses a file that is there.
    if (!FileOrLinkExists(dest) && QFile::rename(temp, dest))
        return CopyResult::Copied;
    errno = FileOrLinkExists(dest) ? EEXIST : EIO;
#endif
    if (errno == EEXIST || FileOrLinkExists(dest)) {
        why = QStringLiteral("the file exists");
        return CopyResult::Exists;
    }
    why = QString::fromLocal8Bit(std::strerror(errno));
    return CopyResult::Failed;
}

std::atomic<bool> g_unnamedCopies{true};

// Copies into a temporary of ours beside dest and moves it to dest only when whole: a copy
// that fails or is killed never leaves a short file under the document's name.
CopyResult copyBeside(const QString& source, const QString& dest, CopyMode mode, qint64 limit,
                      SourceLinks links, QString& why) {
#ifdef Q_OS_LINUX
    if (mode == CopyMode::NewFile && g_unnamedCopies.load(std::memory_order_relaxed)) {
        bool unnamed = true;
        const CopyResult copied = copyInto(source, dest, limit, links, why, &unnamed);
        if (unnamed)
            return copied;
        why.clear();
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp = temporaryBeside(dest);
        CopyResult copied = copyInto(source, temp, limit, links, why);
        if (copied == CopyResult::Exists)
            continue; // a temporary of that name is there: take another
        if (copied != CopyResult::Copied)
            return copied;
        copied = putInPlace(temp, dest, mode, why);
        if (copied != CopyResult::Copied)
            QFile::remove(temp);
        return copied;
    }
    return CopyResult::Failed;
}

void listInto(const tcxlist* list, const QString& folder, std::vector<DocumentEntry>& out) {
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        if (!ob)
            continue;
        if (ob->NodeStyle == TDocType::DtFolder) {
            const QString name = SafeFolderName(fromGbk(ob->Mc));
            listInto(ob->ChildList.get(), folder.isEmpty() ? name : folder + u'/' + name, out);
        } else {
            out.push_back({ob, fromGbk(ob->Mc), folder});
        }
    }
}

} // namespace

bool IsPlainFileName(const QString& name) {
    if (name == u"." || name == u"..")
        return false;
    // One pass over the name: every name of a backup's list is checked as the list is read.
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.unicode() < 0x80 && c.unicode() != 0 &&
               std::strchr(kIllegalNameChars, char(c.unicode())) != nullptr;
    });
}

QString SafeFolderName(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("_");
    QString safe = name == u"." || name == u".." ? u'_' + name : name;
    for (const char* c = kIllegalNameChars; *c; ++c)
        safe.replace(QLatin1Char(*c), u'_');
#ifdef Q_OS_WIN
    if (safe.endsWith(u'.') || safe.endsWith(u' '))
        safe += u'_';
#endif
    return safe;
}

bool CopyDocumentFile(const QString& source, const QString& dest, CopyMode mode, QString* why,
                      SourceLinks links) {
    return CopyDocumentFileUpTo(source, dest, mode, std::numeric_limits<qint64>::max(), why,
                                links) == CopyResult::Copied;
}

CopyResult CopyDocumentFileUpTo(const QString& source, const QString& dest, CopyMode mode,
                                qint64 limit, QString* why, SourceLinks links) {
    QString reason;
    const CopyResult result = copyBeside(source, dest, mode, limit, links, reason);
    if (result != CopyResult::Copied && why)
        *why = reason;
    return result;
}

void SetUnnamedCopies(bool allowed) {
    g_unnamedCopies.store(allowed);
}

bool UnnamedCopies() {
    return g_unnamedCopies.load();
}

bool IsCopyTemporary(const QString& fileName) {
    return makerOf(fileName) != 0;
}

int RemoveCopyLeftovers(const QString& folder) {
    return RemoveCopyLeftovers(folder,
                               QDir(folder).entryList({kTempPrefix + u'*' + kTempSuffix},
                                                      QDir::Files | QDir::Hidden | QDir::System));
}

int RemoveCopyLeftovers(const QString& folder, const QStringList& names) {
    int removed = 0;
    const QDir dir(folder);
    for (const QString& name : names) {
        const qint64 maker = makerOf(name);
        if (maker != 0 && !processRuns(maker) && QFile::remove(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

std::vector<DocumentEntry> ListDocuments(const tcxlist* list) {
    std::vector<DocumentEntry> out;
    listInto(list, QString(), out);
    return out;
}
