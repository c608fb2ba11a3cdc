#include "BackupVerifyRun.h"

#include "Prompter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <memory>

namespace {

constexpr int kQuietMs = 100;
constexpr int kShowAfterMs = 350;
std::atomic<int> g_quietMs{kQuietMs};

} // namespace

void SetVerifyQuietMsForTesting(int ms) {
    g_quietMs = ms;
}

std::optional<backup::Verification> VerifyWithProgress(const backup::Generation& g) {
    backup::Verification result;
    std::atomic<int> done{0}, total{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = backup::verifyGeneration(
            g,
            [&](int now, int all) {
                total = all;
                done = now;
            },
            &stop);
    }));
    worker->start();
    const int quiet = g_quietMs;
    if (!worker->wait(quiet < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                : QDeadlineTimer(quiet))) {
        std::unique_ptr<ProgressWindow> progress = prompter().createProgress();
        progress->setCancelable(true);
        progress->setShowDelay(kShowAfterMs);
        progress->setMaximum(int(g.manifest.documents.size()) - g.manifest.missing());
        progress->setLabel(QCoreApplication::translate("BackupVerify", "正在校验备份..."));
        progress->show();
        int shown = 0;
        do {
            for (const int now = done; shown < now; ++shown)
                progress->step();
            if (progress->canceled())
                stop = true;
        } while (!worker->wait(QDeadlineTimer(20)));
    }
    if (stop || result.cancelled)
        return std::nullopt;
    return result;
}

QString DamagedFilesText(const backup::Verification& v, int shown) {
    QStringList lines;
    for (const backup::Damage& d : v.damaged) {
        if (lines.size() == shown) {
            lines << QStringLiteral("…");
            break;
        }
        lines << backup::describe(d);
    }
    return lines.join(QLatin1Char('\n'));
}
