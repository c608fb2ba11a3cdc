// The commands that list: the ledger's libraries, and the folders and documents of a library.
#include "CliCommon.h"

#include "DocFiles.h"
#include "Gbk.h"
#include "LibraryPaths.h"
#include "StoredFile.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <vector>

namespace {

// A ledger date (days since 1899-12-30, the fraction the time of day) as local time.
QString dateText(double days) {
    // Not-a-number, infinite and values beyond ten million days give an empty string, which keeps
    // the millisecond product below far inside qint64 (1e7 days is 8.64e14 ms).
    if (!std::isfinite(days) || std::abs(days) > 1e7)
        return QString();
    // Day zero is midnight of 1899-12-30 and the fraction becomes whole milliseconds, so 1.5 is
    // 129,600,000 ms, giving 1899-12-31T12:00:00.
    const QDateTime start(QDate(1899, 12, 30), QTime(0, 0));
    return start.addMSecs(qint64(std::llround(days * 86400000.0))).toString(Qt::ISODate);
}

// What a library takes on disk: its file and everything in its document folder.
qint64 bytesOnDisk(const LibraryArg& library) {
    // Hidden and system files and every subfolder are counted too; a document folder that does not
    // exist adds nothing, leaving only the file's size.
    qint64 bytes = QFileInfo(library.file).size();
    QDirIterator it(library.docFolder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    return bytes;
}

// One row of a listing.
struct Row {
    // The names from the top of the library down to this entry, its own name last.
    QStringList path;
    // Points into the loaded list, so a row is usable only while that list lives.
    const TCodeOb* record;
};

// Flattens a list into rows depth first, each folder just before what it holds; a null list adds
// nothing, and folders are entered only when recursive.
void collect(const tcxlist* list, const QStringList& above, bool recursive,
             std::vector<Row>& rows) {
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        if (!ob) // only a damaged file holds records of other classes
            continue;
        // Each entry gets its own copy of the parent path, so siblings never share or extend each
        // other's path.
        const QStringList path = QStringList(above) << fromGbk(ob->Mc);
        rows.push_back({path, ob});
        if (recursive && ob->NodeStyle == TDocType::DtFolder)
            collect(ob->ChildList.get(), path, true, rows);
    }
}

// A folder gets only name, path and type; a document adds its ID, kind and the stored file name
// derived from name, ID and kind.
QJsonObject entryJson(const QStringList& path, const TCodeOb& ob) {
    QJsonObject entry{{QStringLiteral("name"), fromGbk(ob.Mc)},
                      {QStringLiteral("path"), JoinLibraryPath(path)}};
    if (ob.NodeStyle == TDocType::DtFolder) {
        entry.insert(QStringLiteral("type"), QStringLiteral("folder"));
    } else {
        entry.insert(QStringLiteral("type"), QStringLiteral("document"));
        entry.insert(QStringLiteral("id"), ob.ID);
        entry.insert(QStringLiteral("kind"), KindName(ob.NodeStyle));
        entry.insert(QStringLiteral("file"), DocumentFileName(fromGbk(ob.Mc), ob.ID, ob.NodeStyle));
    }
    return entry;
}

// The entries of a list as JSON, with their children when recursive.
QJsonArray listJson(const tcxlist* list, const QStringList& above, bool recursive) {
    QJsonArray entries;
    for (int i = 0; list && i < list->Count(); ++i) {
        const auto* ob = dynamic_cast<const TCodeOb*>(list->at(i));
        if (!ob)
            continue;
        const QStringList path = QStringList(above) << fromGbk(ob->Mc);
        QJsonObject entry = entryJson(path, *ob);
        // Unlike collect, the tree is kept: a folder's contents nest under "children" instead of
        // following it as rows.
        if (recursive && ob->NodeStyle == TDocType::DtFolder)
            entry.insert(QStringLiteral("children"), listJson(ob->ChildList.get(), path, true));
        entries.append(entry);
    }
    return entries;
}

} // namespace

