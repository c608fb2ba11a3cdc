// The ledger window's layout, its list and the commands that only move or leave.
#include "GcTzU.h"

#include "AppEnd.h"
#include "AppState.h"
#include "ColumnWidths.h"
#include "LedgerGrid.h"
#include "LibraryWindowOps.h"
#include "MainU.h"
#include "ShellFiles.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct Command {
    const char* name;
    const char* caption;
    void (TGcTzFrm::*handler)();
};

const Command kCommands[] = {
    {"fcOutlookBar1OutlookList1Items0", QT_TRANSLATE_NOOP("TGcTzFrm", "打开信息库"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items0Click},
    {"fcOutlookBar1OutlookList1Items1", QT_TRANSLATE_NOOP("TGcTzFrm", "新建信息库"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items1Click},
    {"fcOutlookBar1OutlookList1Items2", QT_TRANSLATE_NOOP("TGcTzFrm", "删除信息库"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items2Click},
    {"fcOutlookBar1OutlookList1Items4", QT_TRANSLATE_NOOP("TGcTzFrm", "导入信息库"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items4Click},
    {"fcOutlookBar1OutlookList1Items3", QT_TRANSLATE_NOOP("TGcTzFrm", "导出信息库"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items3Click},
    {"fcOutlookBar1OutlookList1Items5", QT_TRANSLATE_NOOP("TGcTzFrm", "更名信息库"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items5Click},
    {"fcRestoreBackup", QT_TRANSLATE_NOOP("TGcTzFrm", "从备份恢复"), &TGcTzFrm::RestoreBackupClick},
    {"fcOutlookBar1OutlookList1Items6", QT_TRANSLATE_NOOP("TGcTzFrm", "退出管理"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items6Click},
    {"fcOutlookBar1OutlookList1Items7", QT_TRANSLATE_NOOP("TGcTzFrm", "退出系统"),
     &TGcTzFrm::fcOutlookBar1OutlookList1Items7Click},
};

} // namespace

TGcTzFrm::TGcTzFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("GcTzFrm"));
    setWindowTitle(tr("信息库台帐"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);

    sgFileList = new QTableWidget(1, 3, this);
    sgFileList->setObjectName(QStringLiteral("sgFileList"));
    sgFileList->setAccessibleName(tr("信息库台帐"));
    sgFileList->setAccessibleDescription(tr("所有信息库及其建立时间：Enter 打开所选的信息库"));
    sgFileList->setHorizontalHeaderLabels({QString(), tr("信息库名称"), tr("建立时间")});
    sgFileList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    sgFileList->verticalHeader()->hide();
    sgFileList->verticalHeader()->setDefaultSectionSize(22);
    sgFileList->setColumnWidth(0, 30);
    sgFileList->setColumnWidth(1, 257);
    sgFileList->setColumnWidth(2, 131);
    widths_ = new ColumnWidths(sgFileList->horizontalHeader(), settingsFile(),
                               {{1, "LedgerNameWidth"}, {2, "LedgerDateWidth"}});
    sgFileList->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFileList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFileList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFileList->setMinimumSize(30 + sgFileList->columnWidth(1) + sgFileList->columnWidth(2) +
                                   2 * sgFileList->frameWidth() + 20,
                               300);
    connect(sgFileList, &QTableWidget::cellDoubleClicked, this, &TGcTzFrm::sgFileListDblClickCell);
    // Tab leaves the grid for the buttons; Enter in it opens the selected library.
    sgFileList->setTabKeyNavigation(false);
    sgFileList->installEventFilter(this);

    lblEmpty = new QLabel(tr("还没有信息库。\n\n点右边的“新建信息库”建立第一个信息库；"
                             "已有信息库的备份，可用“导入信息库”或“从备份恢复”取回。"),
                          sgFileList->viewport());
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setWordWrap(true);
    lblEmpty->setMargin(24);
    lblEmpty->hide();
    (new QVBoxLayout(sgFileList->viewport()))->addWidget(lblEmpty);

    sbUp = new QToolButton(this);
    sbUp->setObjectName(QStringLiteral("sbUp"));
    sbUp->setArrowType(Qt::UpArrow);
    sbUp->setAutoRaise(true);
    sbUp->setToolTip(tr("信息库上移"));
    sbUp->setAccessibleName(sbUp->toolTip());
    sbDown = new QToolButton(this);
    sbDown->setObjectName(QStringLiteral("sbDown"));
    sbDown->setArrowType(Qt::DownArrow);
    sbDown->setAutoRaise(true);
    sbDown->setToolTip(tr("信息库下移"));
    sbDown->setAccessibleName(sbDown->toolTip());
    connect(sbUp, &QToolButton::clicked, this, &TGcTzFrm::sbUpClick);
    connect(sbDown, &QToolButton::clicked, this, &TGcTzFrm::sbDownClick);

    // The command bar: one group of eight items, top to bottom.
    fcOutlookBar1 = new QGroupBox(tr("信息库操作"), this);
    fcOutlookBar1->setObjectName(QStringLiteral("fcOutlookBar1"));
    auto* items = new QVBoxLayout(fcOutlookBar1);
    // Real push buttons: they look like buttons, show the focus, take Tab, and Enter or Space
    // presses the focused one.
    for (const Command& c : kCommands) {
        auto* button = new QPushButton(tr(c.caption), fcOutlookBar1);
        button->setObjectName(QLatin1String(c.name));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(32);
        connect(button, &QPushButton::clicked, this, c.handler);
        items->addWidget(button);
    }
    items->addStretch();
    // As wide as the longest command needs, so that a translation is not cut.
    fcOutlookBar1->setMinimumWidth(120);
    fcOutlookBar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto* arrows = new QHBoxLayout;
    arrows->addWidget(sbUp);
    arrows->addWidget(sbDown);
    arrows->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(sgFileList);
    left->addLayout(arrows);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(fcOutlookBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes from the list to the commands, then to the arrows below the list.
    QWidget* previous = sgFileList;
    for (QPushButton* button : fcOutlookBar1->findChildren<QPushButton*>()) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, sbUp);
    setTabOrder(sbUp, sbDown);

    sgFileList->setFocus();
    FillList(); // FormShow
    SelectRow(1);
}

bool TGcTzFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sgFileList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            fcOutlookBar1OutlookList1Items0Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGcTzFrm::FillList() {
    // The date column as wide as the dates need, and never narrower than the user made it.
    int dateWidth = 0;
    widths_->ByProgram([&] {
        dateWidth = FillLedgerGrid(*sgFileList, app().GcList.get(), sgFileList->columnWidth(2));
    });
    sgFileList->setMinimumWidth(30 + sgFileList->columnWidth(1) + dateWidth +
                                2 * sgFileList->frameWidth() + 20);
    lblEmpty->setVisible(sgFileList->rowCount() == 0);
    // With no library there is nothing to pick in the list: the keyboard goes to making one.
    if (sgFileList->rowCount() == 0 && focusWidget() == sgFileList)
        if (auto* make = findChild<QPushButton*>(QStringLiteral("fcOutlookBar1OutlookList1Items1")))
            make->setFocus();
}

int TGcTzFrm::SelectedRow() const {
    return sgFileList->currentRow() + 1;
}

QString TGcTzFrm::SelectedName() const {
    const QTableWidgetItem* item = sgFileList->item(sgFileList->currentRow(), 1);
    return item ? item->text() : QString();
}

void TGcTzFrm::SelectRow(int r) {
    if (r >= 1 && r <= sgFileList->rowCount())
        sgFileList->setCurrentCell(r - 1, 1);
}

bool TGcTzFrm::selectedIsOpen() const {
    const TGcOb* cur = app().CurGcOb;
    const TGcOb* ob = app().GcList ? app().GcList->GetObject(SelectedRow() - 1) : nullptr;
    return app().TxtFrm && cur && ob && ob->Mc == cur->Mc;
}

void TGcTzFrm::sgFileListDblClickCell() {
    fcOutlookBar1OutlookList1Items0Click();
}

void TGcTzFrm::fcOutlookBar1OutlookList1Items6Click() {
    reject();
}

void TGcTzFrm::fcOutlookBar1OutlookList1Items7Click() {
    // A ledger that could not be written keeps the program open, with the ledger window.
    if (app().GcList && !SaveLedgerFile())
        return;
    // The open library is not saved on this path. Its window goes before the records it
    // shows are released, so that nothing in it (a timer, a late event) reaches them.
    DestroyLibraryWindow();
    if (auto* frame = qobject_cast<TMainFrm*>(app().MainFrm)) {
        frame->ReleaseAll();
    } else {
        app().CurGcOb = nullptr;
        app().GcAttOb = nullptr;
        app().GcList.reset();
        app().CurCodeList.reset();
    }
    EndApplication();
    reject();
}

void TGcTzFrm::sbUpClick() {
    TGcList* list = app().GcList.get();
    const int r = SelectedRow();
    if (!list || list->Count() <= 1 || r <= 1 || r > list->Count())
        return;
    list->InsertOb(r - 2, list->TakeOb(r - 1));
    SaveLedgerFile();
    FillList();
    SelectRow(r - 1);
}

void TGcTzFrm::sbDownClick() {
    TGcList* list = app().GcList.get();
    const int r = SelectedRow();
    if (!list || list->Count() <= 1 || r < 1 || r >= list->Count())
        return;
    list->InsertOb(r, list->TakeOb(r - 1));
    SaveLedgerFile();
    FillList();
    SelectRow(r + 1);
}
