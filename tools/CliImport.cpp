// import: files and folders into a library, by the rules of the library window's imports
// (DocImport.h): a folder becomes a folder of the library holding what it holds, a file of a
// kind the library keeps a document named after it, with the next identifier of the
// library's counter and a copy of its own in the document folder. The records are saved once,
// after every copy: a run that is killed leaves copies no record names, never a record
// without its file.
#include "CliCommon.h"

#include "DocImport.h"
#include "DuplicateCheck.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryPaths.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <system_error>
#include <thread>
#include <vector>

namespace {

// Why a file was left out: a word for scripts and a line for people.
struct Skip {
    QString source;
    QString reason;
    QString message;
};

QString reasonOf(ImportedFile::Outcome outcome) {
    switch (outcome) {
    case ImportedFile::Outcome::NotDocument:
        return QStringLiteral("kind");
    case ImportedFile::Outcome::Hidden:
        return QStringLiteral("hidden");
    case ImportedFile::Outcome::Link:
        return QStringLiteral("link");
    case ImportedFile::Outcome::Unreadable:
        return QStringLiteral("unreadable");
    case ImportedFile::Outcome::Undecodable:
        return QStringLiteral("encoding");
    case ImportedFile::Outcome::BadName:
        return QStringLiteral("name");
    case ImportedFile::Outcome::TooLong:
        return QStringLiteral("long");
    case ImportedFile::Outcome::Duplicate:
        return QStringLiteral("duplicate");
    case ImportedFile::Outcome::Failed:
        return QStringLiteral("copy");
    case ImportedFile::Outcome::NoIdentifier:
        return QStringLiteral("identifier");
    case ImportedFile::Outcome::Added:
        break;
    }
    return QString();
}

// The library paths of the records below record (at path), by record.
void pathsBelow(const TCodeOb& record, const QStringList& path,
                QHash<const TCodeOb*, QStringList>& paths) {
    paths.insert(&record, path);
    for (int i = 0; record.ChildList && i < record.ChildList->Count(); ++i)
        if (const auto* child = dynamic_cast<const TCodeOb*>(record.ChildList->at(i)))
            pathsBelow(*child, QStringList(path) << fromGbk(child->Mc), paths);
}

} // namespace