int runLibraries(Cli& cli) {
    if (!cli.args.isEmpty())
        return usage();
    // The ledger lies at a fixed place in the data folder, and each library it names is looked for
    // beside it as NAME.xxk.
    const QString ledgerFile = cli.appPath + QStringLiteral("信息库文件/XxkList.orr");
    TGcList ledger;
    QString why;
    // A data folder without a ledger has no libraries yet.
    if (QFileInfo::exists(ledgerFile) && !loadStored(ledger, ledgerFile, cli.prompts, why))
        return fail(why);
    QJsonArray libraries;
    struct Line {
        QString name, created, documents, size;
    };
    // The header is the first line, so it goes through the same width and padding as the rows and
    // the columns line up.
    std::vector<Line> lines{{QStringLiteral("NAME"), QStringLiteral("CREATED"),
                             QStringLiteral("DOCUMENTS"), QStringLiteral("BYTES")}};
    for (int i = 0; i < ledger.Count(); ++i) {
        const TGcOb* entry = ledger.GetObject(i);
        if (!entry)
            continue;
        const QString name = fromGbk(entry->Mc);
        const LibraryArg library = libraryArg(cli, cli.appPath + QStringLiteral("信息库文件/") +
                                                       name + QStringLiteral(".xxk"));
        QJsonObject json{{QStringLiteral("name"), name},
                         {QStringLiteral("created"), dateText(entry->CreDate)},
                         {QStringLiteral("file"), library.file}};
        tcxlist records;
        QString unread;
        // Loading is tried only for a non-empty plain file name; when it is skipped, unread stays
        // empty, and that is what selects the "no file name" error below.
        const bool read = IsPlainFileName(name) && !name.isEmpty() &&
                          loadStored(records, library.file, cli.prompts, unread);
        // The -1 is never printed: an unread library shows null in JSON and "?" in the table.
        const qint64 count = read ? qint64(ListDocuments(&records).size()) : -1;
        // Bytes are counted even when the library could not be read.
        const qint64 bytes = bytesOnDisk(library);
        json.insert(QStringLiteral("documents"), read ? QJsonValue(count) : QJsonValue());
        json.insert(QStringLiteral("bytes"), bytes);
        if (!read)
            json.insert(QStringLiteral("error"),
                        unread.isEmpty() ? QStringLiteral("the name is no file name") : unread);
        libraries.append(json);
        lines.push_back({name, dateText(entry->CreDate),
                         read ? QString::number(count) : QStringLiteral("?"),
                         QString::number(bytes)});
    }
    if (cli.json) {
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("ledger"), ledgerFile},
                                            {QStringLiteral("libraries"), libraries}}));
        return kDone;
    }
    // The name column is the widest name plus two spaces, the header's "NAME" included; names of
    // widths 4 and 9 give 11.
    int width = 0;
    for (const Line& line : lines)
        width = std::max(width, displayWidth(line.name) + 2);
    for (const Line& line : lines)
        say(padded(line.name, width) + padded(line.created, 21) +
            line.documents.rightJustified(10) + line.size.rightJustified(14));
    return kDone;
}

int runLs(Cli& cli) {
    const bool longFlag = cli.takeFlag("--recursive");
    // takeFlag("-R") is called before the || looks at longFlag, so both spellings are always taken
    // out of the arguments before they are counted.
    const bool recursive = cli.takeFlag("-R") || longFlag;
    if (cli.args.size() != 1 && cli.args.size() != 2)
        return usage();
    const LibraryArg library = libraryArg(cli, cli.args[0]);
    TCodeList records;
    QString why;
    if (!loadStored(records, library.file, cli.prompts, why))
        return fail(why);
    const std::optional<QStringList> names =
        SplitLibraryPath(cli.args.size() == 2 ? cli.args[1] : QString());
    if (!names)
        return fail(
            QStringLiteral("%1: a backslash escapes only \"/\" and \"\\\"").arg(cli.args[1]),
            kPartly);
    // An ambiguous path and one that finds nothing both end with kPartly, naming the part of the
    // path reached.
    const FoundNode found = FindLibraryNode(records, *names);
    if (found.error != FoundNode::Error::None)
        return fail(
            QStringLiteral("%1: %2").arg(JoinLibraryPath(found.at),
                                         found.error == FoundNode::Error::Ambiguous
                                             ? QStringLiteral("names more than one node")
                                             : QStringLiteral("no such folder or document")),
            kPartly);
    const LibraryNode& node = found.node;
    // A document lists itself; a folder what it holds.
    const tcxlist* list = node.isTop() ? &records : node.record->ChildList.get();
    QStringList above = *names;
    // For a document, above and list move to the folder holding it; both output branches below
    // still use the full names and the record itself, so it lists only itself.
    if (!node.isFolder()) {
        above.removeLast();
        list = node.list;
    }
    if (cli.json) {
        QJsonArray entries;
        if (node.isFolder()) {
            entries = listJson(list, above, recursive);
        } else {
            entries.append(entryJson(*names, *node.record));
        }
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), library.file},
                                            {QStringLiteral("path"), JoinLibraryPath(*names)},
                                            {QStringLiteral("entries"), entries}}));
        return kDone;
    }
    std::vector<Row> rows;
    if (node.isFolder())
        collect(list, above, recursive, rows);
    else
        rows.push_back({*names, node.record});
    // The path column is the widest joined path plus the one space padded on at the next loop.
    int pathWidth = 0;
    for (const Row& row : rows)
        pathWidth = std::max(pathWidth, displayWidth(JoinLibraryPath(row.path)));
    for (const Row& row : rows) {
        const TCodeOb& ob = *row.record;
        QString line = padded(JoinLibraryPath(row.path), pathWidth + 1);
        if (ob.NodeStyle == TDocType::DtFolder) {
            line += QStringLiteral("folder");
        } else {
            const QString file = DocumentFileName(fromGbk(ob.Mc), ob.ID, ob.NodeStyle);
            // Kind is padded to 7 columns and the ID right-aligned in 10, so IDs line up whatever
            // the kind's name.
            line += padded(KindName(ob.NodeStyle), 7) + QString::number(ob.ID).rightJustified(10) +
                    u' ' + file;
        }
        // trimmed drops padding left at either end, such as the trailing spaces after a short
        // final field.
        say(line.trimmed());
    }
    return kDone;
}
