#include "BulkRun.h"

#include "AppState.h"
#include "Settings.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QItemSelection>
#include <QLabel>
#include <QListWidget>
#include <QThread>

#include <algorithm>
#include <iterator>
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

void BulkSummary::skip(const QString& reason, const QString& file) {
    ++skipped_;
    for (Reason& r : reasons_)
        if (r.why == reason) {
            r.files << file;
            return;
        }
    reasons_.push_back({reason, {file}});
}

Message BulkSummary::message(const QString& caption) const {
    // A reason's first files are named in the message; a long list would make it taller than
    // the screen, so the rest are in the details.
    constexpr qsizetype kNamed = 10;
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("BulkSummary", text);
    };
    QString text;
    if (!stopped_.isEmpty())
        text = stopped_ + QStringLiteral("\n\n");
    text += done_;
    QString details;
    bool cut = false;
    if (skipped_ > 0) {
        text += u'\n' + skippedHeader_.arg(skipped_);
        for (const Reason& r : reasons_) {
            text += u'\n' + tr("%1（%2 个）：").arg(r.why).arg(r.files.size());
            for (const QString& file : r.files.mid(0, kNamed))
                text += QStringLiteral("\n    ") + file;
            if (r.files.size() > kNamed) {
                text += QStringLiteral("\n    ") + tr("……等 %1 个").arg(r.files.size());
                cut = true;
            }
            details += r.why + tr("：") + u'\n' + r.files.join(u'\n') + QStringLiteral("\n\n");
        }
    }
    Message m{text, caption,
              !stopped_.isEmpty() ? MsgIcon::Error
              : skipped_ > 0      ? MsgIcon::Warning
                                  : MsgIcon::Information};
    if (cut)
        m.details = details.trimmed();
    return m;
}

void BulkSummary::show(const QString& caption) const {
    prompter().message(message(caption));
}

namespace {
struct FolderSetting {
    QString Settings::*field;
    SettingKey key;
};
FolderSetting folderSetting(BulkFolder which) {
    if (which == BulkFolder::Import)
        return {&Settings::LastImportFolder, SettingKey::LastImportFolder};
    return {&Settings::LastExportFolder, SettingKey::LastExportFolder};
}
} // namespace

QString LastBulkFolder(BulkFolder which) {
    const QString last = ReadSettings(settingsFile()).*folderSetting(which).field;
    if (!last.isEmpty() && QDir::isAbsolutePath(last) && QFileInfo(last).isDir())
        return last;
    return BulkStartFolder();
}

void RememberBulkFolder(BulkFolder which, const QString& folder) {
    // A folder the settings file would not give back as it is (SettingsCanKeep) is not kept.
    const FolderSetting setting = folderSetting(which);
    Settings settings = ReadSettings(settingsFile());
    if (folder.isEmpty() || settings.*setting.field == folder)
        return;
    settings.*setting.field = folder;
    WriteSettings(settingsFile(), settings, {setting.key});
}

QString BulkStartFolder() {
    const QString folder = app().AppPath + QStringLiteral("导出文档");
    QDir().mkpath(folder);
    return folder;
}

BulkProgress::BulkProgress(int total, const QString& verb)
    : verb_(verb + u' '), ofTotal_(QStringLiteral(" / ") + QString::number(total)) {
    if (total <= kQuietFiles)
        return;
    since_.start(); // before the window's own clock: never later than the window's first events
    window_ = prompter().createProgress();
    window_->setCancelable(true);
    window_->setShowDelay(kShowAfterMs);
    window_->setMaximum(total);
    window_->setLabel(label(0));
    window_->show();
    window_->repaint();
}

QString BulkProgress::label(int i) const {
    // Made for every file: one string of its pieces, where arg() would parse its pattern each
    // time and each + would make a string of its own.
    char16_t digits[12];
    char16_t* const end = digits + std::size(digits);
    char16_t* first = end;
    for (unsigned n = unsigned(i) + 1; first == end || n > 0; n /= 10)
        *--first = char16_t(u'0' + n % 10);
    const QStringView number(first, end);
    QString text;
    text.reserve(verb_.size() + number.size() + ofTotal_.size());
    text.append(verb_).append(number).append(ofTotal_);
    return text;
}

bool BulkProgress::next(int i) {
    if (!window_)
        return true;
    if (i > 0) {
        if (beforeEvents_ && since_.elapsed() >= kShowAfterMs)
            std::exchange(beforeEvents_, nullptr)();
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
