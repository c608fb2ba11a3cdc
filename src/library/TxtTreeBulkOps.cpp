// Export and batch import commands of the library window: one document out through the save
// dialog, the documents of a folder or of the whole library out through the export-all
// dialog, and many files in through the batch import dialog. Export changes nothing in the
// library.
#include "TxtTreeU.h"

#include "AppState.h"
#include "BatchU.h"
#include "BulkRun.h"
#include "CopyAhead.h"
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

#include <algorithm>
#include <deque>
#include <memory>
#include <thread>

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

// What a file of a batch import becomes by its name alone: a document of kind named name, or
// refused with the outcome that says why (nothing changed for it).
struct BatchFile {
    std::optional<TBatchTarget::Outcome> refused;
    TDocType kind = TDocType::DtDoc;
    QString name;
};

BatchFile checkBatchFile(const QString& source) {
    BatchFile file;
    const std::optional<TDocType> found = DocKindOfFile(source);
    if (!found) {
        file.refused = TBatchTarget::Outcome::Failed;
        return file;
    }
    file.kind = *found;
    const QString plainName = DocumentNameOfFile(source);
    file.name = fromGbk(toGbk(plainName)); // as it reads back from the library file
    if (!IsDocumentName(plainName) || !IsDocumentName(file.name))
        file.refused = TBatchTarget::Outcome::Refused;
    else if (!DocumentNameFits(file.name, file.kind))
        file.refused = TBatchTarget::Outcome::TooLong;
    return file;
}

// One file of a batch import, the whole step, in line: the file's name without its extension
// becomes the document's name, its extension the kind (DocKinds.h); it is copied into the
// document folder (folder) under the first free identifier and added as the last document of
// the place's folder (added).
TBatchTarget::Outcome importBatchFile(TTxtFrm& frm, const Place& place, const QString& folder,
                                      const QString& source, QString* why, TMyTreeNode** added) {
    const BatchFile file = checkBatchFile(source);
    if (file.refused)
        return *file.refused;
    // The first free identifier from the counter: a file left under one stops the copy, and
    // the counter moves past it.
    for (;;) {
        const qint32 id = frm.AllocDocumentId(file.name, file.kind, TTxtFrm::IdCheck::ByCopy);
        if (id == 0)
            return TBatchTarget::Outcome::Stopped;
        const CopyResult copied =
            CopyFileKeepingPainted(source, folder + DocumentFileName(file.name, id, file.kind),
                                   CopyMode::NewFile, why, SourceLinks::Follow);
        if (copied == CopyResult::Exists) {
            app().CurCodeList->IncMaxId();
            continue;
        }
        if (copied != CopyResult::Copied)
            return TBatchTarget::Outcome::Failed;
        *added = addDocument(frm, place, file.name, file.kind, id, ImgTree::TickedSheet);
        return TBatchTarget::Outcome::Imported;
    }
}

// Runs of this many files and more copy on threads ahead of the run.
constexpr qsizetype kCopyAheadFiles = 8;
// How many copies are begun ahead of the file the run is at: what a stop throws away.
constexpr size_t kCopiesAhead = 32;

// The batch import's side in the library window: every file goes to the end of the folder
// that was selected (the folder of the selected document) when the import began.
//
// A run of many files copies them on threads ahead of the one it is at, each under the
// identifier the counter will give it if every copy before it is made; the run itself takes
// them in order and adds each document as its copy is made. Whatever does not go so (a file
// left under an identifier, a failed copy, a file the run does not reach) drops the copies
// begun after it, and takes their files away: the file is then imported in line, as a run
// without threads imports it, and the copies ahead begin again after it. The library thus
// ends as such a run leaves it, only sooner.
class LibraryBatchTarget final : public TBatchTarget {
public:
    explicit LibraryBatchTarget(TTxtFrm& frm) : frm_(frm) {}
    ~LibraryBatchTarget() override { dropAhead(); }

    bool BeginImport() override {
        place_ = appendPlace(frm_.MTV->Selected());
        folder_ = libraryDocFolder(frm_.LibraryName()); // as DocumentPath has it, once a run
        // A folder at the deepest level the library is read back with takes no documents.
        return place_.valid && placeFits(frm_, place_);
    }

    std::optional<QSet<QString>> DuplicatesToSkip(const QStringList& paths) override {
        return ::DuplicatesToSkip(frm_, paths);
    }

    void Expect(const QStringList& paths) override {
        expected_ = paths;
        next_ = 0;
        queued_ = 0;
        if (paths.size() < kCopyAheadFiles)
            return;
        // Small copies wait on the file system more than on the processor: two at a time
        // even on one core, and no more than four.
        copies_ =
            std::make_unique<CopyAhead>(std::clamp(std::thread::hardware_concurrency(), 2U, 4U));
        if (!copies_->running())
            copies_.reset(); // no thread to be had: in line
    }

