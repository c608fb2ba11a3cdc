#pragma once
// A full disk for tests: while a FileSizeLimit lives, every write beyond its size in any file
// of this process fails (SIGXFSZ is ignored, so the write returns an error instead).
//
// Windows has no limit of this kind on a process: there a test of a full disk starts with
// SKIP_WITHOUT_FILE_SIZE_LIMIT() and is skipped (the saves killed part way in tst_SaveFaults
// show there that the previous file is kept).
#include <QTest>

#ifdef Q_OS_WIN
#define SKIP_WITHOUT_FILE_SIZE_LIMIT()                                                             \
    QSKIP("Windows has no per-process file-size limit to make a full disk with")
using rlim_t = quint64;

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t) {}
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
#else
#include <csignal>
#include <sys/resource.h>

#define SKIP_WITHOUT_FILE_SIZE_LIMIT()                                                             \
    do {                                                                                           \
    } while (false)

// Makes every write beyond `bytes` in any file fail, as on a full disk, until destroyed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};
#endif
