// Document commands of the library window: where document files live, how a document gets
// its identifier, importing, blank documents and opening a document.
//
// Every document of a library lies directly in the library's document folder as
// <name>_<ID> and the extension of its kind (DocKinds.h), whatever its place in the tree. Files are
// written at once, while the records and the ID counter reach the library file only when the
// library is saved; the identifier rule therefore steps over files that no saved record knows
// about.
#include "TxtTreeU.h"

#include "AppState.h"
#include "DocDuplicates.h"
#include "DocFiles.h"
#include "DocImport.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

using namespace txtops;

namespace txtops {

// Append commands: the selected folder, or the folder of the selected document.
Place appendPlace(TMyTreeNode* selected) {
    Place place;
    if (!selected)
        return place;
    TMyTreeNode* target = isDocument(recordOf(selected)) ? selected->Parent() : selected;
    if (!target)
        return place;
    // The root needs the library's list; a folder needs its record to hang a list on.
    place.valid = target->Level() == 0 ? target->ChildList != nullptr
                                       : target->ChildList != nullptr || recordOf(target);
    place.parent = target;
    return place;
}

// Adds the document's record at the place through the library engine, which shows its node,
// and advances the library's counter.
TMyTreeNode* addDocument(TTxtFrm& frm, const Place& place, const QString& name, TDocType kind,
                         qint32 id, int selectedImage) {
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(name);
    ob->NodeStyle = kind;
    ob->ID = id;
    std::vector<std::unique_ptr<TCxOb>> records;
    records.push_back(std::move(ob));
    const EditOutcome added = frm.Undo().Editor().AddRecords(
        UndoStack::PathOf(place.parent), place.before ? place.before->Index() : -1,
        std::move(records));
    if (refused(added.refused)) {
        QFile::remove(frm.DocumentPath(name, id, kind)); // no record names it
        return nullptr;
    }
    app().CurCodeList->IncMaxId();
    TMyTreeNode* node = frm.Undo().NodeAt(added.at.front());
    if (node)
        node->SetImages(imageOf(kind), selectedImage);
    return node;
}

bool placeFits(TTxtFrm& frm, const Place& place) {
    return !refused(frm.Undo().Editor().CanAddInto(UndoStack::PathOf(place.parent)));
}

// Shows the new node: an appended document opens its folder, every new one is selected.
void showAdded(const Place& place, TMyTreeNode* node) {
    if (!node)
        return;
    if (!place.before)
        place.parent->SetExpanded(true);
    node->SetSelected(true);
}

} // namespace txtops

