#pragma once
// Work run on a worker thread while the window stays responsive: most runs are over before
// anyone could tell and show nothing; a longer one gets a progress window (through the
// prompter, shown once the run has lasted a moment) whose Cancel asks the work to stop.
#include <QString>

#include <atomic>
#include <functional>

struct WorkerRun {
    QString label;       // what the progress window says
    int maximum = 0;     // the steps of the whole run
    int quietMs = 100;   // how long the run goes before a progress window is made (-1: never)
    int showAfterMs = 0; // and how much longer before it shows
};

// Runs work on a worker thread and waits for it. done counts the steps work has finished;
// stop is set when the user presses Cancel, for work to see between two steps. False when
// the run was cancelled.
bool RunOnWorker(const WorkerRun& run, const std::function<void()>& work,
                 const std::atomic<int>& done, std::atomic<bool>& stop);
