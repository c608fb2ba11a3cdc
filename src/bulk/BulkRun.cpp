#include "BulkRun.h"

#include "AppState.h"

#include <QDir>
#include <QEventLoop>
#include <QItemSelection>
#include <QLabel>
#include <QListWidget>
#include <QThread>

#include <limits>

namespace {
// Runs longer than this many files show their progress.
constexpr int kQuietFiles = 3;
// A run shows its window once it has lasted this long: most runs of small files are over
// before a window could be read, and showing it would take longer than the copies.
constexpr int kShowAfterMs = 300;
// Files from this size on are copied off the user-interface thread.
constexpr qint64 kLargeFile = 8 << 20;
} // namespace

QString BulkStartFolder() {
    const QString folder = app().AppPath + QStringLiteral("导出文档");
    QDir().mkpath(folder);
    return folder;
}

BulkProgress::BulkProgress(int total, const QString& verb) : verb_(verb), total_(total) {
    if (total <= kQuietFiles)
        return;
    window_ = prompter().createProgress();
    window_->setCancelable(true);
    window_->setShowDelay(kShowAfterMs);
    window_->setMaximum(total);
    window_->setLabel(label(0));
    window_->show();
    window_->repaint();
}

QString BulkProgress::label(int i) const {
    // Made for every file: plain appends, where arg() would parse its pattern each time.
    return verb_ + u' ' + QString::number(i + 1) + QStringLiteral(" / ") + QString::number(total_);
}

bool BulkProgress::next(int i) {
    if (!window_)
        return true;
    if (i > 0) {
        window_->step();
        if (window_->canceled())
            return false;
        window_->setLabel(label(i));
    }
    return true;
}

CopyResult CopyFileKeepingPainted(const QString& source, const QString& dest, CopyMode mode,
                                  QString* why, SourceLinks links) {
    const CopyResult small = CopyDocumentFileUpTo(source, dest, mode, kLargeFile, why, links);
    if (small != CopyResult::TooLarge)
        return small;
    CopyResult ok = CopyResult::Failed;
    QString reason;
    QEventLoop wait;
    QThread* worker = QThread::create([&] {
        ok = CopyDocumentFileUpTo(source, dest, mode, std::numeric_limits<qint64>::max(), &reason,
                                  links);
    });
    QObject::connect(worker, &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    worker->wait();
    delete worker;
    if (why)
        *why = reason;
    return ok;
}

QLabel* NewSelectionHint(QWidget* parent) {
    auto* hint = new QLabel(
        QCoreApplication::translate("TBulkSelection", "按Ctrl  或 Shift 键选择多项"), parent);
    hint->setObjectName(QStringLiteral("lblSay"));
    hint->setStyleSheet(QStringLiteral("color: maroon"));
    return hint;
}

void SelectAllEntries(QListWidget* list) {
    list->selectAll();
}

void SelectNoEntries(QListWidget* list) {
    list->clearSelection();
}

void InvertEntrySelection(QListWidget* list) {
    if (list->count() == 0)
        return;
    const QItemSelection all(list->model()->index(0, 0),
                             list->model()->index(list->count() - 1, 0));
    list->selectionModel()->select(all, QItemSelectionModel::Toggle);
}
