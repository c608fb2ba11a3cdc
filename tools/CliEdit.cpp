// The folder and document commands: mkdir, rm, mv and rename, with the library window's rules
// and refusals. Each changes the records, saves them atomically, and only then lets go of the
// files it replaced or deleted (LibraryEdit), so that a run killed at any moment leaves every
// saved record with its file.
#include "CliCommon.h"

#include "DocImport.h"
#include "FileUtils.h"
#include "Gbk.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString windowText(const char* text) {
    return QCoreApplication::translate("TTxtFrm", text);
}

// The documents of record and below it.
QList<DocKey> documentsIn(const TCodeOb& record) {
    if (record.NodeStyle != TDocType::DtFolder)
        return {DocKey{fromGbk(record.Mc), record.ID, record.NodeStyle}};
    return record.ChildList ? DocumentsOf(*record.ChildList) : QList<DocKey>();
}

// The path of node as given, in its one written form.
QString pathText(const QString& given) {
    return JoinLibraryPath(SplitLibraryPath(given).value_or(QStringList()));
}

int refuse(const QString& path, const QString& message) {
    return fail(path.isEmpty() ? message : path + QStringLiteral(": ") + message, kPartly);
}

} // namespace

int runMkdir(Cli& cli) {
    if (cli.args.size() != 2)
        return usage();
    const std::optional<QStringList> names = SplitLibraryPath(cli.args[1]);
    if (!names || names->isEmpty())
        return fail(QStringLiteral("%1: no folder path").arg(cli.args[1]), kPartly);
    LibraryEdit edit;
    if (!edit.open(cli, cli.args[0], QCoreApplication::translate("LibraryLock", "修改")))
        return kNothing;
    QStringList made;
    if (!MakeFolderPath(edit.records, *names, made))
        return kPartly;
    if (!made.isEmpty() && !edit.save(true))
        return kNothing;
    if (cli.json) {
        QJsonArray json;
        for (const QString& folder : std::as_const(made))
            json.append(folder);
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), edit.where.file},
                                            {QStringLiteral("folders"), json}}));
    } else if (made.isEmpty()) {
        say(QStringLiteral("exists   ") + JoinLibraryPath(*names));
    } else {
        for (const QString& folder : std::as_const(made))
            say(QStringLiteral("folder   ") + folder);
    }
    return kDone;
}

int runRm(Cli& cli) {
    const bool longFlag = cli.takeFlag("--recursive");
    const bool recursive = cli.takeFlag("-r") || longFlag;
    const bool toTrash = !cli.takeFlag("--no-trash");
    if (cli.args.size() != 2)
        return usage();
    LibraryEdit edit;
    if (!edit.open(cli, cli.args[0], QCoreApplication::translate("LibraryLock", "删除")))
        return kNothing;
    const std::optional<LibraryNode> node = FindPath(edit.records, cli.args[1]);
    if (!node)
        return kPartly;
    const QString path = pathText(cli.args[1]);
    if (node->isTop())
        return refuse(path, windowText("根结点不充许删除！"));
    TCodeOb& record = *node->record;
    if (record.NodeStyle == TDocType::DtFolder && record.ChildList &&
        record.ChildList->Count() > 0 && !recursive)
        return refuse(path, QStringLiteral("the folder is not empty (--recursive removes it "
                                           "with everything in it)"));
    const QList<DocKey> documents = documentsIn(record);
    QJsonArray files;
    int held = 0;   // files taken out of the document folder
    int failed = 0; // files that could not be
    for (const DocKey& doc : documents) {
        if (const std::optional<QString> heldAs = edit.hold(doc)) {
            if (!heldAs->isEmpty()) {
                ++held;
                files.append(DocumentFileName(doc));
            }
        } else {
            ++failed;
            complain(DocumentFileName(doc) + QStringLiteral(": ") + windowText("删除文件出错！"));
        }
    }
    node->list->DeleteOb(node->index);
    if (!edit.save(toTrash))
        return kNothing;
    // What became of this run's files: gone (to the trash, or for good), or held still
    // where the trash could not take them.
    const QStringList& kept = edit.untrashed();
    const int gone = held - int(kept.size());
    if (cli.json)
        printJson(
            QJsonDocument(QJsonObject{{QStringLiteral("library"), edit.where.file},
                                      {QStringLiteral("removed"), path},
                                      {QStringLiteral("files"), files},
                                      {QStringLiteral("trash"), toTrash && kept.isEmpty()},
                                      {QStringLiteral("held"), QJsonArray::fromStringList(kept)}}));
    else
        say(QStringLiteral("removed  %1 (%2 document files %3)")
                .arg(path)
                .arg(gone)
                .arg(toTrash ? QStringLiteral("to the trash") : QStringLiteral("removed")));
    return failed == 0 ? kDone : kPartly;
}

