/*
 * Builds and fills the dialog that reports a library check. The constructor lays out a summary
 * line, a two-column report tree and four buttons, of which only Close is wired here. ShowReport
 * rebuilds the tree as one group per kind of problem, adds the groups for held files, symbolic
 * links and unreadable documents only when there are any, and tags each missing-document entry
 * with its index in the report. SelectedMissing reads that tag back, and updateButtons enables
 * Relink only while such an entry is current.
 */
#include "CheckLibU.h"

#include "AppState.h"
#include "ColumnWidths.h"
#include "DocFolder.h"
#include "LibraryCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Other entries never get data under this role, so for them the value read back is invalid.
constexpr int kMissingIndex = Qt::UserRole; // on the entries of the missing group

QTreeWidgetItem* group(QTreeWidget* tree, const QString& title, qsizetype count) {
    auto* item = new QTreeWidgetItem(
        tree, {QCoreApplication::translate("TCheckLibFrm", "%1（%2）").arg(title).arg(count)});
    // Enabled only: a group title cannot be selected or edited.
    item->setFlags(Qt::ItemIsEnabled);
    // Empty groups stay collapsed; e.g. three missing documents give an expanded group whose title
    // ends in （3）.
    item->setExpanded(count > 0);
    // A group's title runs across the columns, whatever the language makes of it.
    item->setFirstColumnSpanned(true);
    return item;
}

QTreeWidgetItem* entry(QTreeWidgetItem* parent, const QString& what, const QString& file) {
    return new QTreeWidgetItem(parent, {what, file});
}

// Why a document's text could not be read, as the report says it.
QString unreadableReason(const QString& why) {
    // QT_TRANSLATE_NOOP only marks the texts for extraction; translate at lookup time renders them
    // in the current language.
    static const struct {
        const char16_t* why;
        const char* text;
    } kReasons[] = {
        {u"empty", QT_TRANSLATE_NOOP("TCheckLibFrm", "没有文字")},
        {u"encrypted", QT_TRANSLATE_NOOP("TCheckLibFrm", "设了打开密码")},
        {u"damaged", QT_TRANSLATE_NOOP("TCheckLibFrm", "文件已损坏")},
        {u"too-large", QT_TRANSLATE_NOOP("TCheckLibFrm", "文件太大（超过 256 MB）")},
        {u"unsupported", QT_TRANSLATE_NOOP("TCheckLibFrm", "不是能读取的格式")},
        {u"timeout", QT_TRANSLATE_NOOP("TCheckLibFrm", "读取超时")},
        {u"crashed", QT_TRANSLATE_NOOP("TCheckLibFrm", "读取时出错")},
    };
    for (const auto& reason : kReasons)
        if (why == QStringView(reason.why))
            return QCoreApplication::translate("TCheckLibFrm", reason.text);
    // Any code not in the table gets this general text.
    return QCoreApplication::translate("TCheckLibFrm", "无法读取");
}

} // namespace

TCheckLibFrm::TCheckLibFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CheckLibFrm"));
    setWindowTitle(tr("检查信息库"));
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    tvReport = new QTreeWidget(this);
    tvReport->setObjectName(QStringLiteral("tvReport"));
    tvReport->setAccessibleName(tr("检查结果"));
    tvReport->setHeaderLabels({tr("位置"), tr("文件")});
    tvReport->header()->setStretchLastSection(true);
    tvReport->setColumnWidth(0, 300);
    // Remembers the first column's width in the settings file under CheckPlaceWidth.
    new ColumnWidths(tvReport->header(), settingsFile(), {{0, "CheckPlaceWidth"}});
    tvReport->setMinimumSize(560, 300);

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // No button becomes the default, so Enter in the report tree presses none of them.
        b->setAutoDefault(false);
        return b;
    };
    bbtnAdopt = button("bbtnAdopt", tr("登记未登记文件"));
    bbtnAdopt->setToolTip(tr("把未登记的文件放进新文件夹“未登记文档”"));
    bbtnRemoveMissing = button("bbtnRemoveMissing", tr("删除缺失文档记录"));
    bbtnRelink = button("bbtnRelink", tr("重新链接文件..."));
    bbtnRelink->setToolTip(tr("为选中的缺失文档选一个文件，复制进信息库"));
    bbtnClose = button("bbtnClose", tr("关闭"));
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::accept);
    // Relink follows the current entry.
    connect(tvReport, &QTreeWidget::currentItemChanged, this, &TCheckLibFrm::updateButtons);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbtnAdopt);
    buttons->addWidget(bbtnRemoveMissing);
    buttons->addWidget(bbtnRelink);
    buttons->addStretch();
    buttons->addWidget(bbtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(tvReport, 1);
    layout->addLayout(buttons);
}

