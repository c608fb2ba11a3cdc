// The ledger window's restore: a complete backup of the selected library becomes a new
// library "<L>_恢复<yyyyMMdd>" with its documents, listed at the top of the ledger (whole or
// not at all, see LibraryRestore.h). The original library is never touched. Before anything
// is written the chosen backup is checked against its list: a document without its file is
// named, and the user may choose another backup instead.
#include "BackupVerifyRun.h"
#include "GcTzU.h"

#include "AppState.h"
#include "BackupFolder.h"
#include "BulkRun.h"
#include "Clock.h"
#include "CreDate.h"
#include "DocFiles.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "LibraryBackup.h"
#include "LibraryLock.h"
#include "LibraryName.h"
#include "LibraryRestore.h"
#include "Prompter.h"
#include "RestoreU.h"
#include "Settings.h"
#include "ShellFiles.h"
#include "StoredFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString caption() {
    return QCoreApplication::translate("TGcTzFrm", "Orra 提示");
}

bool listed(const QString& name) {
    const QByteArray stored = toGbk(name);
    for (int i = 0; i < app().GcList->Count(); ++i)
        if (app().GcList->at(i)->Mc == stored)
            return true;
    return false;
}

// "<L>_恢复<yyyyMMdd>" (in English "<L>_restored<yyyyMMdd>"), with "_2", "_3"... when a library of
// that name is there already (its entry, its record file, its document folder, or its lock: another
// copy restoring it).
QString restoredName(const QString& library) {
    const QString base =
        library +
        QCoreApplication::translate("TGcTzFrm", "_恢复", "added to a restored library's name") +
        appClock().now().toString(QStringLiteral("yyyyMMdd"));
    QString name = base;
    for (int n = 2; listed(name) || FileOrLinkExists(libraryFile(name)) ||
                    FileOrLinkExists(QDir::cleanPath(libraryDocFolder(name))) ||
                    FileOrLinkExists(LibraryLockFile(name));
         ++n)
        name = base + QLatin1Char('_') + QString::number(n);
    return name;
}

// "a, b, c 等 N 个": the first few names of a long list.
QString someOf(const QStringList& names) {
    constexpr int kShown = 10;
    QString text = names.mid(0, kShown).join(QStringLiteral("\n"));
    if (names.size() > kShown)
        text += QStringLiteral("\n…");
    return text;
}

// The complete backups of library in the data folder and, when one is set and there, in the
// second destination (Vell.ini [Config] BackupSecond), newest first.
QList<backup::Generation> generationsOf(const QString& library) {
    QList<backup::Generation> all = backup::generations(library);
    const QString second = ReadSettings(settingsFile()).BackupSecond;
    if (second.isEmpty() || !backup::secondFolderProblem(second).isEmpty() ||
        !QFileInfo(second).isDir() || QDir::cleanPath(second) == QDir::cleanPath(backup::folder()))
        return all;
    backup::Place place = backup::placeOf(library);
    place.backupFolder = QDir::cleanPath(second) + QLatin1Char('/');
    all += backup::generations(place);
    std::stable_sort(all.begin(), all.end(),
                     [](const backup::Generation& a, const backup::Generation& b) {
                         return a.time() > b.time();
                     });
    return all;
}

} // namespace

