/*
 * Gathers facts about the running installation into caption and value pairs and shows them in a
 * read-only two-column table with a button that copies them. SystemInfoRows builds the list from
 * the shared app state, the settings file path and the storage under the library folder. The
 * constructor fills one table row per pair once and never refreshes it. Text reads the cells back,
 * so what is copied is exactly what the table shows.
 */
#include "SysInfoU.h"

#include "AppState.h"
#include "ColumnWidths.h"
#include "Language.h"
#include "ProgramFiles.h"
#include "UpdateSettings.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// No separator is inserted: name is joined to AppPath as it stands, then shown with the platform's
// separators.
QString folder(const QString& name) {
    return QDir::toNativeSeparators(app().AppPath + name);
}

QString freeSpace(const QString& path) {
    // The library folder may not exist yet: ask about the nearest folder that does.
    QDir dir(path);
    // Each cdUp moves dir one level up in place and returns false when there is nothing to go up
    // to, so the loop always ends; a folder that still does not exist is caught by the check
    // below.
    while (!dir.exists() && dir.cdUp()) {
    }
    const QStorageInfo storage(dir);
    // A path on no mounted volume, or on a drive that is not ready, shows the unknown marker
    // instead of sizes.
    if (!storage.isValid() || !storage.isReady())
        return QCoreApplication::translate("TSysInfoFrm", "（未知）");
    // A fixed Chinese locale, so size units match the program's text whatever the system locale
    // is.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    return QCoreApplication::translate("TSysInfoFrm", "%1（共 %2）")
        .arg(locale.formattedDataSize(storage.bytesAvailable()),
             locale.formattedDataSize(storage.bytesTotal()));
}

} // namespace

QList<QPair<QString, QString>> SystemInfoRows() {
    // An empty result counts as not found: help.html is tried next, and if that is empty too the
    // row shows the not-found marker.
    QString help = ProgramDataFile(ManualFileName());
    if (help.isEmpty())
        help = ProgramDataFile(QStringLiteral("help.html"));
    // Before a ledger is loaded GcList is null and the count shows as 0.
    const int libraries = app().GcList ? app().GcList->Count() : 0;
    return {
        {QCoreApplication::translate("TSysInfoFrm", "程序版本"),
         QCoreApplication::translate("TSysInfoFrm", "卷匣 %1（%2）")
             .arg(ProgramVersion(), ProgramBuild())},
        {QCoreApplication::translate("TSysInfoFrm", "Qt 版本"), QString::fromLatin1(qVersion())},
        {QCoreApplication::translate("TSysInfoFrm", "操作系统"),
         QCoreApplication::translate("TSysInfoFrm", "%1（%2 %3，%4）")
             .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                  QSysInfo::currentCpuArchitecture())},
        {QCoreApplication::translate("TSysInfoFrm", "程序文件夹"), ProgramFolder()},
        {QCoreApplication::translate("TSysInfoFrm", "数据文件夹"),
         QDir::toNativeSeparators(app().AppPath)},
        {QCoreApplication::translate("TSysInfoFrm", "信息库文件夹"),
         QDir::toNativeSeparators(libraryFolder())},
        {QCoreApplication::translate("TSysInfoFrm", "定时备份文件夹"),
         folder(QStringLiteral("信息库定时备份"))},
        {QCoreApplication::translate("TSysInfoFrm", "信息库备份文件夹"),
         folder(QStringLiteral("信息库备份"))},
        {QCoreApplication::translate("TSysInfoFrm", "导出文档文件夹"),
         folder(QStringLiteral("导出文档"))},
        {QCoreApplication::translate("TSysInfoFrm", "设置文件"),
         QDir::toNativeSeparators(settingsFile())},
        {QCoreApplication::translate("TSysInfoFrm", "帮助文档"),
         help.isEmpty() ? QCoreApplication::translate("TSysInfoFrm", "（未找到）") : help},
        {QCoreApplication::translate("TSysInfoFrm", "可用磁盘空间"), freeSpace(libraryFolder())},
        {QCoreApplication::translate("TSysInfoFrm", "信息库数量"), QString::number(libraries)},
    };
}

TSysInfoFrm::TSysInfoFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SysInfoFrm"));
    setWindowTitle(tr("系统信息"));
    // Read once, so free space and the library count stay as they were when the dialog opened.
    const auto rows = SystemInfoRows();
    sgInfo = new QTableWidget(int(rows.size()), 2, this);
    sgInfo->setObjectName(QStringLiteral("sgInfo"));
    sgInfo->setAccessibleName(tr("系统信息"));
    sgInfo->setHorizontalHeaderLabels({tr("项目"), tr("内容")});
    sgInfo->verticalHeader()->hide();
    sgInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgInfo->setWordWrap(false);
    // Both cells are set in every row, which Text relies on when it reads item(r, 0) and item(r,
    // 1) without a null check.
    for (int r = 0; r < rows.size(); ++r) {
        sgInfo->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        auto* value = new QTableWidgetItem(rows[r].second);
        // Wrapping is off, so long paths are clipped; the tool tip carries the full value.
        value->setToolTip(rows[r].second);
        sgInfo->setItem(r, 1, value);
    }
    sgInfo->verticalHeader()->setDefaultSectionSize(sgInfo->fontMetrics().height() + 8);
    // Column 0 is first fitted to the captions, then handed to ColumnWidths with the settings file
    // and key SysInfoItemWidth.
    sgInfo->resizeColumnsToContents();
    new ColumnWidths(sgInfo->horizontalHeader(), settingsFile(), {{0, "SysInfoItemWidth"}});
    sgInfo->horizontalHeader()->setStretchLastSection(true);
    // Every row in view at once: the list is short and meant to be read whole.
    sgInfo->setMinimumHeight(sgInfo->horizontalHeader()->sizeHint().height() +
                             sgInfo->verticalHeader()->length() + 2 * sgInfo->frameWidth());

    btnCopy = new QPushButton(tr("复制(&C)"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    bbtnOk = new QPushButton(tr("确定(&O)"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    connect(btnCopy, &QPushButton::clicked, this, &TSysInfoFrm::btnCopyClick);
    connect(bbtnOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnCopy);
    buttons->addWidget(bbtnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgInfo);
    layout->addLayout(buttons);
    // The height asked for includes the table's minimum height set above.
    resize(680, sizeHint().height());
}

QString TSysInfoFrm::Text() const {
    QStringList lines;
    for (int r = 0; r < sgInfo->rowCount(); ++r)
        lines << sgInfo->item(r, 0)->text() + tr("：") + sgInfo->item(r, 1)->text();
    return lines.join(QLatin1Char('\n'));
}

void TSysInfoFrm::btnCopyClick() {
    QGuiApplication::clipboard()->setText(Text());
}
