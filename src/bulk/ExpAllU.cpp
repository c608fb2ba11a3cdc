#include "ExpAllU.h"

#include "AppState.h"
#include "BulkRun.h"
#include "CopyAhead.h"
#include "FileUtils.h"
#include "FolderChooser.h"
#include "Gbk.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace {
QString caption() {
    return QCoreApplication::translate("TExpAllFrm", "Orra 提示");
}

// Runs of this many documents and more copy on threads ahead of the run.
constexpr size_t kCopyAheadFiles = 4;
// How many copies are begun ahead of the document the run is at: what a stop throws away.
constexpr size_t kCopiesAhead = 32;
} // namespace

TExpAllFrm::TExpAllFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("ExpAllFrm"));
    setWindowTitle(tr("导出所有文档"));
    resize(457, 410);
    if (app().CurGcOb)
        sourceFolder_ = libraryDocFolder(fromGbk(app().CurGcOb->Mc));

    lblSay = NewSelectionHint(this);
    lbObMc = new QListWidget(this);
    lbObMc->setObjectName(QStringLiteral("lbObMc"));
    lbObMc->setAccessibleName(tr("文档"));
    lbObMc->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GroupBox1 = new QGroupBox(tr("导出位置"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Chooser = new TFolderChooser(GroupBox1);
    dcb = Chooser->dcb;
    dlb = Chooser->dlb;
    AddSelectionRadios(*this);
    cbKeepFolder = new QCheckBox(tr("保留文件夹结构"), this);
    cbKeepFolder->setObjectName(QStringLiteral("cbKeepFolder"));
    cbKeepFolder->setToolTip(
        tr("在导出位置下按信息库中的文件夹建立子文件夹，文档导出到各自的文件夹中"));
    bbtnBatch = new QPushButton(tr("导出"), this);
    bbtnBatch->setObjectName(QStringLiteral("bbtnBatch"));
    bbtnBatch->setDefault(true);
    BitBtn1 = new QPushButton(tr("退出"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* left = new QVBoxLayout;
    left->addWidget(lblSay);
    left->addWidget(lbObMc, 1);
    left->addWidget(rg);
    auto* target = new QVBoxLayout(GroupBox1);
    target->setContentsMargins(4, 4, 4, 4);
    target->addWidget(Chooser);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(GroupBox1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbKeepFolder);
    bottom->addStretch();
    bottom->addWidget(bbtnBatch);
    bottom->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    connect(bbtnBatch, &QPushButton::clicked, this, &TExpAllFrm::bbtnBatchClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

TExpAllFrm::~TExpAllFrm() = default;

void TExpAllFrm::FormCreate() {
    SetDirectory(LastBulkFolder(BulkFolder::Export));
}

QString TExpAllFrm::Directory() const {
    return Chooser->Directory();
}

void TExpAllFrm::SetDirectory(const QString& path) {
    Chooser->SetDirectory(path);
}

void TExpAllFrm::LoadObList(const tcxlist* list) {
    for (DocumentEntry& entry : ListDocuments(list)) {
        QString fileName = entry.name + DocumentExtension(entry.record->NodeStyle);
        lbObMc->addItem(fileName);
        fileNames_.push_back(std::move(fileName));
        entries_.push_back(std::move(entry));
    }
}

void TExpAllFrm::rbAllClick() {
    SelectAllEntries(lbObMc);
}

void TExpAllFrm::rbAllNoClick() {
    SelectNoEntries(lbObMc);
}

void TExpAllFrm::rbFanClick() {
    InvertEntrySelection(lbObMc);
}

void TExpAllFrm::bbtnBatchClick() {
    const QString folder = Directory();
    // The selected rows in list order, from the ranges of the selection: asking each of a
    // library's entries whether it is selected takes longer than the copies.
    chosen_.clear();
    for (const QItemSelectionRange& range : lbObMc->selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            chosen_.push_back(row);
    std::sort(chosen_.begin(), chosen_.end());
    chosen_.erase(std::unique(chosen_.begin(), chosen_.end()), chosen_.end());
    if (!chosen_.empty()) {
        // Kept for the next export once this one is over: the settings file is written whole
        // and flushed to the disk, which would hold up the run by as much as a tenth of it.
        QMetaObject::invokeMethod(
            qApp, [folder] { RememberBulkFolder(BulkFolder::Export, folder); },
            Qt::QueuedConnection);
        written_.clear();
        replaceAll_ = MbNone;
        exported_ = 0;
        ahead_.clear();
        queued_ = 0;
        // Small copies wait on the file system more than on the processor: two at a time
        // even on one core, and no more than four.
        if (chosen_.size() >= kCopyAheadFiles) {
            copies_ = std::make_unique<CopyAhead>(
                std::clamp(std::thread::hardware_concurrency(), 2U, 4U));
            if (!copies_->running())
                copies_.reset(); // no thread to be had: in line
        }
        BulkSummary summary(tr("有 %1 个文档没有导出："));
        // The copies land in the folder the tree shows: its watch is given up while the run
        // lets the windows take events, lest the tree read the folder again at every copy.
        // Giving it up waits on the system, as long as a few hundred small copies: a short
        // run, which takes no events, keeps it.
        const auto watch = qScopeGuard([this] { Chooser->WatchChanges(true); });
        BulkProgress progress(int(chosen_.size()), tr("正在导出文档"));
        progress.beforeEvents([this] { Chooser->WatchChanges(false); });
        size_t next = 0; // the first document not looked at
        for (; next < chosen_.size(); ++next) {
            if (!progress.next(int(next)))
                break;
            if (!exportDocument(next, folder, summary)) {
                ++next;
                break;
            }
        }
        // What was copied ahead of a stop goes.
        dropAhead();
        copies_.reset();
        QString done =
            tr("已导出 %1 个文档到：\n%2").arg(exported_).arg(QDir::toNativeSeparators(folder));
        // What a stop left undone is said as a number: those were not looked at.
        if (next < chosen_.size())
            done += u'\n' + tr("导出已停止，其余 %1 个文档没有导出。").arg(chosen_.size() - next);
        summary.done(done);
        summary.show(caption());
    }
    accept();
}

QString TExpAllFrm::destination(const QSet<QString>& claimed, const QString& fileName,
                                QString& folded) {
    folded = fileName.toCaseFolded();
    if (!claimed.contains(folded))
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n) + extension;
        folded = name.toCaseFolded();
        if (!claimed.contains(folded))
            return name;
    }
}

QString TExpAllFrm::targetFolderOf(const DocumentEntry& entry, const QString& folder) const {
    return cbKeepFolder->isChecked() && !entry.folder.isEmpty() ? folder + u'/' + entry.folder
                                                                : folder;
}

TExpAllFrm::Planned TExpAllFrm::plan(size_t index, QString targetFolder) {
    const QString& fileName = fileNames_[size_t(chosen_[index])];
    QSet<QString>& claimed = written_[targetFolder];
    Planned doc;
    doc.index = index;
    doc.destName = destination(claimed, fileName, doc.folded);
    doc.renamed = doc.destName != fileName;
    claimed.insert(doc.folded);
    doc.targetFolder = std::move(targetFolder);
    return doc;
}

void TExpAllFrm::fillAhead(const QString& folder) {
    if (!copies_)
        return;
    while (ahead_.size() < kCopiesAhead && queued_ < chosen_.size()) {
        const DocumentEntry& entry = entries_[size_t(chosen_[queued_])];
        // A name that stops the run, and a folder not made yet, are met in line.
        if (!IsPlainFileName(entry.name))
            return;
        QString targetFolder = targetFolderOf(entry, folder);
        if (!madeFolders_.contains(targetFolder))
            return;
        Planned doc = plan(queued_, std::move(targetFolder));
        doc.copy = copies_->Add(
            sourceFolder_ + DocumentFileName(entry.name, entry.record->ID, entry.record->NodeStyle),
            doc.targetFolder + u'/' + doc.destName, SourceLinks::Refuse);
        ahead_.push_back(std::move(doc));
        ++queued_;
    }
}

void TExpAllFrm::dropAhead() {
    if (ahead_.empty())
        return;
    for (const QString& made : copies_->DropFrom(ahead_.front().copy))
        QFile::remove(made);
    for (const Planned& doc : ahead_)
        written_[doc.targetFolder].remove(doc.folded);
    queued_ = ahead_.front().index;
    ahead_.clear();
}

bool TExpAllFrm::exportDocument(size_t index, const QString& folder, BulkSummary& summary) {
    const DocumentEntry& entry = entries_[size_t(chosen_[index])];
    const QString& fileName = fileNames_[size_t(chosen_[index])];
    const bool below = cbKeepFolder->isChecked() && !entry.folder.isEmpty();
    // The name it is shown under: below the target folder.
    const auto shown = [&](const QString& file) {
        return QDir::toNativeSeparators(below ? entry.folder + u'/' + file : file);
    };
    auto failed = [&](const QString& file) {
        summary.stop(tr("导出文件失败，请重新导出！\n") + shown(file));
        return false;
    };
    const auto source = [&] {
        return sourceFolder_ +
               DocumentFileName(entry.name, entry.record->ID, entry.record->NodeStyle);
    };
    Planned doc;
    CopyResult copied = CopyResult::Failed;
    if (!ahead_.empty() && ahead_.front().index == index) {
        doc = std::move(ahead_.front());
        ahead_.pop_front();
        copied =
            copies_
                ->Wait(doc.copy,
                       [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); })
                .result;
    } else {
        dropAhead();
        queued_ = index + 1;
        // A name that is no plain file name (only a damaged library holds one) would reach
        // outside the document folder and the target folder.
        if (!IsPlainFileName(entry.name))
            return failed(fileName);
        QString targetFolder = targetFolderOf(entry, folder);
        if (!madeFolders_.contains(targetFolder)) {
            // Only folders of the export's own are written into: a link in the target folder
            // would lead the copies anywhere. What lies below one is left out.
            QString blocked;
            switch (MakeRealFolders(folder, below ? entry.folder : QString(), &blocked)) {
            case FoldersMade::Ready:
                break;
            case FoldersMade::Link:
                summary.skip(
                    tr("目标文件夹中的链接，没有写入：%1").arg(QDir::toNativeSeparators(blocked)),
                    shown(fileName));
                return true;
            case FoldersMade::Failed:
                return failed(fileName);
            }
            madeFolders_.insert(targetFolder);
            // What an export killed in this folder left half copied goes now.
            RemoveCopyLeftovers(targetFolder);
        }
        // Two documents of one name both come out: the second under a name of its own, as
        // the file it would replace is one this run has just written.
        doc = plan(index, std::move(targetFolder));
        // A new file is made only where nothing is.
        copied = CopyFileKeepingPainted(source(), doc.targetFolder + u'/' + doc.destName,
                                        CopyMode::NewFile);
    }
    // What is there already is asked about first, unless the user answered for every file.
    if (copied == CopyResult::Exists) {
        const QString dest = doc.targetFolder + u'/' + doc.destName;
        MsgButton answer = replaceAll_;
        if (answer == MbNone) {
            Message question{QDir::toNativeSeparators(dest) + tr("\n\n已经存在！\n\n要替换它吗？"),
                             caption(), MsgIcon::Warning, MbYes | MbNo | MbYesToAll | MbNoToAll,
                             MbNo};
            question.yesToAllText = tr("全部替换(&A)");
            question.noToAllText = tr("全部跳过(&S)");
            answer = prompter().message(question);
            if (answer == MbYesToAll || answer == MbNoToAll)
                replaceAll_ = answer;
        }
        if (answer != MbYes && answer != MbYesToAll) {
            summary.skip(tr("目标文件夹中已有同名文件，没有替换"), shown(doc.destName));
            // The name was not written: a document ahead that took another name for it
            // may have its own.
            written_[doc.targetFolder].remove(doc.folded);
            if (std::any_of(ahead_.begin(), ahead_.end(),
                            [](const Planned& later) { return later.renamed; }))
                dropAhead();
            fillAhead(folder);
            return true; // this one stays; the others go on
        }
        copied = CopyFileKeepingPainted(source(), dest, CopyMode::Replace);
    }
    if (copied != CopyResult::Copied)
        return failed(doc.destName);
    ++exported_;
    fillAhead(folder);
    return true;
}
