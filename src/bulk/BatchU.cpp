/*
 * Builds the batch import dialog and drives one import run through a TBatchTarget. The folder
 * chooser's DirectoryChanged signal refills the list with the document files of that folder,
 * sorted, and remembers the folder in listed_. A click on "增加" calls the target in a fixed order:
 * BeginImport, DuplicatesToSkip, Expect, ImportFile once per file in list order under a progress
 * window, then EndImport, followed by a summary. The dialog is accepted after a run, and also when
 * nothing was selected or BeginImport refused.
 */
#include "BatchU.h"

#include "BulkRun.h"
#include "DocKinds.h"
#include "FileOrder.h"
#include "FolderChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

QString caption() {
    return QCoreApplication::translate("TBatchFrm", "Orra 提示");
}

// The files the list shows: documents of every kind the library keeps, by their extension,
// whatever its case.
bool isListedFile(const QFileInfo& file) {
    // A file is listed when its name maps to a document kind.
    return DocKindOfFile(file.fileName()).has_value();
}

} // namespace

TBatchFrm::TBatchFrm(TBatchTarget& target, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      target_(target) {
    setObjectName(QStringLiteral("BatchFrm"));
    setWindowTitle(tr("批量导入文档"));
    resize(454, 382);

    Chooser = new TFolderChooser(this);
    // dcb and dlb are the chooser's own widgets, kept here as members of the dialog.
    dcb = Chooser->dcb;
    dlb = Chooser->dlb;
    lblSay = NewSelectionHint(this);
    flb = new QListWidget(this);
    flb->setObjectName(QStringLiteral("flb"));
    flb->setAccessibleName(tr("文件"));
    flb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    AddSelectionRadios(*this);
    bbtnBatch = new QPushButton(tr("增加"), this);
    bbtnBatch->setObjectName(QStringLiteral("bbtnBatch"));
    bbtnBatch->setDefault(true);
    BitBtn1 = new QPushButton(tr("退出"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));

    auto* right = new QVBoxLayout;
    right->addWidget(lblSay);
    right->addWidget(flb, 1);
    right->addWidget(rg);
    auto* columns = new QHBoxLayout;
    columns->addWidget(Chooser, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnBatch);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    connect(flb, &QListWidget::itemDoubleClicked, this, &TBatchFrm::flbDblClick);
    connect(bbtnBatch, &QPushButton::clicked, this, &TBatchFrm::bbtnBatchClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Chooser, &TFolderChooser::DirectoryChanged, this, &TBatchFrm::fillFileList);
    // The dialog opens at the folder the last import was run from.
    FormCreate();
}

void TBatchFrm::FormCreate() {
    SetDirectory(LastBulkFolder(BulkFolder::Import));
}

QString TBatchFrm::Directory() const {
    return Chooser->Directory();
}

void TBatchFrm::SetDirectory(const QString& path) {
    Chooser->SetDirectory(path);
    fillFileList(Chooser->Directory()); // the same folder again is listed afresh
}

void TBatchFrm::fillFileList(const QString& folder) {
    flb->clear();
    // Paths are later built from listed_, the folder the list was really filled from, not from
    // what the chooser shows at the time of the click.
    listed_ = folder;
    // In the order a file manager shows them, which is the order they come in.
    QStringList names;
    // The entries are read unsorted because SortFileNames sets the order.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files, QDir::NoSort))
        if (isListedFile(file))
            names << file.fileName();
    SortFileNames(names);
    flb->addItems(names);
}

void TBatchFrm::rbAllClick() {
    SelectAllEntries(flb);
}

void TBatchFrm::rbAllNoClick() {
    SelectNoEntries(flb);
}

void TBatchFrm::rbFanClick() {
    InvertEntrySelection(flb);
}

void TBatchFrm::flbDblClick() {
    bbtnBatch->click();
}

// Selected names are gathered in list order, which is the order they are imported in.
void TBatchFrm::bbtnBatchClick() {
    QStringList names;
    for (int i = 0; i < flb->count(); ++i)
        if (flb->item(i)->isSelected())
            names << flb->item(i)->text();
    if (!names.isEmpty() && target_.BeginImport()) {
        // The folder is remembered only when a run actually begins.
        RememberBulkFolder(BulkFolder::Import, listed_);
        QStringList paths;
        for (const QString& name : names)
            paths << listed_ + QDir::separator() + name;
        const std::optional<QSet<QString>> duplicates = target_.DuplicatesToSkip(paths);
        // When the duplicate search is cancelled the method returns before Expect, with nothing
        // imported and the dialog left open.
        if (!duplicates)
            return;
        const QSet<QString>& skipped = *duplicates;
        QStringList expected;
        // Expect gets the paths in list order with the skipped ones removed, which is the order in
        // which ImportFile is later called.
        for (const QString& path : std::as_const(paths))
            if (!skipped.contains(path))
                expected << path;
        target_.Expect(expected);
        // The copies go to the library's document folder; the tree's watch is given up only
        // if the run lets the windows take events while it goes on.
        const auto watch = qScopeGuard([this] { Chooser->WatchChanges(true); });
        BulkProgress progress(int(names.size()), tr("正在导入文档"));
        progress.beforeEvents([this] { Chooser->WatchChanges(false); });
        BulkSummary summary(tr("有 %1 个文件没有导入："));
        int imported = 0;
        // next outlives the loop so the count of files not looked at can be derived from it.
        int next = 0; // the first file not looked at
        for (; next < names.size(); ++next) {
            // When progress.next returns false the loop ends, with next at the first file not
            // looked at.
            if (!progress.next(next))
                break;
            if (skipped.contains(paths[next])) {
                summary.skip(tr("信息库中已有内容相同的文档，按您的选择没有导入"), names[next]);
                continue;
            }
            QString why;
            const auto outcome = target_.ImportFile(paths[next], &why);
            if (outcome == TBatchTarget::Outcome::Imported) {
                ++imported;
            } else if (outcome == TBatchTarget::Outcome::Refused) {
                summary.skip(tr("名称含有 \\、/、:、*、?、<、>、| 等非法字符"), names[next]);
            } else if (outcome == TBatchTarget::Outcome::TooLong) {
                summary.skip(tr("名称太长"), names[next]);
            } else if (outcome == TBatchTarget::Outcome::Stopped) {
                // next is not advanced, so this file counts among those the stop left undone.
                break; // this file did not come in either
            } else if (outcome == TBatchTarget::Outcome::Failed) {
                summary.stop(tr("导入文件失败，请重新导入！\n") + names[next]);
                // The failed file is already in the summary, so next moves past it: with 5 files
                // and a failure at index 2, next becomes 3 and 2 are reported as not imported.
                ++next;
                break;
            }
        }
        // EndImport is called after a stop or failure as well, so the target shows what did come
        // in.
        target_.EndImport();
        QString done = tr("已导入 %1 个文档。").arg(imported);
        // What a stop left undone is said as a number: those were not looked at.
        if (next < names.size())
            done += u'\n' + tr("导入已停止，其余 %1 个文件没有导入。").arg(names.size() - next);
        summary.done(done);
        summary.show(caption());
    }
    // Reached in every case except a cancelled duplicate search.
    accept();
}
