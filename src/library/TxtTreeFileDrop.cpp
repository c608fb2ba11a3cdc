// Files and folders dropped on the library tree from a file manager or the desktop. Each
// document of a kind the library keeps (DocKinds.h) is imported by the rules of every import
// (DocImport.h): the name is the file's name without its extension, the identifier comes from
// the library's counter past any file already there, and the library keeps its own copy. A
// dropped folder becomes a folder of the tree holding its documents and subfolders. Everything
// else is skipped, and one message at the end says what was skipped and why. Files whose
// content the library holds already are asked about once, before anything is imported.
#include "TxtTreeU.h"

#include "AppState.h"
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
    explicit FileDropImport(TTxtFrm& frm)
        : frm_(frm), import_(*app().CurCodeList, libraryDocFolder(frm.LibraryName())) {
        import_.OnStep = [this] {
            if (progress_) {
                progress_->step();
                progress_->repaint();
            }
        };
    }

    // Asks once about the dropped files whose content the library holds already; those
    // are then left out when the user says so.
    // False when the user cancelled the search: nothing is imported.
    bool checkDuplicates(const QFileInfoList& dropped) {
        QStringList files;
        for (const QFileInfo& info : dropped)
            files << DocumentsToImport(info);
        std::optional<QSet<QString>> skip = DuplicatesToSkip(frm_, files);
        if (!skip)
            return false;
        import_.SetSkipped(std::move(*skip));
        return true;
    }

    void showProgress(int files) {
        progress_ = prompter().createProgress();
        progress_->setLabel(QCoreApplication::translate("TTxtFrm", "正在导入文档..."));
        progress_->setMaximum(files);
        progress_->show();
    }

    // The record for a dropped entry, or nullptr when it is skipped.
    std::unique_ptr<TCodeOb> import(const QFileInfo& info) { return import_.Import(info); }

    // The one message about what was left out, each file named (below the folder it was
    // dropped from) under its reason; nothing when every file came in (or was left out as a
    // duplicate, which the user chose).
    void report(const QString& droppedFrom) const {
        using Outcome = ImportedFile::Outcome;
        QStringList notDocuments, hidden, undecodable, badNames, failed;
        bool noIds = false;
        const QDir base(droppedFrom);
        for (const ImportedFile& file : import_.Files()) {
            const QString shown = base.relativeFilePath(file.source);
            switch (file.outcome) {
            case Outcome::NotDocument:
                notDocuments << shown;
                break;
            case Outcome::Hidden:
                hidden << shown;
                break;
            case Outcome::Undecodable:
                undecodable << shown;
                break;
            case Outcome::BadName:
            case Outcome::TooLong:
                badNames << shown;
                break;
            case Outcome::Failed:
                failed << shown;
                break;
            case Outcome::NoIdentifier:
                noIds = true;
                break;
            case Outcome::Added:
            case Outcome::Duplicate:
                break;
            }
        }
        // The counter ran out: the import stopped there, and that is said once.
        if (noIds)
            showMessage(QCoreApplication::translate("TTxtFrm",
                                                    "信息库的文档编号已经用完，不能再增加文档！"),
                        caption(), MsgIcon::Error);
        const qsizetype skipped = notDocuments.size() + hidden.size() + undecodable.size() +
                                  badNames.size() + failed.size();
        if (skipped == 0)
            return;
        QStringList why;
        // A reason's line names its first files; the count says how many there are.
        const auto reason = [&why](const char* text, const QStringList& files) {
            if (files.isEmpty())
                return;
            constexpr qsizetype kNamed = 10;
            QString line = QCoreApplication::translate("TTxtFrm", text).arg(files.size()) +
                           QCoreApplication::translate("TTxtFrm", "：") +
                           files.mid(0, kNamed).join(QCoreApplication::translate("TTxtFrm", "、"));
            if (files.size() > kNamed)
                line += QCoreApplication::translate("TTxtFrm", " 等");
            why << line;
        };
        reason(QT_TRANSLATE_NOOP("TTxtFrm", "%1 个不是信息库能保存的文档"), notDocuments);
        reason(QT_TRANSLATE_NOOP("TTxtFrm", "%1 个隐藏的文件夹，其中的文件没有导入"), hidden);
        reason(QT_TRANSLATE_NOOP("TTxtFrm",
                                 "%1 个文件的名称不是本系统的编码（UTF-8），请改名后再导入"),
               undecodable);
        reason(QT_TRANSLATE_NOOP("TTxtFrm", "%1 个文件的名称不能作为文档名称"), badNames);
        reason(QT_TRANSLATE_NOOP("TTxtFrm", "%1 个文件拷贝出错"), failed);
        showMessage(
            QCoreApplication::translate("TTxtFrm", "有 %1 个文件没有导入：\n").arg(skipped) +
                why.join(QLatin1Char('\n')),
            caption(), failed.isEmpty() ? MsgIcon::Information : MsgIcon::Warning);
    }

private:
    TTxtFrm& frm_;
    DocImport import_;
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
    int nested = 0;
    for (const QFileInfo& info : dropped)
        nested = std::max(nested, NestedImportFolders(info));
    if (!fitsAt(place, nested))
        return;

    FileDropImport import(*this);
    // The check spares the walk through dropped folders when it is off.
    if (app().CheckDuplicates && !import.checkDuplicates(dropped))
        return;
    int files = 0;
    for (const QFileInfo& info : dropped)
        files += CountImportFiles(info);
    if (files > kProgressFrom)
        import.showProgress(files);
    TCxOb* first = nullptr;
    for (const QFileInfo& info : dropped)
        if (std::unique_ptr<TCodeOb> record = import.import(info)) {
            const bool madeList = !place.list && !first;
            TCxOb* placed = put(place, std::move(record));
            Undo().ArrivedIn(place.owner, placed, madeList);
            if (!first)
                first = placed;
        }
    if (first)
        ShowArrived(first);
    import.report(dropped.front().absolutePath());
}
