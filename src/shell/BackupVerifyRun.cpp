/*
 * Runs a backup verification or restore plan on a worker through RunOnWorker, with progress and
 * Cancel; each work lambda writes its result and count into locals read after RunOnWorker returns.
 */
#include "BackupVerifyRun.h"

#include "BackupDamage.h"
#include "LibraryBackup.h"
#include "WorkerProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>

namespace {

constexpr int kQuietMs = 100;
constexpr int kShowAfterMs = 350;
// Atomic because tests may set it; each run reads it once as its quiet period.
std::atomic<int> g_quietMs{kQuietMs};

} // namespace

void SetVerifyQuietMsForTesting(int ms) {
    g_quietMs = ms;
}

std::optional<backup::Verification> VerifyWithProgress(const backup::Generation& g) {
    backup::Verification result;
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        result = backup::verifyGeneration(
            g, [&](int now, int) { done = now; }, &stop);
    };
    // The total leaves out missing documents, which are not read: 50 documents with 3 missing
    // count up to 47.
    const WorkerRun run{QCoreApplication::translate("BackupVerify", "正在校验备份..."),
                        int(g.manifest.documents.size()) - g.manifest.missing(), int(g_quietMs),
                        kShowAfterMs};
    RunOnWorker(run, work, done, stop);
    // A Cancel seen through either flag gives nullopt, so a partial result never reaches the
    // caller.
    if (stop || result.cancelled)
        return std::nullopt;
    return result;
}

std::optional<backup::RestorePlan> PlanWithProgress(const QList<backup::Generation>& all,
                                                    qsizetype chosen) {
    backup::RestorePlan plan;
    std::atomic<int> done{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        plan = backup::planRestore(
            all, chosen, [&](int now, int) { done = now; }, &stop);
    };
    const backup::Generation& g = all.at(chosen);
    const WorkerRun run{QCoreApplication::translate("BackupVerify", "正在校验备份..."),
                        int(g.manifest.documents.size()) - g.manifest.missing(), int(g_quietMs),
                        kShowAfterMs};
    RunOnWorker(run, work, done, stop);
    if (stop || plan.cancelled)
        return std::nullopt;
    return plan;
}

void RecordVerification(const QString& library, const backup::Generation& g,
                        const backup::Verification& v) {
    // The generation's own folder of backups: the data folder's, the second one, another.
    backup::Place place = backup::placeOf(library);
    // The parent of the generation's folder: "/bk/gen1/" cleans to "/bk/gen1", giving "/bk/".
    place.backupFolder = QFileInfo(QDir::cleanPath(g.folder)).absolutePath() + QLatin1Char('/');
    backup::recordVerification(place, g, v);
}

QString DamagedFilesText(const backup::Verification& v, int shown) {
    QStringList lines;
    for (const backup::Damage& d : v.damaged) {
        // Checked before adding: with shown 10, 12 damaged files give 10 lines then "…", while
        // exactly 10 give no "…".
        if (lines.size() == shown) {
            lines << QStringLiteral("…");
            break;
        }
        lines << backup::describe(d);
    }
    return lines.join(QLatin1Char('\n'));
}