namespace {

// Insert commands: before the selected node, which must not be the root.
Place insertPlace(TMyTreeNode* selected) {
    Place place;
    if (!selected || selected->Level() == 0 || !selected->Parent())
        return place;
    place.parent = selected->Parent();
    place.before = selected;
    place.valid = place.parent->ChildList != nullptr;
    return place;
}

// Refuses, saying why, a name for a new document of kind that would not stay a plain file
// name in the document folder, or whose file name would be too long.
bool acceptDocumentName(const QString& name, TDocType kind) {
    if (!isAcceptedDocumentName(name)) {
        showMessage(illegalCharMessage(), QCoreApplication::translate("TTxtFrm", "提示"));
        return false;
    }
    if (!documentNameFits(fromGbk(toGbk(name)), kind)) {
        showMessage(rules::nameTooLong(), caption());
        return false;
    }
    return true;
}

// The name of a new document of kind typed into the input box, as it reads back from the
// library file; nullopt when blank, cancelled or refused.
std::optional<QString> askDocumentName(const QString& prompt, TDocType kind) {
    const std::optional<QString> answer = prompter().inputText(caption(), prompt, QString());
    if (!answer || answer->trimmed().isEmpty() || !acceptDocumentName(*answer, kind))
        return std::nullopt;
    return fromGbk(toGbk(*answer));
}

// Copies source to the new document file. The library's copy must stay writable for the
// application that edits it, whatever the source's permissions.
bool copyDocumentFile(const QString& source, const QString& dest) {
    QDir().mkpath(QFileInfo(dest).absolutePath());
    return CopyDocumentFile(source, dest, CopyMode::NewFile, nullptr, SourceLinks::Follow);
}

// The blank template of the kind: the one in the program's data folder (where the user may
// have put templates of their own), else the one the program ships. The data folder named on
// the command line starts without any.
QString blankTemplate(TDocType kind) {
    const QString name = QStringLiteral("Blank") + DocumentExtension(kind);
    const QString own = app().AppPath + QStringLiteral("SysFile") + QDir::separator() + name;
    if (QFileInfo(own).isFile())
        return own;
    return ProgramDataFile(QStringLiteral("SysFile/") + name);
}

bool copyBlankTemplate(TDocType kind, const QString& dest) {
    const QString source = blankTemplate(kind);
    return !source.isEmpty() && copyDocumentFile(source, dest);
}

// Import of one file chosen in the open dialog, appended or inserted.
void importDocument(TTxtFrm& frm, const Place& place, int selectedImage) {
    if (!place.valid || !placeFits(frm, place))
        return;
    FileRequest request;
    request.filter = ImportFilter();
    // The dialog starts where the last import was made, at first in the user's documents.
    request.directory = app().LastImportDir;
    if (request.directory.isEmpty()) {
        request.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(request.directory).isDir())
            request.directory = QDir::homePath();
    }
    const QString source = prompter().openFileName(request);
    if (source.isEmpty())
        return;
    app().LastImportDir = QFileInfo(source).absolutePath();
    const std::optional<TDocType> kind = DocKindOfFile(source);
    const QString failed = QCoreApplication::translate("TTxtFrm", "导入文件失败，请重新新增文档");
    if (!kind) {
        showMessage(failed, caption(), MsgIcon::Error);
        return;
    }
    if (!acceptDocumentName(DocumentNameOfFile(source), *kind))
        return;
    const std::optional<QSet<QString>> skip = DuplicatesToSkip(frm, {source});
    if (!skip || !skip->isEmpty())
        return;
    const QString name = ImportedName(QFileInfo(source));
    const qint32 id = frm.AllocDocumentId(name, *kind);
    if (id == 0)
        return;
    if (!copyDocumentFile(source, frm.DocumentPath(name, id, *kind))) {
        showMessage(failed, caption(), MsgIcon::Error);
        return;
    }
    showAdded(place, addDocument(frm, place, name, *kind, id, selectedImage));
}

// A new document from the blank template, appended to the target folder. When the template
// cannot be copied nothing is added: a document without its file would only fail later.
void newBlankDocument(TTxtFrm& frm, TDocType kind, const QString& prompt) {
    const Place place = appendPlace(frm.MTV->Selected());
    if (!place.valid || !placeFits(frm, place))
        return;
    const std::optional<QString> name = askDocumentName(prompt, kind);
    if (!name)
        return;
    const qint32 id = frm.AllocDocumentId(*name, kind);
    if (id == 0)
        return;
    if (!copyBlankTemplate(kind, frm.DocumentPath(*name, id, kind))) {
        showMessage(QCoreApplication::translate("TTxtFrm", "拷贝文件出错！"), caption(),
                    MsgIcon::Error);
        return;
    }
    showAdded(place, addDocument(frm, place, *name, kind, id, ImgTree::TickedSheet));
}

// A new document from the blank template, inserted before the selected node. Nothing is
// added when the template cannot be copied.
void insertBlankDocument(TTxtFrm& frm, TDocType kind, const QString& prompt,
                         const QString& failed) {
    const Place place = insertPlace(frm.MTV->Selected());
    if (!place.valid || !placeFits(frm, place))
        return;
    const std::optional<QString> name = askDocumentName(prompt, kind);
    if (!name)
        return;
    const qint32 id = frm.AllocDocumentId(*name, kind);
    if (id == 0)
        return;
    if (!copyBlankTemplate(kind, frm.DocumentPath(*name, id, kind))) {
        showMessage(failed, caption(), MsgIcon::Error);
        return;
    }
    showAdded(place, addDocument(frm, place, *name, kind, id, ImgTree::TickedSheet));
}

} // namespace

QString TTxtFrm::DocumentPath(const QString& name, qint32 id, TDocType kind) const {
    return libraryDocFolder(LibraryName()) + DocumentFileName(name, id, kind);
}

qint32 TTxtFrm::AllocDocumentId(const QString& name, TDocType kind, IdCheck check) {
    TCodeList* list = app().CurCodeList.get();
    if (!list)
        return 0;
    const qint32 id = NextDocumentId(*list, libraryDocFolder(LibraryName()), name, kind,
                                     check == IdCheck::Folder);
    if (id == 0)
        showMessage(rules::noIdentifierLeft(), caption(), MsgIcon::Error);
    return id;
}

