#include "FsGcU.h"

#include "AppState.h"
#include "ColumnWidths.h"
#include "Gbk.h"
#include "LedgerGrid.h"
#include "LibraryName.h"
#include "Prompter.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString kCaption() {
    return QCoreApplication::translate("TFsGcFrm", "Orra 提示");
}

} // namespace

void ReleaseAttachedLibrary() {
    AppState& s = app();
    if (s.TxtFrm)
        s.TxtFrm->ClearAttachedPane();
    s.FsCodeList.reset();
    s.FsGcOb = nullptr;
}

bool IsAttachedLibrary(const TGcOb* entry, const QString& name) {
    const AppState& s = app();
    if (!s.FsCodeList)
        return false;
    return (entry && entry == s.FsGcOb) ||
           s.FsDocPath == libraryDocFolder(name).mid(s.AppPath.size());
}

void InstallAttachedLedger() {
    TTxtFrm::ShowAttachedLedger = [](QWidget* parent) {
        TFsGcFrm frm(parent);
        return prompter().execDialog(frm);
    };
}

TFsGcFrm::TFsGcFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FsGcFrm"));
    setWindowTitle(tr("附属信息库台帐"));

    FsFileList = new QTableWidget(1, 3, this);
    FsFileList->setObjectName(QStringLiteral("FsFileList"));
    FsFileList->setAccessibleName(tr("附属信息库台帐"));
    FsFileList->verticalHeader()->hide();
    FsFileList->verticalHeader()->setDefaultSectionSize(22);
    FsFileList->setColumnWidth(0, 30);
    FsFileList->setColumnWidth(1, 213);
    FsFileList->setColumnWidth(2, 136);
    FsFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FsFileList->setSelectionMode(QAbstractItemView::SingleSelection);
    FsFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FsFileList->horizontalHeader()->setStretchLastSection(true);
    // The date column takes what the name leaves of the window.
    new ColumnWidths(FsFileList->horizontalHeader(), settingsFile(), {{1, "AttachedNameWidth"}});
    connect(FsFileList, &QTableWidget::cellDoubleClicked, this, &TFsGcFrm::FsFileListDblClickCell);

    openBit = new QPushButton(tr("打开信息库"), this);
    openBit->setObjectName(QStringLiteral("openBit"));
    openBit->setDefault(true);
    closeBit = new QPushButton(tr("关闭台帐"), this);
    closeBit->setObjectName(QStringLiteral("closeBit"));
    connect(openBit, &QPushButton::clicked, this, &TFsGcFrm::openBitClick);
    connect(closeBit, &QPushButton::clicked, this, &TFsGcFrm::closeBitClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(openBit);
    buttons->addWidget(closeBit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FsFileList);
    layout->addLayout(buttons);

    setMinimumHeight(323);
    setMaximumHeight(330);
    FormShow();
    resize(width(), 323);
}

void TFsGcFrm::FormShow() {
    FillList();
    FsFileList->setHorizontalHeaderLabels({QString(), tr(" 信息库名称"), tr("  建立时间")});
}

void TFsGcFrm::FillList() {
    // The window widens with the date column when the user's date and time format needs
    // more room than the usual 136 pixels.
    const int dateWidth = FillLedgerGrid(*FsFileList, app().GcList.get(), 136);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    // Room for the vertical scroll bar that a long ledger brings, so that it never pushes
    // the columns under a horizontal one; the last column takes what is left over.
    const int scrollBar = FsFileList->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    setFixedWidth(std::max(392, 30 + FsFileList->columnWidth(1) + dateWidth +
                                    2 * FsFileList->frameWidth() + margins.left() +
                                    margins.right() + scrollBar + 4));
}

int TFsGcFrm::SelectedRow() const {
    return FsFileList->currentRow() + 1;
}

void TFsGcFrm::SelectRow(int r) {
    if (r >= 1 && r <= FsFileList->rowCount())
        FsFileList->setCurrentCell(r - 1, 1);
}

bool TFsGcFrm::CheckLibFile() {
    AppState& s = app();
    const int r = SelectedRow();
    const TGcOb* entry = s.GcList ? s.GcList->GetObject(r - 1) : nullptr;
    if (!entry)
        return false;
    const QString name = fromGbk(entry->Mc);
    // A name that would lead out of the library folder names no library file either.
    if (IsLegalLibraryName(name) && QFileInfo(libraryFile(name)).isFile())
        return true;
    showMessage(tr("信息库文件不存在！"), kCaption(), MsgIcon::Error);
    // The open library keeps its entry: its window names it, and saving writes the file anew.
    if (entry == s.CurGcOb)
        return false;
    if (entry == s.FsGcOb)
        s.FsGcOb = nullptr;
    s.GcList->DeleteOb(r - 1);
    FillList();
    return false;
}

void TFsGcFrm::FsFileListDblClickCell() {
    openBit->click();
}

void TFsGcFrm::openBitClick() {
    AppState& s = app();
    const int r = SelectedRow();
    TGcOb* entry = s.GcList ? s.GcList->GetObject(r - 1) : nullptr;
    if (!entry || !CheckLibFile())
        return;
    const QString name = fromGbk(entry->Mc);

    ReleaseAttachedLibrary();
    s.FsCodeList = std::make_unique<TCodeList>();
    s.FsDocPath = libraryDocFolder(name).mid(s.AppPath.size());
    const LoadResult loaded = LoadFromFile(*s.FsCodeList, libraryFile(name), false);
    if (loaded.status == LoadStatus::Damaged || loaded.status == LoadStatus::Missing) {
        showMessage(loaded.status == LoadStatus::Damaged ? tr("文件已经被损坏！")
                                                         : tr("信息库文件不存在！"),
                    kCaption(), MsgIcon::Error);
        s.FsCodeList.reset();
        return;
    }
    // A library whose password was not given shows as its name alone.
    s.FsGcOb = entry;
    if (s.TxtFrm)
        s.TxtFrm->BuildTree(s.TxtFrm->TvMB, s.FsCodeList.get(), name);
    accept();
}

void TFsGcFrm::closeBitClick() {
    reject();
}
