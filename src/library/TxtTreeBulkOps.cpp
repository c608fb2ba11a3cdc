// Export and batch import commands of the library window: one document out through the save
// dialog, the documents of a folder or of the whole library out through the export-all
// dialog, and many files in through the batch import dialog. Export changes nothing in the
// library.
#include "TxtTreeU.h"

#include "AppState.h"
#include "BatchU.h"
#include "BulkRun.h"
#include "DocDuplicates.h"
#include "DocFiles.h"
#include "DocImport.h"
#include "ExpAllU.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace txtops;

namespace {

// The export-all dialog with the given caption and the documents below list. The bulk
// dialogs belong to the frame's window so that they stay above it.
void runExportDialog(QWidget* window, const QString& title, const tcxlist* list) {
    TExpAllFrm frm(window);
    frm.setWindowTitle(title);
    frm.LoadObList(list);
    prompter().execDialog(frm);
}

// One file of a batch import, the whole step: the file's name without its extension becomes
// the document's name, its extension the kind (DocKinds.h); it is copied into the document folder
// (folder) under the first free identifier and added as the last document of the place's folder
// (added).
TBatchTarget::Outcome importBatchFile(TTxtFrm& frm, const Place& place, const QString& folder,
                                      const QString& source, QString* why, TMyTreeNode** added) {
    const std::optional<TDocType> found = DocKindOfFile(source);
    if (!found)
        return TBatchTarget::Outcome::Failed;
    const TDocType kind = *found;
    const QString name = ImportedName(QFileInfo(source));
    const QString plainName = DocumentNameOfFile(source);
    if (!IsDocumentName(plainName) || !IsDocumentName(name))
        return TBatchTarget::Outcome::Refused;
    if (!DocumentNameFits(name, kind))
        return TBatchTarget::Outcome::TooLong;
    // The first free identifier from the counter: a file left under one stops the copy, and
    // the counter moves past it.
    for (;;) {
        const qint32 id = frm.AllocDocumentId(name, kind, TTxtFrm::IdCheck::ByCopy);
        if (id == 0)
            return TBatchTarget::Outcome::Stopped;
        const CopyResult copied =
            CopyFileKeepingPainted(source, folder + DocumentFileName(name, id, kind),
                                   CopyMode::NewFile, why, SourceLinks::Follow);
        if (copied == CopyResult::Exists) {
            app().CurCodeList->IncMaxId();
            continue;
        }
        if (copied != CopyResult::Copied)
            return TBatchTarget::Outcome::Failed;
        *added = addDocument(frm, place, name, kind, id, ImgTree::TickedSheet);
        return TBatchTarget::Outcome::Imported;
    }
}

// The batch import's side in the library window: every file goes to the end of the folder
// that was selected (the folder of the selected document) when the import began.
class LibraryBatchTarget final : public TBatchTarget {
public:
    explicit LibraryBatchTarget(TTxtFrm& frm) : frm_(frm) {}

    bool BeginImport() override {
        place_ = appendPlace(frm_.MTV->Selected());
        folder_ = libraryDocFolder(frm_.LibraryName()); // as DocumentPath has it, once a run
        // A folder at the deepest level the library is read back with takes no documents.
        return place_.valid && placeFits(place_);
    }

    std::optional<QSet<QString>> DuplicatesToSkip(const QStringList& paths) override {
        return ::DuplicatesToSkip(frm_, paths);
    }

    Outcome ImportFile(const QString& path, QString* why) override {
        return importBatchFile(frm_, place_, folder_, path, why, &last_);
    }

    // Only the last document is selected: selecting each one in turn would show nothing
    // more, at the cost of a location line for every file.
    void EndImport() override {
        if (last_)
            showAdded(place_, last_);
        last_ = nullptr;
    }

private:
    TTxtFrm& frm_;
    Place place_;
    QString folder_; // the document folder, ending in a separator
    TMyTreeNode* last_ = nullptr;
};

} // namespace

void TTxtFrm::N_BatchImpClick() {
    LibraryBatchTarget target(*this);
    TBatchFrm frm(target, window());
    prompter().execDialog(frm);
}

void TTxtFrm::N_ExpNowDocClick() {
    if (MTV->SelectedCount() > 1) {
        exportSelection();
        return;
    }
    TMyTreeNode* node = MTV->Selected();
    if (!node) {
        showMessage(QCoreApplication::translate("TTxtFrm", "请选择您所要导出的文档！"), caption());
        return;
    }
    const TCodeOb* ob = recordOf(node);
    if (!isDocument(ob)) {
        showMessage(
            QCoreApplication::translate("TTxtFrm", "呵呵！这不是文档，请选择您要导出的文档！"),
            caption());
        return;
    }
    FileRequest request;
    request.caption = QCoreApplication::translate("TTxtFrm", "导出文档");
    request.directory = BulkStartFolder() + QDir::separator();
    request.filter = ExportFilter(ob->NodeStyle);
    request.fileName = node->Text() + DocumentExtension(ob->NodeStyle);
    const QString chosen = prompter().saveFileName(request);
    if (chosen.isEmpty())
        return;
    // The dialog asked about replacing the name it was given; a name that only now gets its
    // extension may be another file that is there already.
    const QString target = WithDocumentExtension(chosen, ob->NodeStyle);
    if (target != chosen && FileOrLinkExists(target)) {
        const QString question =
            QDir::toNativeSeparators(target) +
            QCoreApplication::translate("TTxtFrm", "\n\n已经存在！\n\n要替换它吗？");
        if (showMessage(question, caption(), MsgIcon::Warning, MbYes | MbNo, MbNo) != MbYes)
            return;
    }
    const QString name = fromGbk(ob->Mc);
    // What an export killed in this folder left half copied goes now.
    RemoveCopyLeftovers(QFileInfo(target).absolutePath());
    if (!isSafeDocumentName(name) ||
        CopyFileKeepingPainted(DocumentPath(name, ob->ID, ob->NodeStyle), target,
                               CopyMode::Replace) != CopyResult::Copied)
        showMessage(QCoreApplication::translate("TTxtFrm", "导出文档失败！"), caption(),
                    MsgIcon::Error);
}

void TTxtFrm::N_ExpFolderClick() {
    if (MTV->SelectedCount() > 1) {
        exportSelection();
        return;
    }
    TMyTreeNode* node = MTV->Selected();
    if (!node)
        return;
    if (isDocument(recordOf(node))) {
        showMessage(QCoreApplication::translate(
                        "TTxtFrm", "对不起！您选择的是文档，请您重新选择所要导出的文件夹！"),
                    caption());
        return;
    }
    runExportDialog(window(), QCoreApplication::translate("TTxtFrm", "导出当前文件夹下文档"),
                    node->ChildList);
}

void TTxtFrm::N_ExpAllClick() {
    if (app().CurCodeList)
        runExportDialog(window(), QCoreApplication::translate("TTxtFrm", "导出当前所有文档"),
                        app().CurCodeList.get());
}
