#pragma once
// The program's side of juanxia-extract: documents go to the helper process one at a time
// and their text comes back. The program never parses a document itself, so a broken or
// hostile file can crash or hang only the helper. A helper that dies or takes longer than
// the time limit on a file is ended and started again, and the file tried once more; a file
// that ends the helper twice is unreadable.
//
// Blocking: used from one thread (the indexing worker, or the command line).
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QProcess;

struct ExtractLimits {
    int memoryMb = 1024;      // the helper's address space
    int cpuSeconds = 30;      // processor time per file, counted by the helper's own limit
    int wallSeconds = 60;     // wall time per file, counted here
    QStringList options;      // more of the helper's options (recognition: Recognition.h)
    bool lowPriority = false; // the helper runs at the system's lowest priority
};

struct Extraction {
    bool readable = false;
    QString text; // readable: the document's text
    QString why;  // not readable: damaged, encrypted, empty, too-large, unsupported,
                  // unreadable, crashed (the helper died on it twice), timeout, or ocr (its
                  // text is to be recognised)
    int recognizedPages = 0; // readable: pages of text that were recognised, each ended by '\f'
};

class TextExtractor {
public:
    // helper: the executable to run; by default juanxia-extract beside the program.
    explicit TextExtractor(QString helper = DefaultHelper(), ExtractLimits limits = {});
    ~TextExtractor();
    TextExtractor(const TextExtractor&) = delete;
    TextExtractor& operator=(const TextExtractor&) = delete;

    Extraction extract(const QString& path);
    // Hands path to the helper now, so that it reads it while the caller works on the last
    // text; the next extract is of path. The time limit counts from here.
    void prefetch(const QString& path);
    // While *stop is true, extract gives up at once (why "stopped"), ending the helper.
    void setStop(const std::atomic<bool>* stop) { stop_ = stop; }

    // The running helper's process id (0: none), and how often it was started.
    qint64 helperPid() const;
    int starts() const { return starts_; }

    static QString DefaultHelper();

private:
    enum class Attempt { Answered, Died };
    bool startHelper();
    void stopHelper();
    Attempt once(const QString& path, Extraction* out);
    bool send(const QString& path);

    QString helper_;
    ExtractLimits limits_;
    std::unique_ptr<QProcess> process_;
    int starts_ = 0;
    QString asked_; // the path the helper was given and has not answered yet
    QDeadlineTimer deadline_;
    const std::atomic<bool>* stop_ = nullptr;
};
