#include "StoredFile.h"

#include "FileReplace.h"
#include "Gbk.h"
#include "ObjectStream.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

bool isBlank(QByteArrayView text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    return true;
}

// Deflates a stream as it is written, behind the 4-byte length that is known at the end.
class StreamCompressor {
public:
    StreamCompressor() {
        ok_ = deflateInit2(&z_, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        out_.resize(4 + (1 << 16));
        len_ = 4;
    }
    ~StreamCompressor() {
        if (ok_)
            deflateEnd(&z_);
    }
    void feed(const char* data, qsizetype size) {
        streamSize_ += size;
        run(data, size, Z_NO_FLUSH);
    }
    // The whole container, or an empty array when compression failed.
    QByteArray finish() {
        run(nullptr, 0, Z_FINISH);
        if (!ok_ || streamSize_ > qsizetype(UINT32_MAX))
            return {};
        const auto n = quint32(streamSize_);
        const uchar prefix[4] = {uchar(n), uchar(n >> 8), uchar(n >> 16), uchar(n >> 24)};
        std::memcpy(out_.data(), prefix, 4);
        out_.truncate(len_);
        return std::move(out_);
    }

private:
    void run(const char* data, qsizetype size, int flush) {
        if (!ok_)
            return;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z_.avail_in = uInt(size);
        for (;;) {
            if (out_.size() - len_ < (1 << 15))
                out_.resize(out_.size() * 2);
            z_.next_out = reinterpret_cast<Bytef*>(out_.data() + len_);
            z_.avail_out = uInt(std::min<qsizetype>(out_.size() - len_, UINT_MAX));
            const uInt room = z_.avail_out;
            const int rc = deflate(&z_, flush);
            len_ += room - z_.avail_out;
            if (rc == Z_STREAM_END)
                return;
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                ok_ = false;
                return;
            }
            if (z_.avail_in == 0 && z_.avail_out != 0 && flush != Z_FINISH)
                return;
        }
    }

    z_stream z_{};
    bool ok_ = false;
    QByteArray out_;
    qsizetype len_ = 0;
    qsizetype streamSize_ = 0;
};

// Deflates on a second thread what the writer hands over, while the writer goes on. What it
// hands over is gathered into pieces of some size, which reach the one deflate stream whole
// and in order, as they would in line: the container is the same bytes. At most a few pieces
// wait at a time: a writer that runs ahead waits for the deflate, and the memory stays small.
class BackgroundCompressor {
public:
    BackgroundCompressor() {
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: the stream is deflated in line.
        }
        piece_.reserve(kPiece);
    }
    ~BackgroundCompressor() { end(); }

    void feed(const char* data, qsizetype size) {
        if (!thread_.joinable()) {
            compressor_.feed(data, size);
            return;
        }
        piece_.append(data, size);
        if (piece_.size() >= kPiece)
            handOver();
    }
    // The whole container, or an empty array when compression failed.
    QByteArray finish() {
        if (!piece_.isEmpty() && thread_.joinable())
            handOver();
        end();
        return compressor_.finish();
    }

private:
    static constexpr qsizetype kPiece = 128 * 1024;
    static constexpr size_t kWaiting = 3;

    void handOver() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.size() < kWaiting; });
        queue_.push_back(std::move(piece_));
        // A piece the thread is done with keeps its room: no new pages for each piece.
        piece_ = spare_.empty() ? QByteArray() : std::move(spare_.back());
        if (!spare_.empty())
            spare_.pop_back();
        lock.unlock();
        changed_.notify_all();
        piece_.resize(0);
        piece_.reserve(kPiece);
    }

    // Lets the thread deflate what waits, and waits for it to end.
    void end() {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return !queue_.empty() || ended_; });
            if (queue_.empty())
                return;
            QByteArray piece = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            changed_.notify_all();
            compressor_.feed(piece.constData(), piece.size());
            lock.lock();
            spare_.push_back(std::move(piece));
        }
    }

    StreamCompressor compressor_; // used by the thread alone until it has ended
    QByteArray piece_;            // gathered by the writer
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> queue_;
    std::vector<QByteArray> spare_;
    bool ended_ = false;
    std::thread thread_;
};