void TTxtFrm::LaunchDocument() {
    TMyTreeNode* node = MTV->Selected();
    const TCodeOb* ob = recordOf(node);
    if (!node || node->ID == 0 || !isDocument(ob)) {
        showMessage(tr("不是Office文档节点，Office打不开"), caption(), MsgIcon::Information);
        return;
    }
    if (!CheckDocumentFile())
        return;
    const QString path = DocumentPath(node->Text(), node->ID, ob->NodeStyle);
    if (prompter().openUrl(QUrl::fromLocalFile(path)))
        return;
    // Why, as far as the file tells it, and a way on: the folder that holds the file, in the
    // file manager, where the user can choose another application for it.
    const QFileInfo file(path);
    const QString why = !file.exists()
                            ? tr("文档的文件不存在：\n%1").arg(QDir::toNativeSeparators(path))
                        : !file.isReadable()
                            ? tr("没有读取文档文件的权限：\n%1").arg(QDir::toNativeSeparators(path))
                            : tr("系统中没有能打开%1文件的程序，或该程序未能启动。")
                                  .arg(DocumentExtension(ob->NodeStyle));
    if (showMessage(tr("Office调用失败！") + QStringLiteral("\n\n") + why + QStringLiteral("\n\n") +
                        tr("要在文件管理器中打开文档所在的文件夹吗？"),
                    tr("错误"), MsgIcon::Warning, MbYes | MbNo, MbYes) == MbYes &&
        !prompter().openUrl(QUrl::fromLocalFile(file.absolutePath())))
        showMessage(tr("无法打开文件夹：\n%1").arg(QDir::toNativeSeparators(file.absolutePath())),
                    tr("错误"), MsgIcon::Warning);
}

bool TTxtFrm::CheckDocumentFile() {
    TMyTreeNode* node = MTV->Selected();
    const TCodeOb* ob = recordOf(node);
    if (!isDocument(ob))
        return true;
    // A stored name that would lead out of the document folder names no document of this
    // library, whatever lies at the end of that path.
    if (isSafeDocumentName(node->Text()) &&
        QFileInfo::exists(DocumentPath(node->Text(), node->ID, ob->NodeStyle)))
        return true;
    showMessage(tr("文档文件不存在，或已经损坏！"), caption(), MsgIcon::Error);
    DeleteSelectedNode();
    return false;
}

void TTxtFrm::N_AddTxtClick() {
    importDocument(*this, appendPlace(MTV->Selected()), ImgTree::TickedSheet);
}

void TTxtFrm::N_InsertDocClick() {
    importDocument(*this, insertPlace(MTV->Selected()), ImgTree::BlankSheet);
}

void TTxtFrm::N_NewBlankWordClick() {
    newBlankDocument(*this, TDocType::DtDoc, tr("请输入要新增的Word文档名称"));
}

void TTxtFrm::N_NewBlankXLSClick() {
    newBlankDocument(*this, TDocType::DtXls, tr("请输入要新增的Excel文档名称"));
}

void TTxtFrm::N_NewBlankDocxClick() {
    newBlankDocument(*this, TDocType::DtDocx, tr("请输入要新增的Word文档名称"));
}

void TTxtFrm::N_NewBlankXlsxClick() {
    newBlankDocument(*this, TDocType::DtXlsx, tr("请输入要新增的Excel文档名称"));
}

void TTxtFrm::N_InsBlankWordClick() {
    insertBlankDocument(*this, TDocType::DtDoc, tr("请输入要插入的Word文档名称"),
                        tr("导入文件失败，请重新插入空白 Word文档！"));
}

void TTxtFrm::N_InsBlankExcelClick() {
    insertBlankDocument(*this, TDocType::DtXls, tr("请输入要插入的Excel文档名称"),
                        tr("导入文件失败，请重新插入空白 Excel文档！"));
}

void TTxtFrm::N_ModiDocClick() {
    TMyTreeNode* node = MTV->Selected();
    if (!node)
        return;
    if (node->ID <= 0) {
        showMessage(tr("请您选择所要编辑的文档！"), caption());
        return;
    }
    LaunchDocument();
}
