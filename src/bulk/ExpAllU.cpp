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
    SetDirectory(BulkStartFolder());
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
        // The copies land in the folder the tree shows: its watch is given up while the run
        // lets the windows take events, lest the tree read the folder again at every copy.
        // Giving it up waits on the system, as long as a few hundred small copies: a short
        // run, which takes no events, keeps it.
        const auto watch = qScopeGuard([this] { Chooser->WatchChanges(true); });
        BulkProgress progress(int(chosen.size()), tr("正在导出文档"));
        progress.beforeEvents([this] { Chooser->WatchChanges(false); });
        for (size_t i = 0; i < chosen.size(); ++i)
            if (!progress.next(int(i)) || !exportDocument(*chosen[i], folder))
                break;
    }
    accept();
}

bool TExpAllFrm::exportDocument(const DocumentEntry& entry, const QString& folder) {
    const TDocType kind = entry.record->NodeStyle;
    const QString fileName = entry.name + DocumentExtension(kind);
    const QString targetFolder = cbKeepFolder->isChecked() && !entry.folder.isEmpty()
                                     ? folder + u'/' + entry.folder
                                     : folder;
    const QString dest = targetFolder + u'/' + fileName;
    auto failed = [&] {
        const QString shown = entry.folder.isEmpty() || !cbKeepFolder->isChecked()
                                  ? fileName
                                  : entry.folder + u'/' + fileName;
        showMessage(tr("导出文件失败，请重新导出！\n") + QDir::toNativeSeparators(shown), caption(),
                    MsgIcon::Error);
        return false;
    };
    // A name that is no plain file name (only a damaged library holds one) would reach
    // outside the document folder and the target folder.
    if (!IsPlainFileName(entry.name))
        return failed();
    const QString source = sourceFolder_ + DocumentFileName(entry.name, entry.record->ID, kind);
    if (!madeFolders_.contains(targetFolder)) {
        if (!QDir().mkpath(targetFolder))
            return failed();
        madeFolders_.insert(targetFolder);
        // What an export killed in this folder left half copied goes now.
        RemoveCopyLeftovers(targetFolder);
    }
    // A new file is made only where nothing is; what is there already is asked about first.
    CopyResult copied = CopyFileKeepingPainted(source, dest, CopyMode::NewFile);
    if (copied == CopyResult::Exists) {
        const QString question =
            QDir::toNativeSeparators(dest) + tr("\n\n已经存在！\n\n要替换它吗？");
        if (showMessage(question, caption(), MsgIcon::Warning, MbYes | MbNo, MbNo) != MbYes)
            return true; // this one stays; the others go on
        copied = CopyFileKeepingPainted(source, dest, CopyMode::Replace);
    }
    if (copied != CopyResult::Copied)
        return failed();
    return true;
}