void TGcTzFrm::RestoreBackupClick() {
    const QString library = SelectedName();
    if (!app().GcList || library.isEmpty())
        return;
    if (!IsLegalLibraryName(library)) {
        showMessage(IllegalLibraryNameText(), caption(), MsgIcon::Error);
        return;
    }
    // The backups of another folder, once the user chose one: a --to folder, a disk.
    QString otherFolder;
    for (;;) {
        QList<backup::Generation> generations =
            otherFolder.isEmpty() ? generationsOf(library) : GenerationsIn(library, otherFolder);
        if (generations.isEmpty() && otherFolder.isEmpty()) {
            if (showMessage(tr("信息库“%1”还没有备份！").arg(library) + u"\n\n"_qs +
                                tr("要从其他文件夹（备份到外接硬盘等处的备份）恢复吗？"),
                            caption(), MsgIcon::Information, MbYes | MbNo, MbNo) != MbYes)
                return;
            otherFolder = ChooseBackupFolder(library, &generations);
            if (otherFolder.isEmpty())
                return;
        }
        TRestoreFrm frm(library, generations, this);
        if (prompter().execDialog(frm) != QDialog::Accepted)
            return;
        // The dialog lists another folder's backups once the user chose one there.
        generations = frm.Generations();
        if (!frm.OtherFolder().isEmpty())
            otherFolder = frm.OtherFolder();
        const int chosen = frm.SelectedGeneration();
        if (chosen < 0 || chosen >= generations.size())
            return;
        const backup::Generation& g = generations[chosen];
        const QString when = g.time().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!backup::stillThere(g, library)) {
            showMessage(
                tr("%1 的备份已经不在了（可能刚被新的定时备份替换），请另选一份备份。").arg(when),
                caption(), MsgIcon::Warning);
            continue;
        }
        if (!backup::wholeRecords(g)) {
            showMessage(tr("%1 的备份文件已经被损坏，不能恢复！请另选一份备份。").arg(when),
                        caption(), MsgIcon::Error);
            continue;
        }
        // The files are read again and matched against the backup's list before anything
        // is written: a file whose bytes changed since the backup is taken from an older
        // backup whose copy is whole, or counts as not intact.
        const std::optional<backup::RestorePlan> plan = PlanWithProgress(generations, chosen);
        if (!plan)
            continue; // cancelled: back to the list
        RecordVerification(library, g, plan->verification);
        QStringList missing = plan->noFile;
        for (const backup::Damage& d : plan->lost)
            missing << d.fileName;
        if (!missing.isEmpty() &&
            showMessage(tr("%1 的备份不完整：%2 个文档没有完好的文件：\n%3\n\n"
                           "仍要恢复这份备份（缺少这些文档的文件）吗？选“否”可以另选一份备份。")
                            .arg(when)
                            .arg(missing.size())
                            .arg(someOf(missing)),
                        caption(), MsgIcon::Warning, MbYes | MbNo, MbNo) != MbYes)
            continue;

        const QString name = restoredName(library);
        QString why;
        const RestoreOutcome outcome = RestoreGeneration(*plan, name, &why);
        if (outcome == RestoreOutcome::Stopped)
            return;
        if (outcome == RestoreOutcome::Vanished) {
            showMessage(
                tr("%1 的备份已经不在了（可能刚被新的定时备份替换），请另选一份备份。").arg(when),
                caption(), MsgIcon::Warning);
            continue;
        }
        if (outcome == RestoreOutcome::Failed) {
            showMessage(tr("恢复失败：%1。没有建立信息库“%2”。").arg(why, name), caption(),
                        MsgIcon::Error);
            return;
        }
        FillList();
        const QByteArray stored = toGbk(name);
        for (int i = 0; i < app().GcList->Count(); ++i)
            if (app().GcList->at(i)->Mc == stored)
                SelectRow(i + 1);
        // What came back, each document taken from an older backup, and each document whose
        // file did not come back, with why.
        BulkSummary summary(tr("有 %1 个文档的文件没有恢复："));
        for (const QString& file : missing)
            summary.skip(tr("备份中没有完好的文件"), file);
        QString done = tr("已将备份恢复为新的信息库“%1”。").arg(name) + u'\n' +
                       tr("恢复了 %1 个文档的文件。")
                           .arg(qsizetype(g.manifest.documents.size()) - missing.size());
        for (const backup::RestorePlan::Taken& taken : plan->replaced)
            done += u'\n' + tr("%1 在这份备份中已经损坏，取自 %2 的备份。")
                                .arg(taken.damage.fileName,
                                     taken.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        summary.done(done);
        summary.show(caption());
        return;
    }
}