    Outcome ImportFile(const QString& path, QString* why) override {
        if (!copies_)
            return importBatchFile(frm_, place_, folder_, path, why, &last_);
        if (next_ >= expected_.size() || expected_[next_] != path) {
            // Not the file expected: in line from here on.
            dropAhead();
            copies_.reset();
            return importBatchFile(frm_, place_, folder_, path, why, &last_);
        }
        const qsizetype at = next_++;
        fillAhead();
        if (!ahead_.empty() && ahead_.front().index == at) {
            const Ahead file = std::move(ahead_.front());
            ahead_.pop_front();
            if (file.id == app().CurCodeList->GetMaxId()) {
                const CopyAhead::Done done = copies_->Wait(file.copy, [] {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
                if (done.result == CopyResult::Copied) {
                    last_ = addDocument(frm_, place_, file.name, file.kind, file.id,
                                        ImgTree::TickedSheet);
                    return Outcome::Imported;
                }
            }
            dropAhead(file.copy);
        } else if (!ahead_.empty()) {
            // Left out of the copies ahead: refused by its name, or past the counter's end.
            const BatchFile file = checkBatchFile(path);
            if (file.refused)
                return *file.refused;
            dropAhead(ahead_.front().copy);
        }
        queued_ = at + 1; // the copies ahead begin again after this file
        return importBatchFile(frm_, place_, folder_, path, why, &last_);
    }

    // Only the last document is selected: selecting each one in turn would show nothing
    // more, at the cost of a location line for every file.
    void EndImport() override {
        dropAhead();
        if (last_)
            showAdded(place_, last_);
        last_ = nullptr;
    }

private:
    // A copy begun ahead of the run.
    struct Ahead {
        qsizetype index = 0; // in expected_
        QString name;
        TDocType kind = TDocType::DtDoc;
        qint32 id = 0;
        size_t copy = 0; // its number in copies_
    };

    // Begins copies of the files after the one the run is at, up to kCopiesAhead.
    void fillAhead() {
        qint32 id = ahead_.empty() ? app().CurCodeList->GetMaxId() : ahead_.back().id + 1;
        while (ahead_.size() < kCopiesAhead && queued_ < expected_.size()) {
            // A counter below 1 is put right, and its end said, in line.
            if (id < 1 || id >= kMaxDocumentId)
                return;
            const QString& path = expected_[queued_];
            const BatchFile file = checkBatchFile(path);
            if (!file.refused) {
                const size_t copy =
                    copies_->Add(path, folder_ + DocumentFileName(file.name, id, file.kind),
                                 SourceLinks::Follow);
                ahead_.push_back({queued_, file.name, file.kind, id, copy});
                ++id;
            }
            ++queued_;
        }
    }

    // Drops the copies ahead from copy number from on (all of them by default), taking away
    // the files of those that were made: no record names them.
    void dropAhead(size_t from = 0) {
        if (!copies_)
            return;
        for (const QString& made : copies_->DropFrom(from))
            QFile::remove(made);
        ahead_.clear();
    }

    TTxtFrm& frm_;
    Place place_;
    QString folder_; // the document folder, ending in a separator
    TMyTreeNode* last_ = nullptr;
    QStringList expected_;
    qsizetype next_ = 0;   // in expected_: the file ImportFile is to be called with next
    qsizetype queued_ = 0; // in expected_: the first file not yet looked at for the copies ahead
    std::unique_ptr<CopyAhead> copies_;
    std::deque<Ahead> ahead_;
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
    request.directory = LastBulkFolder(BulkFolder::Export) + QDir::separator();
    request.filter = ExportFilter(ob->NodeStyle);
    request.fileName = node->Text() + DocumentExtension(ob->NodeStyle);
    const QString chosen = prompter().saveFileName(request);
    if (chosen.isEmpty())
        return;
    // The dialog asked about replacing the name it was given; a name that only now gets its
    // extension may be another file that is there already.
    const QString target = WithDocumentExtension(chosen, ob->NodeStyle);
    RememberBulkFolder(BulkFolder::Export, QFileInfo(target).absolutePath());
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
                               CopyMode::Replace) != CopyResult::Copied) {
        showMessage(QCoreApplication::translate("TTxtFrm", "导出文档失败！"), caption(),
                    MsgIcon::Error);
        return;
    }
    showMessage(QCoreApplication::translate("TTxtFrm", "已导出文档到：\n%1")
                    .arg(QDir::toNativeSeparators(target)),
                caption(), MsgIcon::Information);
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
