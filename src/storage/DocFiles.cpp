#include "DocFiles.h"

#include "FileUtils.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

// Copies into a file that must not exist yet; on failure takes away what it made. The source
// is opened first and the destination only made when it is not there, so a file that is
// there already is never touched.
bool copyToNewFile(const QString& source, const QString& dest, QString& why, bool& existed) {
    existed = false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        why = in.errorString();
        return false;
    }
    QFile out(dest);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        existed = QFileInfo(dest).exists() || QFileInfo(dest).isSymLink();
        why = existed ? QStringLiteral("the file exists") : out.errorString();
        return false;
    }
    constexpr qint64 kChunk = 256 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 got;
    bool ok = true;
    while ((got = in.read(buffer.data(), kChunk)) > 0)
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
    return ok;
}

// Copies into a new file beside dest, under a name nothing uses, then renames it over dest.
bool copyReplacing(const QString& source, const QString& dest, QString& why) {
    const QFileInfo target(dest);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString beside = target.absolutePath() + QStringLiteral("/.%1.%2-%3.part")
                                                           .arg(target.fileName())
                                                           .arg(QCoreApplication::applicationPid())
                                                           .arg(attempt);
        bool existed = false;
        if (!copyToNewFile(source, beside, why, existed)) {
            if (existed)
                continue; // left over from an interrupted copy: take another name
            return false;
        }
        std::error_code ec;
        fs::rename(fsPath(beside), fsPath(dest), ec);
        if (!ec)
            return true;
        why = QString::fromLocal8Bit(ec.message());
        QFile::remove(beside);
        return false;
    }
    return false;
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

QString DocumentExtension(TDocType kind) {
    return kind == TDocType::DtXls ? QStringLiteral(".xls") : QStringLiteral(".doc");
}

QString DocumentFileName(const QString& name, qint32 id, TDocType kind) {
    return name + u'_' + QString::number(id) + DocumentExtension(kind);
}

bool IsPlainFileName(const QString& name) {
    if (name == u"." || name == u"..")
        return false;
    for (const char* c = kIllegalNameChars; *c; ++c)
        if (name.contains(QLatin1Char(*c)))
            return false;
    return true;
}

QString SafeFolderName(const QString& name) {
    if (name.isEmpty())
        return QStringLiteral("_");
    if (name == u"." || name == u"..")
        return u'_' + name;
    QString safe = name;
    for (const char* c = kIllegalNameChars; *c; ++c)
        safe.replace(QLatin1Char(*c), u'_');
    return safe;
}

bool CopyDocumentFile(const QString& source, const QString& dest, CopyMode mode, QString* why) {
    QString reason;
    bool existed = false;
    const bool ok = mode == CopyMode::NewFile ? copyToNewFile(source, dest, reason, existed)
                                              : copyReplacing(source, dest, reason);
    if (!ok && why)
        *why = reason;
    return ok;
}

std::vector<DocumentEntry> ListDocuments(const tcxlist* list) {
    std::vector<DocumentEntry> out;
    listInto(list, QString(), out);
    return out;
}
