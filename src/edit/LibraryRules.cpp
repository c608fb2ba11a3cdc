/*
 * Supplies the library window's notice texts, each looked up through the window's translation
 * context, and the checks that turn a bad name or too deep a nesting into a Refusal carrying one
 * of those texts. The name checks run in a fixed order (accepted characters, then length for
 * documents, then a case-only clash with a sibling), so the first rule broken is the one reported.
 * deleteQuestion builds its wording from the records' document counts and the trash choice.
 */
#include "LibraryRules.h"

#include "DocImport.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryPaths.h"

#include <QCoreApplication>

namespace {

// The texts are the library window's: they keep its translations.
QString tr(const char* text) {
    return QCoreApplication::translate("TTxtFrm", text);
}

} // namespace

namespace rules {

QString caption() {
    return tr("Orra 提示");
}
QString selectNode() {
    return tr("请选择所要操作的结点！");
}
QString rootNotDeleted() {
    return tr("根结点不充许删除！");
}
QString rootNotRenamed() {
    return tr("根目录不允许修改！");
}
QString rootNotMoved() {
    return tr("跟节点不允许操作");
}
QString noFolderBelowDocument() {
    return tr("文件夹不能增加到文档下!");
}
QString noFolderBeforeRoot() {
    return tr("根目录不允许插入文件夹！");
}
QString noFolderBeforeDocument() {
    return tr("文件夹不能插入到文档下！");
}
QString intoOwnSubtree() {
    return tr("目录不能拖动到自己的子目录下 !\n\n请重新选择拖动位置 !");
}
QString tooDeep() {
    return tr("文件夹的层次太深，不能再往下增加！");
}
QString nameTooLong() {
    return tr("文档名称太长，请使用较短的名称！");
}
QString renameFailed() {
    return tr("重命名文件失败！");
}
QString fileNotDeleted() {
    return tr("删除文件出错！");
}

QString rootNotCopied() {
    return tr("对不起!根目录不允许复制!");
}
QString noIdentifierLeft() {
    return tr("信息库的文档编号已经用完，不能再增加文档！");
}

QString filesNotCopied(const QStringList& documents) {
    // Most names one message lists; a longer list ends in "……".
    constexpr int kListed = 20;
    // For example, 25 documents give a heading counting 25, then the first 20 names, then "……" on
    // a line of its own.
    QStringList listed = documents.mid(0, kListed);
    if (documents.size() > kListed)
        listed << QStringLiteral("……");
    return tr("拷贝文件出错！下列 %1 个文档的文件没有拷贝：\n").arg(documents.size()) +
           listed.join(QLatin1Char('\n'));
}

QString deleteQuestion(const QList<const TCxOb*>& records, bool trash) {
    // With several records, one count of documents across all of them replaces the per-record
    // wording below.
    if (records.size() > 1) {
        int documents = 0;
        for (const TCxOb* r : records)
            documents += edit::documentsIn(r);
        return (trash ? tr("删除选中的 %1 项（共 %2 个文档）？相关联文档将移入回收站。")
                      : tr("删除选中的 %1 项（共 %2 个文档）？相关联文档将永久删除，不可恢复。"))
            .arg(records.size())
            .arg(documents);
    }
    const TCxOb* record = records.value(0);
    // An empty list yields an empty question.
    if (!record)
        return QString();
    const QString name = fromGbk(record->Mc);
    if (edit::isDocument(record))
        return trash ? tr("此操作将删除文档“%1”，其文件将移入回收站，请确认是否删除?").arg(name)
                     : tr("此操作将永久删除文档“%1”，不可恢复，请确认是否删除?").arg(name);
    const int documents = edit::documentsIn(record);
    // A folder without documents gets the same question whether or not trash is chosen, since no
    // file goes anywhere.
    if (documents == 0)
        return tr("此操作将删除文件夹“%1”（其中没有文档），请确认是否删除?").arg(name);
    return trash ? tr("此操作将删除文件夹“%1”及其中的 %2 个文档，文档将移入回收站，"
                      "请确认是否删除?")
                       .arg(name)
                       .arg(documents)
                 : tr("此操作将永久删除文件夹“%1”及其中的 %2 个文档，不可恢复，"
                      "请确认是否删除?")
                       .arg(name)
                       .arg(documents);
}

std::optional<Refusal> folderName(const QString& name, const tcxlist* siblings, const TCxOb* self) {
    if (!IsAcceptedFolderName(name))
        return Refusal{illegalCharMessage(), true};
    const QString clash = CaseOnlyClash(siblings, self, name, TDocType::DtFolder);
    if (!clash.isEmpty())
        return Refusal{CaseOnlyClashMessage(clash)};
    return std::nullopt;
}

std::optional<Refusal> documentName(const QString& name, TDocType kind, const tcxlist* siblings,
                                    const TCxOb* self, QString* stored) {
    if (!IsAcceptedDocumentName(name))
        return Refusal{illegalCharMessage(), true};
    // The name as it reads back from the library file, so the file keeps matching.
    *stored = fromGbk(toGbk(name));
    if (!DocumentNameFits(*stored, kind))
        return Refusal{nameTooLong()};
    const QString clash = CaseOnlyClash(siblings, self, *stored, kind);
    if (!clash.isEmpty())
        return Refusal{CaseOnlyClashMessage(clash)};
    return std::nullopt;
}

std::optional<Refusal> fitsBelow(int depth, int nested) {
    // Unlike the name refusals, this one sets error, so it is shown as an error.
    if (!FitsAtDepth(depth, nested))
        return Refusal{tooDeep(), false, true};
    return std::nullopt;
}

} // namespace rules
