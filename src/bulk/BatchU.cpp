#include "BatchU.h"

#include "BulkRun.h"
#include "DocKinds.h"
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
    FormCreate();
}

void TBatchFrm::FormCreate() {
    SetDirectory(BulkStartFolder());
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
    listed_ = folder;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (isListedFile(file))
            flb->addItem(file.fileName());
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

void TBatchFrm::bbtnBatchClick() {
    QStringList names;
    for (int i = 0; i < flb->count(); ++i)
        if (flb->item(i)->isSelected())
            names << flb->item(i)->text();
    if (!names.isEmpty() && target_.BeginImport()) {
        QStringList paths;
        for (const QString& name : names)
            paths << listed_ + QDir::separator() + name;
        const std::optional<QSet<QString>> duplicates = target_.DuplicatesToSkip(paths);
        if (!duplicates)
            return;
        const QSet<QString>& skipped = *duplicates;
        QStringList expected;
        for (const QString& path : std::as_const(paths))
            if (!skipped.contains(path))
                expected << path;
        target_.Expect(expected);
        // The copies go to the library's document folder; the tree's watch is given up only
        // if the run lets the windows take events while it goes on.
        const auto watch = qScopeGuard([this] { Chooser->WatchChanges(true); });
        BulkProgress progress(int(names.size()), tr("正在导入文档"));
        progress.beforeEvents([this] { Chooser->WatchChanges(false); });
        QStringList refused;
        QStringList tooLong;
        for (int i = 0; i < names.size(); ++i) {
            if (!progress.next(i))
                break;
            if (skipped.contains(paths[i]))
                continue;
            QString why;
            const auto outcome = target_.ImportFile(paths[i], &why);
            if (outcome == TBatchTarget::Outcome::Refused) {
                refused << names[i];
            } else if (outcome == TBatchTarget::Outcome::TooLong) {
                tooLong << names[i];
            } else if (outcome == TBatchTarget::Outcome::Stopped) {
                break;
            } else if (outcome == TBatchTarget::Outcome::Failed) {
                showMessage(tr("导入文件失败，请重新导入！\n") + names[i], caption(),
                            MsgIcon::Error);
                break;
            }
        }
        target_.EndImport();
        if (!refused.isEmpty())
            showMessage(tr("下列文件的名称含有 \\、/、:、*、?、<、>、| 等非法字符，"
                           "没有导入：\n") +
                            refused.join(u'\n'),
                        caption(), MsgIcon::Warning);
        if (!tooLong.isEmpty())
            showMessage(tr("下列文件的名称太长，没有导入：\n") + tooLong.join(u'\n'), caption(),
                        MsgIcon::Warning);
    }
    accept();
}
