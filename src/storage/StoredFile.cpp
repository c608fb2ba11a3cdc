#include "StoredFile.h"

#include "Gbk.h"
#include "ObjectStream.h"
#include "Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <zlib.h>

namespace {

bool isBlank(QByteArrayView text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) > 0x20)
            return false;
    return true;
}

QByteArray writeStream(const tcxlist& list, qint32 progressTotal, ProgressWindow* progress) {
    ObjectWriter writer(progress);
    writer.WriteHeader(list, progressTotal);
    writer.WriteBody(list);
    return std::move(writer.buffer());
}

} // namespace

QByteArray compressStream(const QByteArray& stream) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out;
    out.resize(4 + qsizetype(deflateBound(&z, uLong(stream.size()))));
    const quint32 n = quint32(stream.size());
    const unsigned char prefix[4] = {uchar(n), uchar(n >> 8), uchar(n >> 16), uchar(n >> 24)};
    std::memcpy(out.data(), prefix, 4);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
    z.avail_out = uInt(out.size() - 4);
    const int rc = deflate(&z, Z_FINISH);
    const qsizetype written = 4 + qsizetype(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return {};
    out.truncate(written);
    return out;
}

bool inflateContainer(QByteArrayView file, QByteArray& stream) {
    if (file.size() < 4)
        return false;
    const auto* b = reinterpret_cast<const uchar*>(file.data());
    const quint32 n =
        quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    if (n > quint32(kMaxStreamSize))
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // The length comes from the file: grow towards it only as the data really inflates.
    qsizetype capacity = std::min<qsizetype>(n, std::max<qsizetype>(file.size() * 4, 1 << 16));
    stream.resize(capacity);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + 4));
    z.avail_in = uInt(std::min<qsizetype>(file.size() - 4, UINT_MAX));
    qsizetype produced = 0;
    int rc = Z_OK;
    while (produced < qsizetype(n)) {
        if (produced == capacity) {
            capacity = std::min<qsizetype>(qsizetype(n), capacity * 2);
            stream.resize(capacity);
        }
        z.next_out = reinterpret_cast<Bytef*>(stream.data() + produced);
        z.avail_out = uInt(capacity - produced);
        rc = inflate(&z, Z_NO_FLUSH);
        produced = capacity - qsizetype(z.avail_out);
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) ||
            (rc == Z_BUF_ERROR && z.avail_in == 0))
            break;
    }
    inflateEnd(&z);
    if (produced < qsizetype(n)) {
        stream.clear();
        return false;
    }
    stream.truncate(produced);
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
    QByteArray stream = writeStream(list, progressTotal, progress.get());
    progress->setLabel(QStringLiteral("正在关闭文件：请稍候..."));
    progress->repaint();

    const QByteArray data = compressStream(stream);
    stream = QByteArray();
    if (data.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

LoadResult loadFromBytes(tcxlist& list, QByteArrayView file, bool showProgress) {
    QByteArray inflated;
    const QByteArrayView stream =
        inflateContainer(file, inflated) ? QByteArrayView(inflated) : file;
    ObjectReader reader(stream);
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

LoadResult LoadFromFile(tcxlist& list, const QString& fileName, bool showProgress) {
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return {LoadStatus::Missing, {}};
    if (file.size() > kMaxStreamSize)
        return {LoadStatus::Damaged, QStringLiteral("file too large")};
    const QByteArray bytes = file.readAll();
    return loadFromBytes(list, bytes, showProgress);
}
