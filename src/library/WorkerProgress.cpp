/*
 * Runs the work on a thread of its own and blocks until it ends. If the work outlasts quietMs, a
 * progress window that can be cancelled checks done every 20 ms, and pressing Cancel sets stop.
 */
#include "WorkerProgress.h"

#include "Prompter.h"

#include <QDeadlineTimer>
#include <QThread>

#include <memory>

bool RunOnWorker(const WorkerRun& run, const std::function<void()>& work,
                 const std::atomic<int>& done, std::atomic<bool>& stop) {
    std::unique_ptr<QThread> worker(QThread::create(work));
    worker->start();
    if (!worker->wait(run.quietMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                      : QDeadlineTimer(run.quietMs))) {
        std::unique_ptr<ProgressWindow> progress = prompter().createProgress();
        progress->setCancelable(true);
        progress->setShowDelay(run.showAfterMs);
        progress->setMaximum(run.maximum);
        progress->setLabel(run.label);
        progress->show();
        int shown = 0;
        do {
            // The bar takes one step for each step finished since the last look, so it catches up
            // on several steps at once.
            for (const int now = done; shown < now; ++shown)
                progress->step();
            if (progress->canceled())
                stop = true;
        } while (!worker->wait(QDeadlineTimer(20)));
        // A Cancel pressed during the last wait, after the work had ended, still counts.
        if (progress->canceled())
            stop = true;
    }
    return !stop;
}