int runImport(Cli& cli) {
    bool missing = false;
    const QString intoText = cli.takeValue("--into", &missing).value_or(QString());
    const bool allowDuplicates = cli.takeFlag("--allow-duplicates");
    if (missing || cli.args.size() < 2)
        return usage();
    const std::optional<QStringList> intoNames = SplitLibraryPath(intoText);
    if (!intoNames)
        return fail(QStringLiteral("%1: a backslash escapes only \"/\" and \"\\\"").arg(intoText));
    const QString library = cli.args.takeFirst();

    // The sources are read (each folder listed once, for the depth check, the duplicate check
    // and the walk) while the library is locked and loaded: how deep each one goes, -1 for
    // one that is not there.
    const QStringList given = cli.args;
    ImportListing listing;
    std::vector<int> nested(size_t(given.size()), -1);
    const auto readSources = [&given, &listing, &nested] {
        for (qsizetype i = 0; i < given.size(); ++i) {
            const QFileInfo info(given.at(i));
            if (info.exists() || info.isSymLink())
                nested[size_t(i)] = NestedImportFolders(info, &listing);
        }
    };
    std::jthread reading;
    try {
        reading = std::jthread(readSources);
    } catch (const std::system_error&) {
        readSources(); // no thread to be had
    }
    OpenLibrary edit;
    const bool opened =
        openLibrary(edit, cli, library, QCoreApplication::translate("LibraryLock", "修改"));
    if (reading.joinable())
        reading.join();
    if (!opened)
        return kNothing;
    QStringList made;
    const std::optional<LibraryNode> into = MakeFolderPath(edit, *intoNames, made);
    if (!into)
        return kNothing;

    std::vector<Skip> skipped;
    QList<QFileInfo> sources;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString& arg = given.at(i);
        if (nested[size_t(i)] < 0)
            skipped.push_back({arg, QStringLiteral("missing"), QStringLiteral("no such file")});
        else if (!FitsAtDepth(into->depth + 1, nested[size_t(i)]))
            skipped.push_back({arg, QStringLiteral("depth"), rules::tooDeep()});
        else
            sources << QFileInfo(arg);
    }

    // The duplicate check of the window's imports: files whose content the library holds are
    // left out unless asked for.
    ImportOptions options;
    options.listing = &listing;
    // The copies are made on threads of their own while the walk goes on: a run waits for
    // all of them anyway before it saves.
    options.onThreads = true;
    QHash<QString, QString> sameAs;
    if (!allowDuplicates) {
        TDuplicateCheck check(&edit.Records(), edit.Where().docFolder, edit.Where().name);
        for (const QFileInfo& info : std::as_const(sources))
            for (const QString& file : DocumentsToImport(info, &listing)) {
                const std::vector<TDuplicateCheck::Match> found = check.Find(file);
                if (found.empty())
                    continue;
                options.skip.insert(file);
                sameAs.insert(file,
                              found.front().place + QStringLiteral(" / ") + found.front().name);
            }
    }

    const ImportOutcome import = edit.Editor().Import(sources, into->path, -1, std::move(options));
    if (!import.placed.done())
        return refuse(JoinLibraryPath(*intoNames), *import.placed.refused);
    QHash<const TCodeOb*, QStringList> paths;
    for (const RecordPath& at : import.placed.at)
        if (const TCodeOb* record = edit::recordAt(&edit.Records(), at))
            pathsBelow(*record, QStringList(*intoNames) << fromGbk(record->Mc), paths);

    int added = 0;
    for (const ImportedFile& file : import.files) {
        if (file.outcome == ImportedFile::Outcome::Added) {
            ++added;
            continue;
        }
        QString message;
        switch (file.outcome) {
        case ImportedFile::Outcome::NotDocument:
            message = QStringLiteral("not a kind the library keeps");
            break;
        case ImportedFile::Outcome::Hidden:
            message = QStringLiteral("a hidden folder: what it holds is not imported");
            break;
        case ImportedFile::Outcome::Link:
            message =
                QStringLiteral("a symbolic link: not followed (name its target to import it)");
            break;
        case ImportedFile::Outcome::Unreadable:
            message = QStringLiteral("the folder cannot be read: %1").arg(file.why);
            break;
        case ImportedFile::Outcome::Undecodable:
            message = QStringLiteral("its name is not UTF-8, the system's encoding");
            if (!file.why.isEmpty())
                message += QStringLiteral(" (read as GBK: %1; renamed so, it can be imported)")
                               .arg(file.why);
            break;
        case ImportedFile::Outcome::BadName:
            message = illegalCharMessage();
            break;
        case ImportedFile::Outcome::TooLong:
            message = QCoreApplication::translate("TTxtFrm", "文档名称太长，请使用较短的名称！");
            break;
        case ImportedFile::Outcome::Duplicate:
            message = QStringLiteral("same content as %1 (--allow-duplicates imports it)")
                          .arg(sameAs.value(file.source));
            break;
        case ImportedFile::Outcome::Failed:
            message = QStringLiteral("the copy failed: %1").arg(file.why);
            break;
        default:
            message = QCoreApplication::translate("TTxtFrm",
                                                  "信息库的文档编号已经用完，不能再增加文档！");
        }
        skipped.push_back({file.source, reasonOf(file.outcome), message});
    }

    if (added == 0 && made.isEmpty()) {
        edit.LeaveUnchanged();
    } else if (!saveLibrary(edit, true)) {
        return kNothing; // the save took back the records and their copies
    }

    if (cli.json) {
        QJsonArray addedJson, skippedJson, madeJson;
        for (const ImportedFile& file : import.files)
            if (file.outcome == ImportedFile::Outcome::Added)
                addedJson.append(
                    QJsonObject{{QStringLiteral("source"), file.source},
                                {QStringLiteral("path"), JoinLibraryPath(paths.value(file.record))},
                                {QStringLiteral("id"), file.id},
                                {QStringLiteral("kind"), KindName(file.kind)},
                                {QStringLiteral("file"), file.file}});
        for (const Skip& skip : skipped)
            skippedJson.append(QJsonObject{{QStringLiteral("source"), skip.source},
                                           {QStringLiteral("reason"), skip.reason},
                                           {QStringLiteral("message"), skip.message}});
        for (const QString& folder : std::as_const(made))
            madeJson.append(folder);
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), edit.Where().file},
                                            {QStringLiteral("into"), JoinLibraryPath(*intoNames)},
                                            {QStringLiteral("folders"), madeJson},
                                            {QStringLiteral("added"), addedJson},
                                            {QStringLiteral("skipped"), skippedJson}}));
    } else {
        // One line per folder and file, written at once.
        QString lines;
        for (const QString& folder : std::as_const(made))
            lines += QStringLiteral("folder   ") + folder + u'\n';
        for (const ImportedFile& file : import.files)
            if (file.outcome == ImportedFile::Outcome::Added)
                lines += QStringLiteral("added    ") + JoinLibraryPath(paths.value(file.record)) +
                         u' ' + file.file + QStringLiteral(" <- ") + file.source + u'\n';
        for (const Skip& skip : skipped)
            lines += QStringLiteral("skipped  %1: %2\n").arg(skip.source, skip.message);
        say(lines + QStringLiteral("%1 added, %2 skipped").arg(added).arg(skipped.size()));
    }
    if (skipped.empty())
        return kDone;
    return added > 0 ? kPartly : kNothing;
}
