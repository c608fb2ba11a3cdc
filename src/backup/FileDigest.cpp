#include "FileDigest.h"

#include <QFile>

#include <sodium.h>

#include <memory>

#ifdef Q_OS_WIN
#include <QFileInfo>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace backup {

namespace {

constexpr qsizetype kBlock = 1 << 20;
constexpr size_t kBytes = 32;

// An open file, read once from start to end.
class Reader {
public:
    explicit Reader(const QString& path) {
#ifdef Q_OS_WIN
        if (!QFileInfo(path).isSymLink() && !QFileInfo(path).isJunction()) {
            file_.setFileName(path);
            open_ = file_.open(QIODevice::ReadOnly);
        }
#else
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        open_ = fd_ >= 0;
#endif
    }
    ~Reader() {
#ifndef Q_OS_WIN
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool isOpen() const {
        return open_;
    }
    // Bytes read into buffer, 0 at the end, -1 on an error.
    qint64 read(unsigned char* buffer, qsizetype size) {
#ifdef Q_OS_WIN
        return file_.read(reinterpret_cast<char*>(buffer), size);
#else
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size_t(size));
            if (n >= 0 || errno != EINTR)
                return n;
        }
#endif
    }

private:
    bool open_ = false;
#ifdef Q_OS_WIN
    QFile file_;
#else
    int fd_ = -1;
#endif
};

} // namespace

bool fileDigest(const QString& file, QByteArray* hex, qint64* size,
                const std::atomic<bool>* cancel) {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return false;
    Reader reader(file);
    if (!reader.isOpen())
        return false;
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kBytes);
    // One buffer for each thread, made once and never cleared: a backup's documents are mostly
    // small, and clearing a block of this size for each would cost more than reading them.
    thread_local const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlock]);
    qint64 total = 0;
    for (;;) {
        if (cancel && cancel->load())
            return false;
        const qint64 n = reader.read(buffer.get(), kBlock);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        crypto_generichash_update(&state, buffer.get(), quint64(n));
        total += n;
    }
    unsigned char out[kBytes];
    crypto_generichash_final(&state, out, kBytes);
    *hex = QByteArray(reinterpret_cast<const char*>(out), kBytes).toHex();
    *size = total;
    return true;
}

bool isDigest(QByteArrayView text) {
    return text.size() == qsizetype(kBytes * 2) &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace backup