int runMv(Cli& cli) {
    if (cli.args.size() != 3)
        return usage();
    LibraryEdit edit;
    if (!edit.open(cli, cli.args[0], QCoreApplication::translate("LibraryLock", "修改")))
        return kNothing;
    const std::optional<LibraryNode> source = FindPath(edit.records, cli.args[1]);
    const std::optional<LibraryNode> target =
        source ? FindPath(edit.records, cli.args[2]) : std::nullopt;
    if (!source || !target)
        return kPartly;
    const QStringList from = SplitLibraryPath(cli.args[1]).value_or(QStringList());
    const QStringList to = SplitLibraryPath(cli.args[2]).value_or(QStringList());
    if (source->isTop())
        return refuse(JoinLibraryPath(from), windowText("跟节点不允许操作"));
    if (!target->isFolder())
        return refuse(JoinLibraryPath(to), QStringLiteral("is a document, not a folder"));
    // Paths name one node each, so the target lies in the source's subtree exactly when the
    // source's path begins the target's.
    if (to.mid(0, from.size()) == from)
        return refuse(JoinLibraryPath(to), windowText("目录不能拖动到自己的子目录下 !\n\n"
                                                      "请重新选择拖动位置 !")
                                               .simplified());
    if (!FitsAtDepth(target->depth + 1, NestedLists(*source->record)))
        return refuse(JoinLibraryPath(to), TooDeepMessage());
    // The record itself moves, with its identifiers and child lists: no file changes.
    std::unique_ptr<TCxOb> moved = source->list->TakeOb(source->index);
    tcxlist& children = ChildrenOf(edit.records, *target);
    children.AddOb(std::move(moved));
    if (!edit.save(true))
        return kNothing;
    const QString arrived = JoinLibraryPath(QStringList(to) << from.last());
    if (cli.json)
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), edit.where.file},
                                            {QStringLiteral("from"), JoinLibraryPath(from)},
                                            {QStringLiteral("to"), arrived}}));
    else
        say(QStringLiteral("moved    %1 -> %2").arg(JoinLibraryPath(from), arrived));
    return kDone;
}

int runRename(Cli& cli) {
    if (cli.args.size() != 3)
        return usage();
    LibraryEdit edit;
    if (!edit.open(cli, cli.args[0], QCoreApplication::translate("LibraryLock", "更名")))
        return kNothing;
    const std::optional<LibraryNode> node = FindPath(edit.records, cli.args[1]);
    if (!node)
        return kPartly;
    const QStringList from = SplitLibraryPath(cli.args[1]).value_or(QStringList());
    if (node->isTop())
        return refuse(QString(), windowText("根目录不允许修改！"));
    const QString newName = cli.args[2];
    if (newName.trimmed().isEmpty())
        return refuse(JoinLibraryPath(from), QStringLiteral("the new name is blank"));
    TCodeOb& record = *node->record;
    QString stored = newName;
    if (record.NodeStyle == TDocType::DtFolder) {
        if (!IsAcceptedFolderName(newName))
            return refuse(JoinLibraryPath(from), illegalCharMessage());
    } else {
        if (!IsDocumentName(newName))
            return refuse(JoinLibraryPath(from), illegalCharMessage());
        if (!DocumentNameFits(newName, record.NodeStyle))
            return refuse(JoinLibraryPath(from), windowText("文档名称太长，请使用较短的名称！"));
        // The name as it reads back from the library file, so the file keeps matching.
        stored = fromGbk(toGbk(newName));
    }
    const QString clash = CaseOnlyClash(node->list, &record, stored, record.NodeStyle);
    if (!clash.isEmpty())
        return refuse(JoinLibraryPath(from), CaseOnlyClashMessage(clash));
    if (record.NodeStyle != TDocType::DtFolder) {
        QString why;
        if (!edit.renameFile({fromGbk(record.Mc), record.ID, record.NodeStyle},
                             {stored, record.ID, record.NodeStyle}, why))
            return refuse(JoinLibraryPath(from), windowText("重命名文件失败！") + u' ' + why);
    }
    record.Mc = toGbk(stored);
    if (!edit.save(true))
        return kNothing;
    QStringList to = from;
    to.last() = stored;
    if (cli.json)
        printJson(QJsonDocument(QJsonObject{{QStringLiteral("library"), edit.where.file},
                                            {QStringLiteral("from"), JoinLibraryPath(from)},
                                            {QStringLiteral("to"), JoinLibraryPath(to)}}));
    else
        say(QStringLiteral("renamed  %1 -> %2").arg(JoinLibraryPath(from), JoinLibraryPath(to)));
    return kDone;
}
