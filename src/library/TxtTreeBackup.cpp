// The timed backup of the library window. At every interval of TimerBak a new backup is
// begun in a working folder beside the complete ones: the records, as they are in memory,
// are saved into it and its documents are snapshotted on this thread (so records and
// documents agree, see BackupCopy.h); the copies are then made on a worker thread, and
// only when every file is there does the backup take its final name and an old one go. A
// backup runs from a timer and so opens no message box: the status bar says what happened,
// and the next tick tries again. One backup of a library runs at a time, here or in
// juanxia-cli: a tick that finds the backups' lock held says so and the next tick tries again.
//
// Once the library's backups were last verified BackupVerifyDays ago or more, a backup that
// completes sets off their verification (VerifyJob.h) in the background; what it finds the next
// backup mends (BackupDamage.h), and the status bar says.
#include "TxtTreeU.h"

#include "AppState.h"
#include "BackupDamage.h"
#include "BackupJob.h"
#include "BackupRun.h"
#include "Clock.h"
#include "FileUtils.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

void TTxtFrm::TimerBakTimer() {
    BackupLibrary();
}

void TTxtFrm::BackupLibrary() {
    if (!app().TxtFrm || !app().CurCodeList)
        return;
    if (backupJob_->isRunning())
        return; // the previous backup is still copying; this tick is skipped
    const QString library = LibraryName();
    const backup::Place place = backup::placeOf(library);
    if (!QDir().mkpath(backup::folder())) {
        ShowBackupStatus(
            QCoreApplication::translate("TTxtFrm", "无法建立文件夹 %1").arg(backup::folder()),
            true);
        return;
    }
    LibraryLockAttempt lock = backup::lockBackups(place);
    if (!lock.usable()) {
        ShowBackupStatus(lock.message, true);
        return;
    }
    const QDateTime time = appClock().now();
    const QString working = backup::beginGeneration(place, time).working;
    if (working.isEmpty()) {
        ShowBackupStatus(
            QCoreApplication::translate("TTxtFrm", "无法建立文件夹 %1").arg(backup::folder()),
            true);
        return;
    }
    const QString records = backup::recordFileIn(working, library);
    if (!SaveToFile(*app().CurCodeList, records, 10000, true)) {
        DeleteFolderTree(QDir::cleanPath(working));
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "无法写入 %1")
                             .arg(QDir::toNativeSeparators(records)),
                         true);
        return;
    }
    backupTime_ = time;
    backup::Place second;
    // A second folder that is the backup folder itself gets nothing more.
    if (!BackupSecond.isEmpty() &&
        QDir::cleanPath(BackupSecond) != QDir::cleanPath(place.backupFolder)) {
        second = place;
        second.backupFolder = QDir::cleanPath(BackupSecond) + QLatin1Char('/');
    }
    backupJob_->start(backup::takeSnapshot(place, working, *app().CurCodeList, time, BackupKeep),
                      std::move(lock.lock), second);
}

void TTxtFrm::BackupFinished(const backup::CopyResult& result) {
    if (result.failed > 0)
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "%1 个文档未能复制，如 %2")
                             .arg(result.failed)
                             .arg(result.firstError),
                         true);
    else if (!result.complete)
        ShowBackupStatus(result.problem, true);
    else if (result.missing > 0)
        // Made, but some documents are in it only by name: the library had no file for them.
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "已备份 %1，%2 个文档的文件缺失")
                                 .arg(backupTime_.toString(QStringLiteral("HH:mm")))
                                 .arg(result.missing) +
                             SecondCopyNotice(),
                         false);
    else
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "已备份 ") +
                             backupTime_.toString(QStringLiteral("HH:mm")) + SecondCopyNotice(),
                         false);
    if (result.complete)
        VerifyBackupsWhenDue();
}

void TTxtFrm::VerifyBackupsWhenDue() {
    if (BackupVerifyDays <= 0 || verifyJob_->isRunning() || !app().CurGcOb)
        return;
    const backup::Place place = backup::placeOf(LibraryName());
    const QDateTime now = appClock().now();
    const QDateTime last = backup::lastVerified(place);
    if (!last.isValid()) {
        // Backups never verified here: the schedule starts now.
        backup::setLastVerified(place, now);
        return;
    }
    // A clock set back counts as due: the time of the last verification is not to be trusted.
    if (last <= now && last.addDays(BackupVerifyDays) > now)
        return;
    QList<backup::Place> places{place};
    if (!BackupSecond.isEmpty() &&
        QDir::cleanPath(BackupSecond) != QDir::cleanPath(place.backupFolder) &&
        QFileInfo(BackupSecond).isDir()) {
        backup::Place second = place;
        second.backupFolder = QDir::cleanPath(BackupSecond) + QLatin1Char('/');
        places << second;
    }
    verifyJob_->start(places, now);
}

void TTxtFrm::VerifyFinished(const backup::VerifySummary& summary) {
    if (summary.cancelled)
        return;
    if (summary.damaged == 0) {
        ShowBackupStatus(backupStatusText_ +
                             QCoreApplication::translate("TTxtFrm", "；已校验 %1 份备份")
                                 .arg(summary.generations),
                         false);
        return;
    }
    QStringList shown = summary.documents.mid(0, 3);
    if (summary.documents.size() > shown.size())
        shown << QStringLiteral("…");
    // Not a failed backup, but as plain to see.
    ShowBackupStatus(
        QCoreApplication::translate(
            "TTxtFrm", "校验发现 %1 份备份有损坏的文件（%2），下次备份重新复制这些文档")
            .arg(summary.damaged)
            .arg(shown.join(QStringLiteral("、"))),
        false);
    if (backupStatus_)
        backupStatus_->setStyleSheet(QStringLiteral("color: #c00000;"));
}

// What the status bar adds about the copy in the second destination: that it waits for its
// folder, or could not be made, once when it comes to be so (not at every tick); that its
// folder takes no hard links, once.
QString TTxtFrm::SecondCopyNotice() {
    const std::optional<backup::SecondCopy>& second = backupJob_->secondCopy();
    if (!second)
        return QString();
    using State = backup::SecondCopy::State;
    const int state = int(second->state);
    const bool news = state != secondNotice_;
    secondNotice_ = state;
    const QString folder = QDir::toNativeSeparators(BackupSecond);
    if (second->state == State::Waiting)
        return news ? QCoreApplication::translate("TTxtFrm", "；第二份备份等待 %1 可用").arg(folder)
                    : QString();
    if (second->state == State::Failed)
        return news ? QCoreApplication::translate("TTxtFrm", "；第二份备份未能完成：%1")
                          .arg(second->problem)
                    : QString();
    if (second->withoutLinks && !secondLinksTold_) {
        secondLinksTold_ = true;
        return QCoreApplication::translate("TTxtFrm", "；%1 不支持硬链接，第二份备份复制全部文件")
            .arg(folder);
    }
    return QString();
}

void TTxtFrm::ShowBackupStatus(const QString& text, bool failed) {
    backupStatusText_ =
        failed ? QCoreApplication::translate("TTxtFrm", "定时备份失败：") + text : text;
    if (!backupStatus_ && app().MainFrm) {
        backupStatus_ = new QLabel(app().MainFrm->statusBar());
        backupStatus_->setObjectName(QStringLiteral("StatusBackup"));
        app().MainFrm->statusBar()->addPermanentWidget(backupStatus_);
    }
    if (backupStatus_) {
        backupStatus_->setText(backupStatusText_);
        backupStatus_->setStyleSheet(failed ? QStringLiteral("color: #c00000;") : QString());
        backupStatus_->show();
    }
}
