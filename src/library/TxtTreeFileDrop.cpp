// Files and folders dropped on the library tree from a file manager or the desktop. Each
// document of a kind the library keeps (DocKinds.h) is imported by the rules of every import
// (DocImport.h): the name is the file's name without its extension, the identifier comes from
// the library's counter past any file already there, and the library keeps its own copy. A
// dropped folder becomes a folder of the tree holding its documents and subfolders. Everything
// else is skipped, and one message at the end says how many came in and what was skipped and
// why. Files whose content the library holds already are asked about once, before anything is
// imported.
#include "TxtTreeU.h"

#include "AppState.h"
#include "BulkRun.h"
#include "DocDuplicates.h"
#include "DocImport.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeCopy.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

using namespace txtops;
using namespace txtcopy;

namespace {

// Above this many files the import shows its progress.
constexpr int kProgressFrom = 40;

class FileDropImport {
public:
    explicit FileDropImport(TTxtFrm& frm) : frm_(frm) {
        options_.listing = &listing_;
        options_.onStep = [this] {
            if (progress_) {
                progress_->step();
                progress_->repaint();
            }
        };
    }
    ImportListing& listing() { return listing_; }

    // Asks once about the dropped files whose content the library holds already; those
    // are then left out when the user says so.
    // False when the user cancelled the search: nothing is imported.
    bool checkDuplicates(const QFileInfoList& dropped) {
        QStringList files;
        for (const QFileInfo& info : dropped)
            files << DocumentsToImport(info, &listing_);
        std::optional<QSet<QString>> skip = DuplicatesToSkip(frm_, files);
        if (!skip)
            return false;
        options_.skip = std::move(*skip);
        return true;
    }

    void showProgress(int files) {
        progress_ = prompter().createProgress();
        progress_->setLabel(QCoreApplication::translate("TTxtFrm", "正在导入文档..."));
        progress_->setMaximum(files);
        progress_->show();
    }

    // The dropped entries into the library by the engine, which removes the copies again when
    // their records cannot be placed.
    EditOutcome import(const QFileInfoList& dropped, const Placement& place) {
        ImportOutcome out =
            frm_.Undo().Editor().Import(dropped, place.folder, place.index, std::move(options_));
        files_ = std::move(out.files);
        return out.placed;
    }

    // The one message that ends the drop: how many documents came in, and each file left
    // out (below the folder it was dropped from) under its reason, the duplicates the user
    // chose to leave out among them.
    void report(const QString& droppedFrom) const {
        using Outcome = ImportedFile::Outcome;
        const auto tr = [](const char* text) {
            return QCoreApplication::translate("FileDropImport", text);
        };
        BulkSummary summary(tr("有 %1 个文件没有导入："));
        int added = 0;
        bool noIds = false;
        const QDir base(droppedFrom);
        for (const ImportedFile& file : files_) {
            const QString shown = QDir::toNativeSeparators(base.relativeFilePath(file.source));
            switch (file.outcome) {
            case Outcome::Added:
                ++added;
                break;
            case Outcome::NotDocument:
                summary.skip(tr("不是信息库能保存的文档"), shown);
                break;
            case Outcome::Hidden:
                summary.skip(tr("隐藏的文件夹，其中的文件没有导入"), shown);
                break;
            case Outcome::Link:
                summary.skip(tr("链接，没有跟随它导入"), shown);
                break;
            case Outcome::Unreadable:
                summary.skip(tr("文件夹不能读取，其中的文件没有导入"),
                             shown + QStringLiteral("（") + file.why + QStringLiteral("）"));
                break;
            case Outcome::Undecodable:
                summary.skip(tr("文件的名称不是本系统的编码（UTF-8），请改名后再导入"), shown);
                break;
            case Outcome::BadName:
            case Outcome::TooLong:
                summary.skip(tr("文件的名称不能作为文档名称"), shown);
                break;
            case Outcome::Duplicate:
                summary.skip(tr("信息库中已有内容相同的文档，按您的选择没有导入"), shown);
                break;
            case Outcome::Failed:
                summary.skip(tr("拷贝出错"), shown);
                break;
            case Outcome::NoIdentifier:
                noIds = true;
                break;
            }
        }
        // The counter ran out: the import stopped there, and that is said first.
        if (noIds)
            summary.stop(tr("信息库的文档编号已经用完，不能再增加文档！"));
        summary.done(tr("已导入 %1 个文档。").arg(added));
        summary.show(caption());
    }

private:
    TTxtFrm& frm_;
    ImportListing listing_;
    ImportOptions options_;
    std::vector<ImportedFile> files_;
    std::unique_ptr<ProgressWindow> progress_;
};

} // namespace

void TTxtFrm::MTVFilesDrop(const QList<QUrl>& urls, QPoint pos) {
    const Placement place = dropPlace(*MTV, pos);
    if (!place.valid())
        return;
    QFileInfoList dropped;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            dropped << QFileInfo(url.toLocalFile());
    if (dropped.isEmpty())
        return;

    // Folders nested deeper than the library can be read back with are refused whole, before
    // any file is copied.
    FileDropImport import(*this);
    int nested = 0;
    for (const QFileInfo& info : dropped)
        nested = std::max(nested, NestedImportFolders(info, &import.listing()));
    if (refused(Undo().Editor().CanAddInto(place.folder, nested)))
        return;

    // The check spares the walk through dropped folders when it is off.
    if (app().CheckDuplicates && !import.checkDuplicates(dropped))
        return;
    int files = 0;
    for (const QFileInfo& info : dropped)
        files += CountImportFiles(info, &import.listing());
    if (files > kProgressFrom)
        import.showProgress(files);
    const EditOutcome added = import.import(dropped, place);
    if (added.done() && !added.at.empty())
        showArrivedAt({added.at.front()});
    import.report(dropped.front().absolutePath());
}
