// juanxia-extract: turns documents into plain UTF-8 text for the program's search, in a
// process of its own, so that a broken or hostile file can crash or hang nothing but this.
//
//   juanxia-extract [--memory-mb N] [--cpu-seconds N]
//
// Reads requests from standard input until it ends, each a path in UTF-8 behind its length:
//   "<bytes>\n<path>"
// and answers each on standard output, in order, with
//   "OK <bytes>\n<text in UTF-8>"   or   "ERR <reason>\n"
// where the reason is one of damaged, encrypted, empty, too-large, unsupported, unreadable.
// The process limits its own address space (setrlimit) and the processor time each file may
// take; the program that runs it limits the wall time of each answer and starts it again
// when it dies.
#include "ExtractFormats.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// AddressSanitizer reserves terabytes of address space for itself: a build with it keeps the
// processor-time limits and leaves the address space to the sanitizer's own allocator.
#if defined(__SANITIZE_ADDRESS__)
#define JUANXIA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JUANXIA_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

using extract::Result;

bool readExactly(int fd, char* data, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool writeAll(const QByteArray& bytes) {
    const char* data = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, data, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        left -= static_cast<size_t>(put);
    }
    return true;
}

// The next request's path; false at the end of the input or on a malformed request.
bool nextRequest(QString* path) {
    QByteArray header;
    char c = 0;
    while (readExactly(STDIN_FILENO, &c, 1)) {
        if (c == '\n') {
            bool ok = false;
            const qlonglong size = header.toLongLong(&ok);
            if (!ok || size < 0 || size > 64 * 1024)
                return false;
            QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
            if (!readExactly(STDIN_FILENO, bytes.data(), static_cast<size_t>(size)))
                return false;
            *path = QString::fromUtf8(bytes);
            return true;
        }
        if (header.size() > 20)
            return false;
        header += c;
    }
    return false;
}

// Reads a regular file whole, without blocking on a pipe or a device named like a document.
Result readFile(const QString& path, QByteArray* bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return extract::failed("unreadable");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return extract::failed("unreadable");
    }
    if (st.st_size == 0) {
        ::close(fd);
        return extract::failed("empty");
    }
    if (st.st_size > extract::kMaxFileBytes) {
        ::close(fd);
        return extract::failed("too-large");
    }
    bytes->resize(static_cast<qsizetype>(st.st_size));
    const bool whole = readExactly(fd, bytes->data(), static_cast<size_t>(st.st_size));
    ::close(fd);
    return whole ? Result{true, {}, {}} : extract::failed("unreadable");
}

Result extractFile(const QString& path) {
    QByteArray bytes;
    Result read = readFile(path, &bytes);
    if (!read.ok)
        return read;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"txt")
        return extract::readPlainText(bytes);
    if (bytes.startsWith("PK\x03\x04"))
        return extract::readZipXml(path, suffix);
    if (bytes.left(1024).contains("%PDF-"))
        return extract::readPdf(bytes);
    const bool compound = bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    const bool ooxml = suffix == u"docx" || suffix == u"xlsx" || suffix == u"pptx";
    if (compound && ooxml)
        return extract::failed("encrypted"); // an Office Open XML file with a password
    const bool rtf = bytes.startsWith("{\\rtf");
    if (compound || (rtf && (suffix == u"doc" || suffix == u"wps")))
        return extract::readCompoundFile(path, suffix);
    return extract::failed("unsupported");
}

// Lets the next file take cpuSeconds of processor time more than the process has used.
void limitProcessorTime(rlim_t cpuSeconds) {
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

void setLimit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

} // namespace

int main(int argc, char** argv) {
    rlim_t memoryMb = 1024;
    rlim_t cpuSeconds = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        const rlim_t value = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--memory-mb") == 0 && value > 0)
            memoryMb = value;
        else if (std::strcmp(argv[i], "--cpu-seconds") == 0 && value > 0)
            cpuSeconds = value;
    }
#ifndef JUANXIA_ADDRESS_SANITIZER
    setLimit(RLIMIT_AS, memoryMb * 1024 * 1024);
#else
    static_cast<void>(memoryMb);
#endif
    setLimit(RLIMIT_CORE, 0);
    setLimit(RLIMIT_FSIZE, 0); // the helper writes no file

    QString path;
    while (nextRequest(&path)) {
        limitProcessorTime(cpuSeconds);
        Result result;
        try {
            result = extractFile(path);
            // A document without a word to find is empty, whatever its kind: an empty file,
            // a text of nothing but a byte-order mark or blanks, a page with nothing on it.
            if (result.ok && result.text.trimmed().isEmpty())
                result = extract::failed("empty");
        } catch (...) { // std::bad_alloc at the memory limit, or a reader's own exception
            result = extract::failed("unreadable");
        }
        QByteArray answer;
        if (result.ok) {
            const QByteArray text = result.text.toUtf8();
            answer = "OK " + QByteArray::number(text.size()) + '\n' + text;
        } else {
            answer = "ERR " + result.why + '\n';
        }
        if (!writeAll(answer))
            return 1;
    }
    return 0;
}
