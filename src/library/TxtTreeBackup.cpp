// The timed backup of the library window. At every interval of TimerBak the records, as they
// are in memory, are saved to the backup's record file on this thread (so they are one
// consistent set, written atomically), and the document folder is then copied on a worker
// thread, skipping files whose backup is current. A backup runs from a timer and so opens no
// message box: the status bar says what happened, and the next tick tries again.
#include "TxtTreeU.h"

#include "AppState.h"
#include "BackupJob.h"
#include "Clock.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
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
    // The folder is made first, so that the first backup has its records too.
    if (!QDir().mkpath(backup::folder())) {
        ShowBackupStatus(
            QCoreApplication::translate("TTxtFrm", "无法建立文件夹 %1").arg(backup::folder()),
            true);
        return;
    }
    QString why;
    if (!backup::rotate(library, BackupKeep, &why)) {
        ShowBackupStatus(why, true);
        return;
    }
    const QString records = backup::recordFile(library);
    if (!SaveToFile(*app().CurCodeList, records, 10000, true)) {
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "无法写入 %1").arg(records), true);
        return;
    }
    backupTime_ = appClock().now();
    backup::stampTime(records, backupTime_);
    backupJob_->start(libraryDocFolder(library), backup::documentFolder(library));
}

void TTxtFrm::BackupFinished(const backup::CopyResult& result) {
    if (result.failed > 0)
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "%1 个文档未能复制，如 %2")
                             .arg(result.failed)
                             .arg(QDir::toNativeSeparators(result.firstError)),
                         true);
    else
        ShowBackupStatus(QCoreApplication::translate("TTxtFrm", "已备份 ") +
                             backupTime_.toString(QStringLiteral("HH:mm")),
                         false);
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