// True when the file begins as a container does: a length, then a zlib header (method
// deflate, a window of at most 32 KiB, the check bits right). A raw stream cannot begin so:
// it opens with the token "BeginHead", whose bytes 4 and 5 ("in") are no such header.
bool hasContainerHeader(QByteArrayView file) {
    if (file.size() < 6)
        return false;
    const auto cmf = uchar(file[4]);
    const auto flg = uchar(file[5]);
    return (cmf & 0x0f) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

// The length at the head of a container, or false when the file is too short for one.
bool containerLength(QByteArrayView file, quint32& n) {
    if (file.size() < 4)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(file.data());
    n = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    return true;
}

// Room for the stream a container claims: never more than its data can inflate to (deflate
// expands at most about 1032 to 1), so a length from the file alone costs nothing.
qsizetype plausibleLength(QByteArrayView file, quint32 n) {
    return std::min<qsizetype>(qsizetype(n), (file.size() - 4) * 1040 + 1024);
}

// Inflates a container on a second thread while the reader parses what has arrived. The
// container is whole when its data inflates to the length it claims: the Adler-32 trailer
// behind the deflate data is not what decides (a stream that goes on past that length is cut
// there, before its trailer), so it is not computed at all. The zlib header is checked here,
// and the deflate data inflated raw: the checksum took half the time of the inflate.
class BackgroundInflater final : public StreamSource {
public:
    explicit BackgroundInflater(QByteArrayView file) : file_(file) {}
    ~BackgroundInflater() override { finish(); }

    // False when the file cannot hold a container at all.
    bool start() {
        quint32 n = 0;
        if (!containerLength(file_, n) || n > quint32(kMaxStreamSize))
            return false;
        if (plausibleLength(file_, n) < qsizetype(n))
            return false; // the data cannot inflate that far
        length_ = qsizetype(n);
        buf_ = QByteArray(length_, Qt::Uninitialized);
        if (inflateInit2(&z_, -MAX_WBITS) != Z_OK)
            return false;
        thread_ = std::thread([this] { run(); });
        return true;
    }
    const char* waitFor(qsizetype wanted) override {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return produced_ >= wanted || done_; });
        return buf_.constData() + produced_;
    }
    // Waits for the end; true when exactly the claimed length was inflated.
    bool finish() {
        if (thread_.joinable()) {
            thread_.join();
            inflateEnd(&z_);
        }
        return ok_;
    }
    // Start of the stream; the buffer never moves while the inflater lives.
    const char* data() const { return buf_.constData(); }
    QByteArrayView stream() const { return QByteArrayView(buf_.constData(), produced_); }

private:
    void run() {
        // The two header bytes: deflate with a window of at most 32 KiB, the check bits right,
        // no preset dictionary (which nothing here could give).
        const bool header = hasContainerHeader(file_) && (uchar(file_[5]) & 0x20) == 0;
        if (header) {
            z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file_.data() + 6));
            z_.avail_in = uInt(std::min<qsizetype>(file_.size() - 6, UINT_MAX));
        }
        qsizetype produced = 0;
        bool ok = length_ == 0;
        while (produced < length_ && header) {
            const qsizetype chunk = std::min<qsizetype>(length_ - produced, 1 << 18);
            z_.next_out = reinterpret_cast<Bytef*>(buf_.data() + produced);
            z_.avail_out = uInt(chunk);
            const int rc = inflate(&z_, Z_NO_FLUSH);
            produced += chunk - qsizetype(z_.avail_out);
            {
                std::lock_guard lock(mutex_);
                produced_ = produced;
            }
            arrived_.notify_one();
            ok = produced == length_;
            if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) ||
                (rc == Z_BUF_ERROR && z_.avail_in == 0))
                break;
        }
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            ok_ = ok;
        }
        arrived_.notify_one();
    }

    QByteArrayView file_;
    QByteArray buf_;
    qsizetype length_ = 0;
    z_stream z_{};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    qsizetype produced_ = 0;
    bool done_ = false;
    bool ok_ = false;
};

} // namespace

QByteArray compressStream(const QByteArray& stream) {
    StreamCompressor c;
    c.feed(stream.constData(), stream.size());
    return c.finish();
}

bool inflateContainer(QByteArrayView file, QByteArray& stream) {
    BackgroundInflater inflater(file);
    if (!inflater.start() || !inflater.finish())
        return false;
    stream = inflater.stream().toByteArray();
    return true;
}

bool SaveToFile(const tcxlist& list, const QString& fileName, qint32 progressTotal,
                bool showProgress) {
    std::unique_ptr<ProgressWindow> progress = prompter().createProgress();
    progress->setLabel(QCoreApplication::translate("StoredFile", "正在保存数据：请稍候..."));
    if (showProgress)
        progress->show();
    progress->repaint();
    progress->setMaximum(progressTotal);
    // The stream is compressed as it is written, a piece at a time, on a second thread.
    BackgroundCompressor compressor;
    ObjectWriter writer(progress.get());
    writer.setSink([&](const char* d, qsizetype n) { compressor.feed(d, n); }, 1 << 18);
    writer.WriteHeader(list, progressTotal);
    writer.WriteBody(list);
    writer.flush();
    progress->setLabel(QCoreApplication::translate("StoredFile", "正在关闭文件：请稍候..."));
    progress->repaint();

    const QByteArray data = compressor.finish();
    if (data.isEmpty())
        return false;
    // A save killed between writing beside the file and the rename left its temporary.
    RemoveStaleTemporaries(
        fileName, [](QByteArrayView head) { return head.isEmpty() || hasContainerHeader(head); });
    if (!WriteFileAtomically(fileName, data))
        return false;
    SyncFolderOf(fileName);
    return true;
}

