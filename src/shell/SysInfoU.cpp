#include "SysInfoU.h"

#include "AppState.h"
#include "ProgramFiles.h"
#include "UpdateSettings.h"

#include <QClipboard>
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

QString folder(const QString& name) {
    return QDir::toNativeSeparators(app().AppPath + name);
}

QString freeSpace(const QString& path) {
    // The library folder may not exist yet: ask about the nearest folder that does.
    QDir dir(path);
    while (!dir.exists() && dir.cdUp()) {
    }
    const QStorageInfo storage(dir);
    if (!storage.isValid() || !storage.isReady())
        return QStringLiteral("（未知）");
    const QLocale locale(QLocale::Chinese, QLocale::China);
    return QStringLiteral("%1（共 %2）")
        .arg(locale.formattedDataSize(storage.bytesAvailable()),
             locale.formattedDataSize(storage.bytesTotal()));
}

} // namespace

QList<QPair<QString, QString>> SystemInfoRows() {
    const QString help = ProgramDataFile(QStringLiteral("help.html"));
    const int libraries = app().GcList ? app().GcList->Count() : 0;
    return {
        {QStringLiteral("程序版本"),
         QStringLiteral("卷匣 %1（%2）").arg(ProgramVersion(), ProgramBuild())},
        {QStringLiteral("Qt 版本"), QString::fromLatin1(qVersion())},
        {QStringLiteral("操作系统"),
         QStringLiteral("%1（%2 %3，%4）")
             .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
                  QSysInfo::currentCpuArchitecture())},
        {QStringLiteral("程序文件夹"), ProgramFolder()},
        {QStringLiteral("数据文件夹"), QDir::toNativeSeparators(app().AppPath)},
        {QStringLiteral("信息库文件夹"), QDir::toNativeSeparators(libraryFolder())},
        {QStringLiteral("定时备份文件夹"), folder(QStringLiteral("信息库定时备份"))},
        {QStringLiteral("信息库备份文件夹"), folder(QStringLiteral("信息库备份"))},
        {QStringLiteral("导出文档文件夹"), folder(QStringLiteral("导出文档"))},
        {QStringLiteral("设置文件"), QDir::toNativeSeparators(settingsFile())},
        {QStringLiteral("帮助文档"), help.isEmpty() ? QStringLiteral("（未找到）") : help},
        {QStringLiteral("可用磁盘空间"), freeSpace(libraryFolder())},
        {QStringLiteral("信息库数量"), QString::number(libraries)},
    };
}

TSysInfoFrm::TSysInfoFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SysInfoFrm"));
    setWindowTitle(QStringLiteral("系统信息"));
    const auto rows = SystemInfoRows();
    sgInfo = new QTableWidget(int(rows.size()), 2, this);
    sgInfo->setObjectName(QStringLiteral("sgInfo"));
    sgInfo->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("内容")});
    sgInfo->verticalHeader()->hide();
    sgInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgInfo->setWordWrap(false);
    for (int r = 0; r < rows.size(); ++r) {
        sgInfo->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        auto* value = new QTableWidgetItem(rows[r].second);
        value->setToolTip(rows[r].second);
        sgInfo->setItem(r, 1, value);
    }
    sgInfo->verticalHeader()->setDefaultSectionSize(sgInfo->fontMetrics().height() + 8);
    sgInfo->resizeColumnsToContents();
    sgInfo->horizontalHeader()->setStretchLastSection(true);
    // Every row in view at once: the list is short and meant to be read whole.
    sgInfo->setMinimumHeight(sgInfo->horizontalHeader()->sizeHint().height() +
                             sgInfo->verticalHeader()->length() + 2 * sgInfo->frameWidth());

    btnCopy = new QPushButton(QStringLiteral("复制(&C)"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    bbtnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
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
    resize(680, sizeHint().height());
}

QString TSysInfoFrm::Text() const {
    QStringList lines;
    for (int r = 0; r < sgInfo->rowCount(); ++r)
        lines << sgInfo->item(r, 0)->text() + QStringLiteral("：") + sgInfo->item(r, 1)->text();
    return lines.join(QLatin1Char('\n'));
}

void TSysInfoFrm::btnCopyClick() {
    QGuiApplication::clipboard()->setText(Text());
}
