#include "HelperProcess.h"

#include "Sanitizers.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace extract {

namespace {

// Calls step(data, size), a read or a write that may move fewer bytes than asked, until size
// bytes have moved; false when a step moves none (the stream's end, or an error).
template <typename Byte, typename Step> bool moveAll(Byte* data, std::size_t size, Step step) {
    while (size > 0) {
        const auto moved = step(data, size);
        if (moved <= 0)
            return false;
        data += moved;
        size -= static_cast<std::size_t>(moved);
    }
    return true;
}

} // namespace

#ifdef Q_OS_WIN

namespace {

// The helper's own job: Windows ends a process of it that goes past the job's limits. Made
// once and kept open for the process's life. Null when the system refuses it (a job inside a
// job where nesting is not supported): the program's wall-time limit still holds then.
HANDLE ownJob() {
    static const HANDLE job = [] {
        HANDLE made = CreateJobObjectW(nullptr, nullptr);
        if (made && !AssignProcessToJobObject(made, GetCurrentProcess())) {
            CloseHandle(made);
            made = nullptr;
        }
        return made;
    }();
    return job;
}

JOBOBJECT_EXTENDED_LIMIT_INFORMATION jobLimits() {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    if (ownJob())
        QueryInformationJobObject(ownJob(), JobObjectExtendedLimitInformation, &info, sizeof info,
                                  nullptr);
    return info;
}

void setJobLimits(JOBOBJECT_EXTENDED_LIMIT_INFORMATION& info) {
    if (ownJob())
        SetInformationJobObject(ownJob(), JobObjectExtendedLimitInformation, &info, sizeof info);
}

} // namespace

void prepareStreams() {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    // No error dialog waits for a user when a reader crashes: the helper just ends.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
}

void limitMemory(std::uint64_t megabytes) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = jobLimits();
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = static_cast<SIZE_T>(megabytes * 1024 * 1024);
    setJobLimits(info);
}

void limitProcessorTime(std::uint64_t cpuSeconds) {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = jobLimits();
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    // In units of 100 ns of user time, which is what the job's limit counts.
    info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        static_cast<LONGLONG>(ticks(user) + cpuSeconds * 10'000'000);
    setJobLimits(info);
}

// The C runtime moves at most what an unsigned int counts in one call.
unsigned chunkOf(std::size_t size) {
    return size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
}

bool readInput(char* data, std::size_t size) {
    return moveAll(data, size, [](char* d, std::size_t n) { return _read(0, d, chunkOf(n)); });
}

bool writeOutput(const char* data, std::size_t size) {
    return moveAll(data, size,
                   [](const char* d, std::size_t n) { return _write(1, d, chunkOf(n)); });
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes, const char** why,
                           QString* opened) {
    *opened = path;
    // Windows has no named pipes or devices among a folder's files: a regular file is what
    // QFileInfo says it is.
    // A link is not followed: a document folder may be shared, and a link in it may point at
    // any file this user may read.
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || info.isSymLink() || !file.open(QIODevice::ReadOnly)) {
        *why = "unreadable";
        return {};
    }
    const qint64 size = file.size();
    if (size == 0) {
        *why = "empty";
        return {};
    }
    if (size > maxBytes) {
        *why = "too-large";
        return {};
    }
    QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        *why = "unreadable";
        return {};
    }
    *why = nullptr;
    return bytes;
}

#else

namespace {

void setLimit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// A read or write of a POSIX stream, again when a signal interrupted it.
template <typename Call> ssize_t retried(Call call) {
    ssize_t moved = 0;
    do
        moved = call();
    while (moved < 0 && errno == EINTR);
    return moved;
}

bool readExactly(int fd, char* data, std::size_t size) {
    return moveAll(data, size, [fd](char* d, std::size_t n) {
        return retried([&] { return ::read(fd, d, n); });
    });
}

} // namespace

void prepareStreams() {}

void limitMemory(std::uint64_t megabytes) {
#ifndef JUANXIA_ADDRESS_SANITIZER
    setLimit(RLIMIT_AS, megabytes * 1024 * 1024);
#else
    static_cast<void>(megabytes);
#endif
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_FSIZE, 0); // the helper writes no file
}

void limitProcessorTime(std::uint64_t cpuSeconds) {
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const rlim_t spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 1;
    rlimit cpu{};
    getrlimit(RLIMIT_CPU, &cpu);
    cpu.rlim_cur = spent + cpuSeconds;
    if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
        cpu.rlim_cur = cpu.rlim_max;
    setrlimit(RLIMIT_CPU, &cpu);
}

bool readInput(char* data, std::size_t size) {
    return readExactly(STDIN_FILENO, data, size);
}

bool writeOutput(const char* data, std::size_t size) {
    return moveAll(data, size, [](const char* d, std::size_t n) {
        return retried([&] { return ::write(STDOUT_FILENO, d, n); });
    });
}

QByteArray readRegularFile(const QString& path, qint64 maxBytes, const char** why,
                           QString* opened) {
    // The last request's file, kept open for its readers until this one.
    static int kept = -1;
    if (kept >= 0)
        ::close(kept);
    kept = -1;
    opened->clear();
    *why = "unreadable";
    // A link is not followed: a document folder may be shared, and a link in it may point at
    // any file this user may read. Not closed on exec: catdoc, the helper's only child, opens
    // the file through the descriptor it inherits.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return {};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {};
    }
    if (st.st_size == 0 || st.st_size > maxBytes) {
        *why = st.st_size == 0 ? "empty" : "too-large";
        ::close(fd);
        return {};
    }
    QByteArray bytes(static_cast<qsizetype>(st.st_size), Qt::Uninitialized);
    if (!readExactly(fd, bytes.data(), static_cast<std::size_t>(st.st_size))) {
        ::close(fd);
        return {};
    }
    kept = fd;
    *opened = u"/proc/self/fd/"_qs + QString::number(fd);
    *why = nullptr;
    return bytes;
}

#endif

} // namespace extract
