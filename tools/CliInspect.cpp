// The commands that read a stored file as it is: dump, resave, export and check.
#include "CliCommon.h"

#include "DocFiles.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryCheck.h"
#include "SearchIndex.h"
#include "StoredFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// Appends the JSON text of a stored file to one buffer. Nested lists are written in place,
// never built as strings of their own and copied into their parents: a deep file costs
// time in proportion to its output.
class JsonWriter {
public:
    explicit JsonWriter(QByteArray& out) : out_(out) {}

    void string(QByteArrayView gbk) {
        const QString text = fromGbkEscaped(gbk);
        out_ += '"';
        for (QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '"')
                out_ += "\\\"";
            else if (u == '\\')
                out_ += "\\\\";
            else if (u < 0x20)
                out_ += "\\u" + QByteArray::number(u, 16).rightJustified(4, '0');
            else
                out_ += QString(c).toUtf8();
        }
        out_ += '"';
    }

    void record(const TCxOb& ob, int indent) {
        out_ += "{\n";
        pad(indent + 2);
        out_ += "\"class\": ";
        string(ob.classInfo().name);
        auto& self = const_cast<TCxOb&>(ob);
        for (const PropInfo& p : ob.classInfo().props) {
            out_ += ",\n";
            pad(indent + 2);
            string(p.name);
            out_ += ": ";
            switch (p.kind) {
            case PropKind::String:
                string(*static_cast<const QByteArray*>(p.field(self)));
                break;
            case PropKind::Integer:
                out_ += QByteArray::number(*static_cast<const qint32*>(p.field(self)));
                break;
            case PropKind::Float: {
                const double d = *static_cast<const double*>(p.field(self));
                out_ += std::isfinite(d) ? QByteArray::number(d, 'g', 17) : QByteArray("null");
                break;
            }
            case PropKind::Enumeration:
                string(p.enumeration->nameOf(p.getOrdinal(ob)));
                break;
            case PropKind::Set:
                out_ += QByteArray::number(static_cast<const TBitSet*>(p.field(self))->bits);
                break;
            case PropKind::List:
                list(static_cast<const std::unique_ptr<tcxlist>*>(p.field(self))->get(),
                     indent + 2);
                break;
            }
        }
        out_ += '\n';
        pad(indent);
        out_ += '}';
    }

    void list(const tcxlist* list, int indent) {
        if (!list) {
            out_ += "null";
            return;
        }
        out_ += "{\n";
        pad(indent + 2);
        out_ += "\"attOb\": ";
        if (list->AttOb)
            record(*list->AttOb, indent + 2);
        else
            out_ += "null";
        out_ += ",\n";
        pad(indent + 2);
        out_ += "\"items\": [";
        for (int i = 0; i < list->Count(); ++i) {
            if (i)
                out_ += ", ";
            record(*list->at(i), indent + 2);
        }
        out_ += "]\n";
        pad(indent);
        out_ += '}';
    }

private:
    void pad(int n) { out_.append(n, ' '); }

    QByteArray& out_;
};

