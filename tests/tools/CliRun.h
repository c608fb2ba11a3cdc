#pragma once
// Running juanxia-cli from a test, and reading a library back as a short outline.
#include "DataStruc.h"
#include "DocFiles.h"
#include "Gbk.h"
#include "StoredFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <memory>

namespace clitest {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
    QString said() const { return QString::fromUtf8(out + err); }
};

inline Run cli(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(JUANXIA_CLI), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

inline bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::unique_ptr<TCodeOb> record(const QString& name, TDocType kind, qint32 id = 0) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = kind;
    ob->ID = id;
    if (kind == TDocType::DtFolder)
        ob->ChildList = std::make_unique<tcxlist>();
    return ob;
}

// "名{子 文档#7}": folders with their children in braces, documents with their identifier and
// ".x" for an Excel one.
inline QString outline(const tcxlist* list) {
    QStringList parts;
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        if (!ob)
            continue;
        QString part = fromGbk(ob->Mc);
        if (ob->NodeStyle == TDocType::DtFolder)
            part += u'{' + outline(ob->ChildList.get()) + u'}';
        else
            part += u'#' + QString::number(ob->ID) +
                    (ob->NodeStyle == TDocType::DtXls ? QStringLiteral(".x") : QString());
        parts << part;
    }
    return parts.join(u' ');
}

inline QString outlineOf(const QString& libraryFile) {
    TCodeList records;
    if (!LoadFromFile(records, libraryFile, false))
        return QStringLiteral("<unreadable>");
    return outline(&records);
}

// Whether every document of the library has its file in the document folder beside it; the
// names of those that have none go to missing.
inline bool everyFileThere(const QString& libraryFile, QStringList* missing = nullptr) {
    TCodeList records;
    if (!LoadFromFile(records, libraryFile, false))
        return false;
    const QFileInfo info(libraryFile);
    const QString folder = info.absolutePath() + u'/' + info.completeBaseName() + u'/';
    bool all = true;
    for (const DocumentEntry& doc : ListDocuments(&records)) {
        const QString file = DocumentFileName(doc.name, doc.record->ID, doc.record->NodeStyle);
        if (!QFileInfo(folder + file).isFile()) {
            all = false;
            if (missing)
                *missing << file;
        }
    }
    return all;
}

} // namespace clitest
