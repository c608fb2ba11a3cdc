#include "StoredFile.h"

#include "Gbk.h"
#include "ObjectStream.h"
#include "Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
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

// Inflates a container on a second thread while the reader parses what has arrived.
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
        if (inflateInit(&z_) != Z_OK)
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
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file_.data() + 4));
        z_.avail_in = uInt(std::min<qsizetype>(file_.size() - 4, UINT_MAX));
        qsizetype produced = 0;
        bool ok = length_ == 0;
        while (produced < length_) {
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
    progress->setLabel(QStringLiteral("正在保存数据：请稍候..."));
    if (showProgress)
        progress->show();
    progress->repaint();
    progress->setMaximum(progressTotal);
    // The stream is compressed as it is written, a piece at a time, while it is still in cache.
    StreamCompressor compressor;
    ObjectWriter writer(progress.get());
    writer.setSink([&](const char* d, qsizetype n) { compressor.feed(d, n); }, 1 << 18);
    writer.WriteHeader(list, progressTotal);
    writer.WriteBody(list);
    writer.flush();
    progress->setLabel(QStringLiteral("正在关闭文件：请稍候..."));
    progress->repaint();

    const QByteArray data = compressor.finish();
    if (data.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    RemoveLeftoverSaveFiles(fileName);
    return true;
}

void RemoveLeftoverSaveFiles(const QString& fileName) {
    // The temporary file of a save is the target's name, a dot and six letters or digits;
    // one that is still there belongs to a save that was killed or lost its power.
    const QFileInfo target(fileName);
    const QDir dir = target.absoluteDir();
    const QString prefix = target.fileName() + QLatin1Char('.');
    const QStringList candidates =
        dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : candidates) {
        const QStringView tail = QStringView(name).mid(prefix.size());
        const bool temporary = std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c.unicode() < 0x80 && c.isLetterOrNumber();
        });
        if (temporary)
            QFile::remove(dir.filePath(name));
    }
}

namespace {

LoadResult readStream(tcxlist& list, ObjectReader& reader, bool showProgress) {
    std::unique_ptr<ProgressWindow> progress;
    try {
        list.HeadPassword = reader.ReadHeaderPassword();
        bool cancelled = false;
        if (!isBlank(list.HeadPassword)) {
            const std::optional<QString> typed =
                prompter().password(QStringLiteral("密码验证"), QStringLiteral("请输入密码："));
            if (!typed) {
                cancelled = true;
            } else if (toGbk(*typed) != list.HeadPassword) {
                list.HeadPassword.clear();
                showMessage(QStringLiteral("密码错误！"), QStringLiteral("青岚软件"),
                            MsgIcon::Error);
                return {LoadStatus::Refused, {}};
            }
        }
        StreamHeader header;
        reader.ReadHeaderRest(header);
        list.HeadText = header.text;
        if (header.hasTotal) {
            progress = prompter().createProgress();
            progress->setMaximum(header.total);
            progress->setLabel(QStringLiteral("正在读取数据：请稍候..."));
        }
        if (cancelled)
            return {LoadStatus::Refused, {}};
        if (showProgress && progress) {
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

} // namespace

LoadResult loadFromBytes(tcxlist& list, QByteArrayView file, bool showProgress) {
    // The stream is parsed while it is being inflated. Should the container turn out not to
    // inflate to its full length, the whole file is read as a raw stream instead.
    {
        BackgroundInflater inflater(file);
        if (inflater.start()) {
            ObjectReader reader(QByteArrayView(inflater.data(), 0), &inflater);
            LoadResult result = readStream(list, reader, showProgress);
            if (inflater.finish())
                return result;
            list.Clear();
            list.HeadPassword.clear();
            list.HeadText.clear();
        }
    }
    ObjectReader reader(file);
    return readStream(list, reader, showProgress);
}

LoadResult LoadFromFile(tcxlist& list, const QString& fileName, bool showProgress) {
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return {LoadStatus::Missing, {}};
    if (file.size() > kMaxStreamSize)
        return {LoadStatus::Damaged, QStringLiteral("file too large")};
    const QByteArray bytes = file.readAll();
    return loadFromBytes(list, bytes, showProgress);
}
