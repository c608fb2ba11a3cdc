/*
 * Lists a library's backup generations in a read-only table. The user can verify one, switch to
 * the backups found in another folder, or accept a row for restoring; the caller then reads
 * SelectedGeneration, Generations and OtherFolder. fill rebuilds the table from generations_, so
 * OtherFolderClick only swaps the list and refills. ChooseBackupFolder repeats the folder chooser
 * until a folder yields generations. GenerationsIn finds them by pointing the library's usual
 * backup place at that folder.
 */
#include "RestoreU.h"

#include "AppState.h"
#include "BackupVerifyRun.h"
#include "ColumnWidths.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidgetItem* cell(const QString& text, Qt::Alignment align) {
    auto* item = new QTableWidgetItem(text);
    // The flags are set outright, leaving out ItemIsEditable, so a cell can be selected but never
    // edited.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(align | Qt::AlignVCenter);
    return item;
}

// Where a backup lies: "数据文件夹" for the program's own backups, else the folder of the
// second copy.
QString placeOf(const backup::Generation& g) {
    // absolutePath gives the folder that contains the generation's folder. Legacy generations, and
    // those whose parent is the program's own backup folder, are shown as the data folder.
    const QString in = QFileInfo(QDir::cleanPath(g.folder)).absolutePath();
    if (g.legacy || in == QDir::cleanPath(backup::folder()))
        return TRestoreFrm::tr("数据文件夹");
    return QDir::toNativeSeparators(in);
}

} // namespace

TRestoreFrm::TRestoreFrm(const QString& library, const QList<backup::Generation>& generations,
                         QWidget* parent)
    : QDialog(parent), library_(library), generations_(generations) {
    setObjectName(QStringLiteral("RestoreFrm"));
    setWindowTitle(tr("从备份恢复"));
    auto* label = new QLabel(
        tr("信息库“%1”的备份。所选的备份将恢复为一个新的信息库，原信息库不变。").arg(library),
        this);
    label->setWordWrap(true);
    sgBackups = new QTableWidget(0, 4, this);
    sgBackups->setObjectName(QStringLiteral("sgBackups"));
    sgBackups->setAccessibleName(tr("备份"));
    sgBackups->setHorizontalHeaderLabels({tr("备份时间"), tr("文档数"), tr("大小"), tr("位置")});
    sgBackups->verticalHeader()->hide();
    sgBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    sgBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fill();
    // Only the first three column widths are tied to keys in the settings file; the last column
    // stretches to fill the remaining width.
    new ColumnWidths(
        sgBackups->horizontalHeader(), settingsFile(),
        {{0, "RestoreTimeWidth"}, {1, "RestoreDocumentsWidth"}, {2, "RestoreSizeWidth"}});
    sgBackups->horizontalHeader()->setStretchLastSection(true);
    sgBackups->setMinimumSize(420, 200);

    bbtnVerify = new QPushButton(tr("校验(&V)"), this);
    bbtnVerify->setObjectName(QStringLiteral("bbtnVerify"));
    bbtnVerify->setToolTip(tr("重新读取所选备份的每个文件，检查它们与备份时是否一致"));
    // Without autoDefault, Enter pressed while focus is on these buttons still goes to the default
    // 恢复 button.
    bbtnVerify->setAutoDefault(false);
    connect(bbtnVerify, &QPushButton::clicked, this, &TRestoreFrm::VerifyClick);
    bbtnOtherFolder = new QPushButton(tr("从其他文件夹恢复…"), this);
    bbtnOtherFolder->setObjectName(QStringLiteral("bbtnOtherFolder"));
    bbtnOtherFolder->setToolTip(tr("列出另一个文件夹（外接硬盘等）中这个信息库的备份"));
    bbtnOtherFolder->setAutoDefault(false);
    connect(bbtnOtherFolder, &QPushButton::clicked, this, &TRestoreFrm::OtherFolderClick);
    bbtnOk = new QPushButton(tr("恢复"), this);
    bbtnOk->setObjectName(QStringLiteral("bbtnOk"));
    bbtnOk->setDefault(true);
    bbtn_Exit = new QPushButton(tr("取消"), this);
    bbtn_Exit->setObjectName(QStringLiteral("bbtn_Exit"));
    connect(bbtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    // Clicking makes the row current first, so a double-click accepts with that row selected.
    connect(sgBackups, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbtnVerify);
    buttons->addWidget(bbtnOtherFolder);
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtn_Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(sgBackups, 1);
    layout->addLayout(buttons);
}

void TRestoreFrm::fill() {
    // setRowCount drops rows beyond the new count, so a shorter list from another folder leaves no
    // stale rows; setItem replaces the items that remain.
    sgBackups->setRowCount(int(generations_.size()));
    const QLocale locale;
    for (int i = 0; i < generations_.size(); ++i) {
        const backup::Generation& g = generations_[i];
        sgBackups->setItem(
            i, 0, cell(g.time().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), Qt::AlignLeft));
        sgBackups->setItem(i, 1, cell(QString::number(g.documents()), Qt::AlignRight));
        sgBackups->setItem(i, 2, cell(locale.formattedDataSize(g.bytes), Qt::AlignRight));
        sgBackups->setItem(i, 3, cell(placeOf(g), Qt::AlignLeft));
    }
    sgBackups->resizeColumnsToContents();
    // Making the first row current lets OK work at once; with an empty list currentRow stays -1.
    if (!generations_.isEmpty())
        sgBackups->setCurrentCell(0, 0);
}