namespace {

struct ReadOptions {
    bool showProgress = false;
    // False when only checking that the file loads: the header password is not asked for.
    bool askPassword = true;
    // Waits until the whole stream is there; false when it will never be. Asked before the
    // password prompt, so that a damaged file never asks for a password.
    std::function<bool()> whole;
};

LoadResult damaged(const char* why) {
    return {LoadStatus::Damaged, QString::fromUtf8(why)};
}

LoadResult readStream(tcxlist& list, ObjectReader& reader, const ReadOptions& options) {
    std::unique_ptr<ProgressWindow> progress;
    try {
        list.HeadPassword = reader.ReadHeaderPassword();
        bool cancelled = false;
        if (options.askPassword && !isBlank(list.HeadPassword)) {
            if (options.whole && !options.whole())
                return damaged("the container does not inflate to its length");
            const std::optional<QString> typed =
                prompter().password(QCoreApplication::translate("StoredFile", "密码验证"),
                                    QCoreApplication::translate("StoredFile", "请输入密码："));
            if (!typed) {
                cancelled = true;
            } else if (toGbk(*typed) != list.HeadPassword) {
                list.HeadPassword.clear();
                showMessage(QCoreApplication::translate("StoredFile", "密码错误！"),
                            QCoreApplication::translate("StoredFile", "青岚软件"), MsgIcon::Error);
                return {LoadStatus::Refused, {}};
            }
        }
        StreamHeader header;
        reader.ReadHeaderRest(header);
        list.HeadText = header.text;
        if (header.hasTotal) {
            progress = prompter().createProgress();
            progress->setMaximum(header.total);
            progress->setLabel(
                QCoreApplication::translate("StoredFile", "正在读取数据：请稍候..."));
        }
        if (cancelled)
            return {LoadStatus::Refused, {}};
        if (options.showProgress && progress) {
            progress->show();
            progress->repaint();
        }
        reader.setProgress(progress.get());
        reader.ReadBody(list);
    } catch (const std::exception& e) {
        return {LoadStatus::Damaged, QString::fromUtf8(e.what())};
    }
    return {LoadStatus::Loaded, {}};
}

LoadResult loadBytes(tcxlist& list, QByteArrayView file, ReadOptions options) {
    if (!hasContainerHeader(file)) {
        // An uncompressed object stream, read as it stands.
        ObjectReader reader(file);
        return readStream(list, reader, options);
    }
    // The stream is parsed while it is being inflated. A container that does not inflate to
    // its full length is damaged, whatever part of it could be read.
    BackgroundInflater inflater(file);
    if (!inflater.start())
        return damaged("the container claims more than its data can hold");
    ObjectReader reader(QByteArrayView(inflater.data(), 0), &inflater);
    options.whole = [&inflater] { return inflater.finish(); };
    LoadResult result = readStream(list, reader, options);
    if (inflater.finish())
        return result;
    list.Clear();
    list.HeadPassword.clear();
    list.HeadText.clear();
    return damaged("the container does not inflate to its length");
}

// The bytes of fileName, or a result that says why there are none to read.
std::optional<LoadResult> readFileBytes(const QString& fileName, QByteArray& bytes) {
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return LoadResult{LoadStatus::Missing, {}};
    if (file.size() > kMaxStreamSize)
        return damaged("file too large");
    bytes = file.readAll();
    return std::nullopt;
}

} // namespace

LoadResult loadFromBytes(tcxlist& list, QByteArrayView file, bool showProgress) {
    return loadBytes(list, file, {showProgress, true, {}});
}

LoadResult LoadFromFile(tcxlist& list, const QString& fileName, bool showProgress) {
    QByteArray bytes;
    if (const std::optional<LoadResult> failed = readFileBytes(fileName, bytes))
        return *failed;
    return loadBytes(list, bytes, {showProgress, true, {}});
}

LoadResult CheckStoredFile(const QString& fileName, tcxlist* read) {
    QByteArray bytes;
    if (const std::optional<LoadResult> failed = readFileBytes(fileName, bytes))
        return *failed;
    tcxlist scratch;
    return loadBytes(read ? *read : scratch, bytes, {false, false, {}});
}