// Copies every document of a loaded library into dir, under its plain name (below the
// library's folders with keepFolders). The documents lie in the folder beside the record
// file that bears the library's name. A file already in dir is replaced only with overwrite.
// One line on standard error for each document that could not be copied; false when any.
bool exportLibrary(const tcxlist& list, const QString& file, const QString& dir, bool keepFolders,
                   bool overwrite) {
    const QFileInfo record(file);
    const QString source = record.absolutePath() + u'/' + record.completeBaseName() + u'/';
    if (!QDir().mkpath(dir)) {
        complain(QStringLiteral("%1: cannot be made").arg(dir));
        return false;
    }
    int copied = 0, failed = 0;
    QSet<QString> cleaned; // folders rid of what an export killed there left half copied
    QSet<QString> ready;   // the folders below dir made or found real
    for (const DocumentEntry& entry : ListDocuments(&list)) {
        const QString fileName = entry.name + DocumentExtension(entry.record->NodeStyle);
        const QString relative =
            keepFolders && !entry.folder.isEmpty() ? entry.folder + u'/' + fileName : fileName;
        const QString dest = dir + u'/' + relative;
        const QFileInfo there(dest);
        QString why;
        QString blocked;
        bool exists = false;
        if (!IsPlainFileName(entry.name)) {
            why = QStringLiteral("the name is no plain file name");
        } else {
            // Only folders of the export's own are written into: a link planted in the
            // destination would lead the copies anywhere.
            const QString folder = keepFolders ? entry.folder : QString();
            const FoldersMade made = ready.contains(folder)
                                         ? FoldersMade::Ready
                                         : MakeRealFolders(dir, folder, &blocked);
            if (made == FoldersMade::Ready)
                ready.insert(folder);
            switch (made) {
            case FoldersMade::Ready:
                exists = FileOrLinkExists(dest);
                if (exists && !overwrite)
                    why = QStringLiteral("exists (--overwrite replaces it)");
                break;
            case FoldersMade::Link:
                why = QStringLiteral("%1 is a symbolic link, not followed").arg(blocked);
                break;
            case FoldersMade::Failed:
                why = QStringLiteral("the folder %1 cannot be made").arg(blocked);
                break;
            }
        }
        if (why.isEmpty()) {
            if (!cleaned.contains(there.absolutePath())) {
                cleaned.insert(there.absolutePath());
                RemoveCopyLeftovers(there.absolutePath());
            }
            if (!CopyDocumentFile(source + DocumentFileName(entry.name, entry.record->ID,
                                                            entry.record->NodeStyle),
                                  dest, exists ? CopyMode::Replace : CopyMode::NewFile, &why))
                why = why.isEmpty() ? QStringLiteral("the copy failed") : why;
        }
        if (why.isEmpty()) {
            ++copied;
        } else {
            ++failed;
            complain(QStringLiteral("%1: not exported: %2").arg(relative, why));
        }
    }
    QTextStream(stdout) << copied << " exported, " << failed << " failed\n";
    return failed == 0;
}

} // namespace

int runDump(Cli& cli) {
    if (cli.args.size() != 1)
        return usage();
    tcxlist list;
    QString why;
    if (!loadStored(list, cli.args[0], cli.prompts, why))
        return fail(why, kPartly);
    QByteArray out;
    JsonWriter json(out);
    out += "{\"headPassword\": ";
    json.string(list.HeadPassword);
    out += ", \"headText\": ";
    json.string(list.HeadText);
    out += ", \"list\": ";
    json.list(&list, 0);
    out += "}\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? kDone : kPartly;
}

int runResave(Cli& cli) {
    if (cli.args.size() != 2)
        return usage();
    tcxlist list;
    QString why;
    if (!loadStored(list, cli.args[0], cli.prompts, why))
        return fail(why, kPartly);
    if (!SaveToFile(list, cli.args[1], 10000, false))
        return fail(QStringLiteral("%1: cannot be written").arg(cli.args[1]), kPartly);
    return kDone;
}

int runExport(Cli& cli) {
    const bool keepFolders = cli.takeFlag("--keep-folders");
    const bool overwrite = cli.takeFlag("--overwrite");
    if (cli.args.size() != 2)
        return usage();
    const QString file = libraryArg(cli, cli.args[0]).file;
    tcxlist list;
    QString why;
    if (!loadStored(list, file, cli.prompts, why))
        return fail(why, kPartly);
    return exportLibrary(list, file, cli.args[1], keepFolders, overwrite) ? kDone : kPartly;
}

int runCheck(Cli& cli) {
    if (cli.args.size() != 1)
        return usage();
    // A library file's path, or the name of a library of the data folder, as the editing
    // commands take it.
    const LibraryArg where = libraryArg(cli, cli.args[0]);
    TCodeList library;
    QString why;
    if (!loadStored(library, where.file, cli.prompts, why))
        return fail(why, kNothing);
    const QString& folder = where.docFolder;
    LibraryCheckReport report = CheckLibrary(library, folder);
    // The documents the search index (when there is one) could not read.
    if (const auto index = SearchIndex::openForReading(IndexPathOf(cli.appPath, where.file))) {
        QHash<qint32, QString> unreadable;
        for (const auto& [id, reason] : index->unreadable())
            unreadable.insert(id, reason);
        NoteUnreadable(report, library, unreadable);
    }
    QJsonObject json = QJsonDocument::fromJson(report.toJson()).object();
    json.insert(QStringLiteral("library"), where.file);
    json.insert(QStringLiteral("documentFolder"), folder);
    const QByteArray out = QJsonDocument(json).toJson(QJsonDocument::Indented);
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    if (std::fflush(stdout) != 0)
        return kNothing;
    return report.clean() ? kDone : kPartly;
}