void TRestoreFrm::OtherFolderClick() {
    QList<backup::Generation> found;
    const QString folder = ChooseBackupFolder(library_, &found);
    // A cancel keeps the current list and the current folder.
    if (folder.isEmpty())
        return;
    otherFolder_ = folder;
    generations_ = found;
    fill();
}

QList<backup::Generation> GenerationsIn(const QString& library, const QString& folder) {
    backup::Place place = backup::placeOf(library);
    // cleanPath drops any trailing slash and one is added back, so "D:/bk/" and "D:/bk" give the
    // same folder string.
    place.backupFolder = QDir::cleanPath(folder) + QLatin1Char('/');
    return backup::generations(place);
}

QString ChooseBackupFolder(const QString& library, QList<backup::Generation>* generations) {
    QString folder;
    for (;;) {
        // Each pass starts the chooser at the folder last tried, so after the warning the user
        // continues from where they were.
        folder = prompter().existingDirectory(
            {TRestoreFrm::tr("从其他文件夹恢复信息库“%1”").arg(library), folder, {}, {}});
        if (folder.isEmpty())
            return {};
        *generations = GenerationsIn(library, folder);
        if (!generations->isEmpty())
            return folder;
        showMessage(TRestoreFrm::tr("文件夹 %1 中没有信息库“%2”的完整备份，请另选一个文件夹。")
                        .arg(QDir::toNativeSeparators(folder), library),
                    TRestoreFrm::tr("从备份恢复"), MsgIcon::Warning);
    }
}

int TRestoreFrm::SelectedGeneration() const {
    return sgBackups->currentRow();
}

void TRestoreFrm::VerifyClick() {
    const int row = SelectedGeneration();
    // A row of -1 (no current row) or an index outside the list does nothing.
    if (row < 0 || row >= generations_.size())
        return;
    const backup::Generation& g = generations_[row];
    const QString when = g.time().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const std::optional<backup::Verification> v = VerifyWithProgress(g);
    if (!v)
        return; // cancelled
    // The result is recorded whether or not anything was damaged, before any message is shown.
    RecordVerification(library_, g, *v);
    if (!v->damaged.isEmpty()) {
        showMessage(tr("%1 的备份有 %2 个文件已经损坏：\n%3\n\n恢复时这些文档的文件不可靠，"
                       "请另选一份备份。")
                        .arg(when)
                        .arg(v->damaged.size())
                        .arg(DamagedFilesText(*v)),
                    windowTitle(), MsgIcon::Warning);
        return;
    }
    QString text =
        tr("%1 的备份完好：%2 个文档的文件与备份时一致。").arg(when).arg(v->checked + v->sizeOnly);
    if (v->sizeOnly > 0)
        text += QLatin1Char('\n') +
                tr("其中 %1 个文档由早期版本备份，只核对了文件大小。").arg(v->sizeOnly);
    showMessage(text, windowTitle(), MsgIcon::Information);
}
