// Files and folders dropped on the library tree from a file manager or the desktop. Each
// document of a kind the library keeps (DocKinds.h) is imported as a single import does it: the
// name is the file's name without its extension, the identifier comes from the library's counter
// past any file already there, and the library keeps its own copy. A dropped folder becomes a
// folder of the tree holding its documents and subfolders. Everything else is skipped, and
// one message at the end says what was skipped and why. Files whose content the library
// holds already are asked about once, before anything is imported.
#include "TxtTreeU.h"

#include "AppState.h"
#include "DocDuplicates.h"
#include "Gbk.h"
#include "Prompter.h"
#include "TxtTreeCopy.h"
#include "TxtTreeOps.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <optional>

using namespace txtops;
using namespace txtcopy;

namespace {

// Above this many files the import shows its progress.
constexpr int kProgressFrom = 40;

std::optional<TDocType> documentKind(const QFileInfo& info) {
    return DocKindOfFile(info.fileName());
}

// What a folder holds, folders first, each part by name. Folders reached through a link are
// left out of the walk below the dropped folder, so a link back up cannot make it endless.
QFileInfoList folderEntries(const QString& path) {
    return QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot,
                                    QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
}

int countFiles(const QFileInfo& info, bool top) {
    if (!info.isDir())
        return 1;
    if (!top && info.isSymLink())
        return 1;
    int count = 0;
    for (const QFileInfo& entry : folderEntries(info.filePath()))
        count += countFiles(entry, false);
    return count;
}

// How many folders lie nested in what a drop brings: each folder becomes a folder of the
// library with a list of its own. Bounded by the longest path the system takes.
int nestedFolders(const QFileInfo& info, bool top) {
    if (!info.isDir() || (!top && info.isSymLink()))
        return 0;
    int deepest = 0;
    for (const QFileInfo& entry : folderEntries(info.filePath()))
        deepest = std::max(deepest, nestedFolders(entry, false));
    return deepest + 1;
}

// Every document a drop would import, in the order of the import.
void collectDocuments(const QFileInfo& info, bool top, QStringList& files) {
    if (info.isDir()) {
        if (top || !info.isSymLink())
            for (const QFileInfo& entry : folderEntries(info.filePath()))
                collectDocuments(entry, false, files);
    } else if (documentKind(info)) {
        files << info.filePath();
    }
}

class FileDropImport {
public:
    explicit FileDropImport(TTxtFrm& frm) : frm_(frm) {}

    // Asks once about the dropped files whose content the library holds already; those
    // are then left out when the user says so.
    // False when the user cancelled the search: nothing is imported.
    bool checkDuplicates(const QFileInfoList& dropped) {
        QStringList files;
        for (const QFileInfo& info : dropped)
            collectDocuments(info, true, files);
        const std::optional<QSet<QString>> skip = DuplicatesToSkip(frm_, files);
        if (!skip)
            return false;
        skip_ = *skip;
        return true;
    }

    void showProgress(int files) {
        progress_ = prompter().createProgress();
        progress_->setLabel(QCoreApplication::translate("TTxtFrm", "正在导入文档..."));
        progress_->setMaximum(files);
        progress_->show();
    }

    // The record for a dropped entry, or nullptr when it is skipped.
    std::unique_ptr<TCodeOb> import(const QFileInfo& info, bool top) {
        if (stopped_)
            return nullptr;
        if (info.isDir() && (top || !info.isSymLink()))
            return importFolder(info);
        step();
        if (info.isDir()) {
            ++notDocuments_;
            return nullptr;
        }
        return importFile(info);
    }

    // The one message about what was left out; nothing when every file came in.
    void report() const {
        const int skipped = notDocuments_ + badNames_ + failed_;
        if (skipped == 0)
            return;
        QStringList why;
        if (notDocuments_)
            why << QCoreApplication::translate("TTxtFrm", "%1 个不是信息库能保存的文档")
                       .arg(notDocuments_);
        if (badNames_)
            why << QCoreApplication::translate("TTxtFrm", "%1 个文件的名称不能作为文档名称")
                       .arg(badNames_);
        if (failed_)
            why << QCoreApplication::translate("TTxtFrm", "%1 个文件拷贝出错").arg(failed_);
        showMessage(
            QCoreApplication::translate("TTxtFrm", "有 %1 个文件没有导入：\n").arg(skipped) +
                why.join(QLatin1Char('\n')),
            caption(), failed_ ? MsgIcon::Warning : MsgIcon::Information);
    }

private:
    void step() {
        if (progress_) {
            progress_->step();
            progress_->repaint();
        }
    }

    std::unique_ptr<TCodeOb> importFolder(const QFileInfo& info) {
        auto folder = std::make_unique<TCodeOb>();
        folder->Mc = toGbk(info.fileName());
        folder->NodeStyle = TDocType::DtFolder;
        folder->ChildList = std::make_unique<tcxlist>();
        for (const QFileInfo& entry : folderEntries(info.filePath()))
            if (std::unique_ptr<TCodeOb> child = import(entry, false))
                folder->ChildList->AddOb(std::move(child));
        return folder;
    }

    std::unique_ptr<TCodeOb> importFile(const QFileInfo& info) {
        const std::optional<TDocType> kind = documentKind(info);
        if (!kind) {
            ++notDocuments_;
            return nullptr;
        }
        if (skip_.contains(info.filePath()))
            return nullptr; // the user chose to leave duplicates out

        // The name as it reads back from the library file.
        const QString plainName = DocumentNameOfFile(info.fileName());
        const QString name = fromGbk(toGbk(plainName));
        if (name.isEmpty() || !isAcceptedDocumentName(plainName) || !isAcceptedDocumentName(name) ||
            !documentNameFits(name, *kind)) {
            ++badNames_;
            return nullptr;
        }
        const qint32 id = frm_.AllocDocumentId(name, *kind);
        if (id == 0) { // the counter has run out, and the user has been told
            stopped_ = true;
            return nullptr;
        }
        if (!copyDocumentFile(info.filePath(), frm_.DocumentPath(name, id, *kind))) {
            ++failed_;
            return nullptr;
        }
        app().CurCodeList->IncMaxId();
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(name);
        ob->NodeStyle = *kind;
        ob->ID = id;
        return ob;
    }

    TTxtFrm& frm_;
    std::unique_ptr<ProgressWindow> progress_;
    QSet<QString> skip_;
    int notDocuments_ = 0;
    int badNames_ = 0;
    int failed_ = 0;
    bool stopped_ = false; // no identifier left: nothing more comes in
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
        nested = std::max(nested, nestedFolders(info, true));
    if (!fitsAt(place, nested))
        return;

    FileDropImport import(*this);
    // The check spares the walk through dropped folders when it is off.
    if (app().CheckDuplicates && !import.checkDuplicates(dropped))
        return;
    int files = 0;
    for (const QFileInfo& info : dropped)
        files += countFiles(info, true);
    if (files > kProgressFrom)
        import.showProgress(files);
    TCxOb* first = nullptr;
    for (const QFileInfo& info : dropped)
        if (std::unique_ptr<TCodeOb> record = import.import(info, true)) {
            const bool madeList = !place.list && !first;
            TCxOb* placed = put(place, std::move(record));
            Undo().ArrivedIn(place.owner, placed, madeList);
            if (!first)
                first = placed;
        }
    if (first)
        ShowArrived(first);
    import.report();
}
