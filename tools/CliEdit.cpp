// The folder and document commands: mkdir, rm, mv, cp and rename. Each turns its arguments
// into a change of the library engine (LibraryEditor, on an OpenLibrary), says the engine's
// refusals, and saves: the records atomically, and only then the files the change replaced
// or deleted let go, so that a run killed at any moment leaves every saved record with its
// file.
#include "CliCommon.h"

#include "DocFiles.h"
#include "EditStep.h"
#include "FileUtils.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

// The path of node as given, in its one written form.
QString pathText(const QString& given) {
    return JoinLibraryPath(SplitLibraryPath(given).value_or(QStringList()));
}

QString lockAction(const char* action) {
    return QCoreApplication::translate("LibraryLock", action);
}

// The files of the documents at and below record that are in the document folder.
QStringList filesIn(const TCxOb* record, const QString& docFolder) {
    QStringList files;
    edit::forSubtree(record, [&](const TCxOb* r) {
        const QString file = edit::fileOf(r);
        if (!file.isEmpty() && FileOrLinkExists(docFolder + file))
            files << file;
    });
    return files;
}

// The paths of mv and cp: the node that goes and the folder it goes into.
struct FromTo {
    LibraryNode source;
    LibraryNode target;
    QStringList from; // their names
    QStringList to;
};

// Opens the library of "LIBRARY PATH NEWPARENT" and finds both nodes; nullopt, having said
// why and set status, when it cannot.
std::optional<FromTo> openFromTo(Cli& cli, OpenLibrary& library, int& status) {
    status = kNothing;
    if (!openLibrary(library, cli, cli.args[0], lockAction("修改")))
        return std::nullopt;
    status = kPartly;
    const std::optional<LibraryNode> source = FindPath(library.Records(), cli.args[1]);
    const std::optional<LibraryNode> target =
        source ? FindPath(library.Records(), cli.args[2]) : std::nullopt;
    if (!source || !target)
        return std::nullopt;
    FromTo paths{*source, *target, SplitLibraryPath(cli.args[1]).value_or(QStringList()),
                 SplitLibraryPath(cli.args[2]).value_or(QStringList())};
    if (!source->isTop() && !target->isFolder()) {
        fail(JoinLibraryPath(paths.to) + QStringLiteral(": is a document, not a folder"), kPartly);
        return std::nullopt;
    }
    return paths;
}

} // namespace

int runMkdir(Cli& cli) {
    if (cli.args.size() != 2)
        return usage();
    const std::optional<QStringList> names = SplitLibraryPath(cli.args[1]);
    if (!names || names->isEmpty())
        return fail(QStringLiteral("%1: no folder path").arg(cli.args[1]), kPartly);
    OpenLibrary library;
    if (!openLibrary(library, cli, cli.args[0], lockAction("修改")))
        return kNothing;
    QStringList made;
    if (!MakeFolderPath(library, *names, made))
        return kPartly;
    if (!made.isEmpty() && !saveLibrary(library, true))
        return kNothing;
    if (cli.json) {
        QJsonArray json;
        for (const QString& folder : std::as_const(made))
            json.append(folder);
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), library.Where().file},
                                            {QStringLiteral("folders"), json}}));
    } else if (made.isEmpty()) {
        say(QStringLiteral("exists   ") + JoinLibraryPath(*names));
    } else {
        for (const QString& folder : std::as_const(made))
            say(QStringLiteral("folder   ") + folder);
    }
    return kDone;
}

// rm of one path or several: one delete of them all (a path inside another goes with that
// one), and one save.
int runRm(Cli& cli) {
    const bool longFlag = cli.takeFlag("--recursive");
    const bool recursive = cli.takeFlag("-r") || longFlag;
    const bool toTrash = !cli.takeFlag("--no-trash");
    if (cli.args.size() < 2)
        return usage();
    OpenLibrary library;
    if (!openLibrary(library, cli, cli.args[0], lockAction("删除")))
        return kNothing;
    std::vector<RecordPath> paths;
    std::map<RecordPath, QString> written; // each path as the command line writes it
    for (qsizetype i = 1; i < cli.args.size(); ++i) {
        const std::optional<LibraryNode> node = FindPath(library.Records(), cli.args[i]);
        if (!node)
            return kPartly;
        const QString path = pathText(cli.args[i]);
        const TCodeOb* record = node->record;
        if (record && record->NodeStyle == TDocType::DtFolder && record->ChildList &&
            record->ChildList->Count() > 0 && !recursive)
            return fail(path + QStringLiteral(": the folder is not empty (--recursive removes "
                                              "it with everything in it)"),
                        kPartly);
        paths.push_back(node->path);
        written.emplace(node->path, path);
    }
    // What each path's documents have in the document folder: the files the delete holds.
    const QString docFolder = library.Where().docFolder;
    std::vector<RecordPath> tops = LibraryEditor::Tops(paths);
    std::erase_if(tops, [](const RecordPath& p) { return p.empty(); });
    std::vector<QStringList> files;
    for (const RecordPath& path : tops)
        files.push_back(filesIn(edit::anyRecordAt(&library.Records(), path), docFolder));

    const EditOutcome out = library.Editor().Remove(paths);
    if (!out.done()) // the top among the paths: everything lies inside it
        return refuse(QString(), *out.refused);
    for (const QString& file : out.unheld) {
        complain(file + QStringLiteral(": ") + rules::fileNotDeleted());
        for (QStringList& list : files)
            list.removeAll(file);
    }
    if (!saveLibrary(library, toTrash))
        return kNothing;

    // What became of this run's files: gone (to the trash, or for good), or held still where
    // the trash could not take them (a held name numbered "~N" after one held before).
    const QStringList& kept = library.Untrashed();
    QSet<QString> keptFiles;
    for (QString held : kept)
        keptFiles.insert(held.remove(QRegularExpression(QStringLiteral("~\\d+$"))));
    if (cli.json) {
        QJsonArray allFiles, removed;
        for (size_t i = 0; i < tops.size(); ++i) {
            removed.append(written[tops[i]]);
            for (const QString& file : std::as_const(files[i]))
                allFiles.append(file);
        }
        QJsonObject json{{QStringLiteral("library"), library.Where().file},
                         {QStringLiteral("files"), allFiles},
                         {QStringLiteral("trash"), toTrash && kept.isEmpty()},
                         {QStringLiteral("held"), QJsonArray::fromStringList(kept)}};
        // One path given: its path; several: the paths removed, in tree order.
        if (cli.args.size() == 2)
            json.insert(QStringLiteral("removed"), written.begin()->second);
        else
            json.insert(QStringLiteral("removed"), removed);
        printJson(QJsonDocument(json));
    } else {
        for (size_t i = 0; i < tops.size(); ++i) {
            const qsizetype gone =
                std::count_if(files[i].begin(), files[i].end(),
                              [&](const QString& f) { return !keptFiles.contains(f); });
            say(QStringLiteral("removed  %1 (%2 document files %3)")
                    .arg(written[tops[i]])
                    .arg(gone)
                    .arg(toTrash ? QStringLiteral("to the trash") : QStringLiteral("removed")));
        }
    }
    return out.unheld.isEmpty() ? kDone : kPartly;
}