void TCheckLibFrm::ShowReport(const LibraryCheckReport& report) {
    if (report.clean())
        lblSummary->setText(tr("信息库完好：共 %1 个文档，没有发现问题。").arg(report.documents));
    else
        lblSummary->setText(tr("共检查 %1 个文档：文件缺失 %2 个，未登记文件 %3 个，"
                               "多个记录共用的文件 %4 个，名称越出文档文件夹 %5 个。")
                                .arg(report.documents)
                                .arg(report.missing.size())
                                .arg(report.unregistered.size())
                                .arg(report.shared.size())
                                .arg(report.unsafe.size()));
    // Clearing first means a second call replaces the earlier report instead of adding to it.
    tvReport->clear();
    QTreeWidgetItem* missing = group(tvReport, tr("文件缺失的文档"), report.missing.size());
    for (qsizetype i = 0; i < report.missing.size(); ++i)
        entry(missing, report.missing[i].place, report.missing[i].fileName)
            ->setData(0, kMissingIndex, int(i));
    QTreeWidgetItem* unregistered =
        group(tvReport, tr("没有记录的文件"), report.unregistered.size());
    for (const QString& file : report.unregistered)
        entry(unregistered, QString(), file);
    QTreeWidgetItem* shared = group(tvReport, tr("多个记录共用的文件"), report.shared.size());
    // One entry per record naming the file, while the group counts files: e.g. one file named by
    // three records shows （1） with three entries.
    for (const SharedFile& file : report.shared)
        for (const CheckedDocument& doc : file.documents)
            entry(shared, doc.place, file.fileName);
    QTreeWidgetItem* unsafe = group(tvReport, tr("名称越出文档文件夹的文档"), report.unsafe.size());
    for (const CheckedDocument& doc : report.unsafe)
        entry(unsafe, doc.place, doc.fileName);
    // Faults that only a damaged or shared folder shows: listed when there are any.
    if (!report.held.isEmpty()) {
        // Each optional group also appends its own sentence to the summary.
        lblSummary->setText(lblSummary->text() +
                            tr("有 %1 个文档的文件在待删除文件夹 %2 中，保存时会被删除。")
                                .arg(report.held.size())
                                .arg(DocFolder::holdingName()));
        QTreeWidgetItem* held =
            group(tvReport, tr("文件在待删除文件夹中的文档"), report.held.size());
        for (const CheckedDocument& doc : report.held)
            entry(held, doc.place, doc.fileName);
    }
    if (!report.links.isEmpty()) {
        lblSummary->setText(lblSummary->text() +
                            tr("文档文件夹中有 %1 个符号链接，程序不会读取或拷贝链接所指的文件。")
                                .arg(report.links.size()));
        QTreeWidgetItem* links = group(tvReport, tr("符号链接"), report.links.size());
        for (const QString& file : report.links)
            entry(links, QString(), file);
    }
    if (!report.unreadable.isEmpty()) {
        lblSummary->setText(lblSummary->text() +
                            tr("另有 %1 个文档的内容无法读取，按内容查找时找不到它们。")
                                .arg(report.unreadable.size()));
        QTreeWidgetItem* unreadable =
            group(tvReport, tr("内容无法读取的文档"), report.unreadable.size());
        for (const UnreadableDocument& doc : report.unreadable)
            entry(unreadable, doc.document.place,
                  tr("%1：%2").arg(doc.document.fileName, unreadableReason(doc.why)));
    }
    // Bounds the index that SelectedMissing accepts.
    missingCount_ = int(report.missing.size());
    bbtnAdopt->setEnabled(!report.unregistered.isEmpty());
    bbtnRemoveMissing->setEnabled(missingCount_ > 0);
    // Making the first missing entry current enables Relink at once; with none, nothing is made
    // current and Relink stays off.
    if (missingCount_ > 0)
        tvReport->setCurrentItem(missing->child(0));
    updateButtons();
}

int TCheckLibFrm::SelectedMissing() const {
    const QTreeWidgetItem* item = tvReport->currentItem();
    if (!item)
        return -1;
    const QVariant index = item->data(0, kMissingIndex);
    // An index at or past missingCount_ counts as no selection: e.g. 2 with missingCount_ 2 gives
    // -1.
    return index.isValid() && index.toInt() < missingCount_ ? index.toInt() : -1;
}

void TCheckLibFrm::updateButtons() {
    bbtnRelink->setEnabled(SelectedMissing() >= 0);
}
