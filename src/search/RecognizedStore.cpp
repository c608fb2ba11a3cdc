/*
 * Reads and writes the store of recognised text: one file per recognised source file, named by
 * that file's SHA-256 in hexadecimal, holding a one-line header followed by the text when the
 * result was readable. find and keep both accept only a well-formed digest in a folder that is the
 * program's own, and keep makes the folder with its marker when it is missing.
 */
#include "RecognizedStore.h"

#include "FileReplace.h"
#include "IndexFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// What a kept file holds: "OK <pages>\n<text>" or "ERR <why>\n".
constexpr qint64 kMaxKeptBytes = 64LL * 1024 * 1024;

bool isDigest(const QByteArray& digest) {
    // Only the 64 lowercase hex characters that toHex gives for a SHA-256 are accepted, so a
    // digest always makes a plain file name inside the store.
    if (digest.size() != 64)
        return false;
    for (const char c : digest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace

QString RecognizedStore::PathFor(const QString& indexPath, const QString& languages) {
    // An index lies two folders below the indexes' folder ("信息库/<name>", "其他/<digest>").
    QString name = languages;
    // Any other character becomes '_': "chi_sim+eng" stays as it is and "a/b" becomes "a_b", so
    // the languages always give one folder name.
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'+'))
            c = u'_';
    // cleanPath resolves the two "..", so "搜索索引/信息库/x" gives "搜索索引/识别文字/chi_sim+eng".
    return QDir::cleanPath(indexPath + u"/../../识别文字/"_qs + name);
}

QByteArray RecognizedStore::DigestOf(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

QString RecognizedStore::fileOf(const QByteArray& digest) const {
    return QDir(folder_).filePath(QString::fromLatin1(digest) + u".txt"_qs);
}

std::optional<Extraction> RecognizedStore::find(const QByteArray& digest) const {
    if (!isDigest(digest) || !IsIndexFolder(folder_))
        return std::nullopt;
    const QString path = fileOf(digest);
    const QFileInfo info(path);
    // A link, anything that is not a file, or a file above 64 MiB counts as nothing kept, so the
    // source file is recognised again.
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxKeptBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd < 0)
        return std::nullopt;
    const QList<QByteArray> head = bytes.left(lineEnd).split(' ');
    if (head.size() == 2 && head[0] == "OK") {
        bool ok = false;
        const int pages = head[1].toInt(&ok);
        if (!ok || pages < 0)
            return std::nullopt;
        return Extraction{true, QString::fromUtf8(bytes.mid(lineEnd + 1)), {}, pages};
    }
    if (head.size() == 2 && head[0] == "ERR" && !head[1].isEmpty())
        return Extraction{false, {}, QString::fromLatin1(head[1]), 0};
    // Any other header counts as nothing kept, including "OK" with a non-number or negative page
    // count.
    return std::nullopt;
}

bool RecognizedStore::Keepable(const Extraction& got) {
    static const QStringList ofTheFile{u"damaged"_qs, u"encrypted"_qs, u"empty"_qs, u"too-large"_qs,
                                       u"unsupported"_qs};
    return got.readable || ofTheFile.contains(got.why);
}

bool RecognizedStore::keep(const QByteArray& digest, const Extraction& got) const {
    if (!isDigest(digest) || !Keepable(got) || !MakeIndexFolder(folder_))
        return false;
    const QByteArray bytes =
        got.readable ? "OK " + QByteArray::number(got.recognizedPages) + '\n' + got.text.toUtf8()
                     : "ERR " + got.why.toLatin1() + '\n';
    return WriteFileAtomically(fileOf(digest), bytes);
}
