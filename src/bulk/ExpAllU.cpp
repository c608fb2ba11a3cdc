#include "ExpAllU.h"

#include "AppState.h"
#include "BulkRun.h"
#include "FolderChooser.h"
#include "Gbk.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {
QString caption() {
    return QCoreApplication::translate("TExpAllFrm", "Orra 提示");
}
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
        lbObMc->addItem(entry.name + DocumentExtension(entry.record->NodeStyle));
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
    // The selected rows in list order, from the selection itself: asking each of a library's
    // entries whether it is selected takes longer than the copies.
    std::vector<int> rows;
    for (const QModelIndex& index : lbObMc->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<const DocumentEntry*> chosen;
    for (const int row : rows)
        chosen.push_back(&entries_[size_t(row)]);
    if (!chosen.empty()) {
        // Kept for the next export once this one is over: the settings file is written whole
        // and flushed to the disk, which would hold up the run by as much as a tenth of it.
        QMetaObject::invokeMethod(
            qApp, [folder] { RememberBulkFolder(BulkFolder::Export, folder); },
            Qt::QueuedConnection);
        written_.clear();
        replaceAll_ = MbNone;
        exported_ = 0;
        BulkSummary summary(tr("有 %1 个文档没有导出："));
        // The copies land in the folder the tree shows: its watch is given up while the run
        // lets the windows take events, lest the tree read the folder again at every copy.
        // Giving it up waits on the system, as long as a few hundred small copies: a short
        // run, which takes no events, keeps it.
        const auto watch = qScopeGuard([this] { Chooser->WatchChanges(true); });
        BulkProgress progress(int(chosen.size()), tr("正在导出文档"));
        progress.beforeEvents([this] { Chooser->WatchChanges(false); });
        size_t next = 0; // the first document not looked at
        for (; next < chosen.size(); ++next) {
            if (!progress.next(int(next)))
                break;
            if (!exportDocument(*chosen[next], folder, summary)) {
                ++next;
                break;
            }
        }
        QString done =
            tr("已导出 %1 个文档到：\n%2").arg(exported_).arg(QDir::toNativeSeparators(folder));
        // What a stop left undone is said as a number: those were not looked at.
        if (next < chosen.size())
            done += u'\n' + tr("导出已停止，其余 %1 个文档没有导出。").arg(chosen.size() - next);
        summary.done(done);
        summary.show(caption());
    }
    accept();
}

QString TExpAllFrm::destination(const QString& targetFolder, const QString& fileName) const {
    const auto there = written_.constFind(targetFolder);
    if (there == written_.cend() || !there->contains(fileName.toCaseFolded()))
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n) + extension;
        if (!there->contains(name.toCaseFolded()))
            return name;
    }
}

bool TExpAllFrm::exportDocument(const DocumentEntry& entry, const QString& folder,
                                BulkSummary& summary) {
    const TDocType kind = entry.record->NodeStyle;
    const QString fileName = entry.name + DocumentExtension(kind);
    const bool below = cbKeepFolder->isChecked() && !entry.folder.isEmpty();
    const QString targetFolder = below ? folder + u'/' + entry.folder : folder;
    // The name it is shown under: below the target folder.
    const auto shown = [&](const QString& file) {
        return QDir::toNativeSeparators(below ? entry.folder + u'/' + file : file);
    };
    auto failed = [&](const QString& file) {
        summary.stop(tr("导出文件失败，请重新导出！\n") + shown(file));
        return false;
    };
    // A name that is no plain file name (only a damaged library holds one) would reach
    // outside the document folder and the target folder.
    if (!IsPlainFileName(entry.name))
        return failed(fileName);
    const QString source = sourceFolder_ + DocumentFileName(entry.name, entry.record->ID, kind);
    if (!madeFolders_.contains(targetFolder)) {
        if (!QDir().mkpath(targetFolder))
            return failed(fileName);
        madeFolders_.insert(targetFolder);
        // What an export killed in this folder left half copied goes now.
        RemoveCopyLeftovers(targetFolder);
    }
    // Two documents of one name both come out: the second under a name of its own, as the
    // file it would replace is one this run has just written.
    const QString destName = destination(targetFolder, fileName);
    const QString dest = targetFolder + u'/' + destName;
    // A new file is made only where nothing is; what is there already is asked about first,
    // unless the user answered for every file.
    CopyResult copied = CopyFileKeepingPainted(source, dest, CopyMode::NewFile);
    if (copied == CopyResult::Exists) {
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
            summary.skip(tr("目标文件夹中已有同名文件，没有替换"), shown(destName));
            return true; // this one stays; the others go on
        }
        copied = CopyFileKeepingPainted(source, dest, CopyMode::Replace);
    }
    if (copied != CopyResult::Copied)
        return failed(destName);
    written_[targetFolder].insert(destName.toCaseFolded());
    ++exported_;
    return true;
}