namespace {

// mv and cp: the record at PATH, or a copy of it, at the end of the folder NEWPARENT. A copy's
// documents each get a new identifier and a copy of its file.
int moveOrCopy(Cli& cli, bool copy) {
    if (cli.args.size() != 3)
        return usage();
    OpenLibrary library;
    int status = kDone;
    const std::optional<FromTo> paths = openFromTo(cli, library, status);
    if (!paths)
        return status;
    const auto& [source, target, from, to] = *paths;
    LibraryEditor& editor = library.Editor();
    const EditOutcome out = copy ? editor.CopyInto({source.path}, target.path)
                                 : editor.MoveInto({source.path}, target.path);
    if (!out.done())
        return refuse(JoinLibraryPath(source.isTop() || copy ? from : to), *out.refused);
    if (!saveLibrary(library, true))
        return kNothing;
    const QString arrived = JoinLibraryPath(QStringList(to) << from.last());
    QJsonObject json{{QStringLiteral("library"), library.Where().file},
                     {QStringLiteral("from"), JoinLibraryPath(from)},
                     {QStringLiteral("to"), arrived}};
    QString line = QStringLiteral("moved    %1 -> %2").arg(JoinLibraryPath(from), arrived);
    if (copy) {
        QJsonArray files;
        edit::forSubtree(edit::anyRecordAt(&library.Records(), out.at.front()),
                         [&files](const TCxOb* r) {
                             if (const QString file = edit::fileOf(r); !file.isEmpty())
                                 files.append(file);
                         });
        json.insert(QStringLiteral("files"), files);
        line = QStringLiteral("copied   %1 -> %2 (%3 document files copied)")
                   .arg(JoinLibraryPath(from), arrived)
                   .arg(files.size());
    }
    if (!out.uncopied.isEmpty())
        json.insert(QStringLiteral("uncopied"), QJsonArray::fromStringList(out.uncopied));
    if (cli.json)
        printJson(QJsonDocument(json));
    else
        say(line);
    // The documents whose files could not be copied were left out of the copy, as the
    // window's paste leaves them out: said, and the run counts as partly done.
    if (!out.uncopied.isEmpty()) {
        complain(JoinLibraryPath(from) + QStringLiteral(": ") +
                 rules::filesNotCopied(out.uncopied).replace(u'\n', u' '));
        return kPartly;
    }
    return kDone;
}

} // namespace

int runMv(Cli& cli) {
    return moveOrCopy(cli, false);
}

int runCp(Cli& cli) {
    return moveOrCopy(cli, true);
}

int runRename(Cli& cli) {
    if (cli.args.size() != 3)
        return usage();
    OpenLibrary library;
    if (!openLibrary(library, cli, cli.args[0], lockAction("更名")))
        return kNothing;
    // The run saves at once: until then the saved records keep finding the old name.
    library.KeepOldNames(true);
    const std::optional<LibraryNode> node = FindPath(library.Records(), cli.args[1]);
    if (!node)
        return kPartly;
    const QStringList from = SplitLibraryPath(cli.args[1]).value_or(QStringList());
    const QString newName = cli.args[2];
    if (!node->isTop() && newName.trimmed().isEmpty())
        return fail(JoinLibraryPath(from) + QStringLiteral(": the new name is blank"), kPartly);
    const EditOutcome out = library.Editor().Rename(node->path, newName);
    if (out.refused && !out.refused->message.isEmpty())
        return refuse(node->isTop() ? QString() : JoinLibraryPath(from), *out.refused);
    // No refusal and nothing done: the name it has already.
    if (out.done() && !saveLibrary(library, true))
        return kNothing;
    QStringList to = from;
    to.last() = fromGbk(node->record->Mc);
    if (cli.json)
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), library.Where().file},
                                            {QStringLiteral("from"), JoinLibraryPath(from)},
                                            {QStringLiteral("to"), JoinLibraryPath(to)}}));
    else
        say(QStringLiteral("renamed  %1 -> %2").arg(JoinLibraryPath(from), JoinLibraryPath(to)));
    return kDone;
}
