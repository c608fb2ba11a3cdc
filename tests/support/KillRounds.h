#pragma once
// How many rounds a kill harness runs. A machine that is busy (a parallel build, an emulator)
// makes every round slower; a fixed count of rounds then overruns the time a test function
// is given (300 s). The rounds keep to a budget well under it instead: no round starts once
// the budget, counted from the harness's start, has passed, unless fewer than the least have
// run, and never more than the most.
#include <QDeadlineTimer>
#include <QtGlobal>

class KillRounds {
public:
    static constexpr qint64 kBudgetMs = 60000;

    KillRounds(int most, int least, qint64 budgetMs = kBudgetMs)
        : most_(most), least_(qMin(least, most)), deadline_(budgetMs) {}

    // Whether another round is to run; counts it when it is.
    bool next() {
        if (done_ >= most_ || (done_ >= least_ && deadline_.hasExpired()))
            return false;
        ++done_;
        return true;
    }
    // The rounds run so far, and the index of the current one.
    int done() const { return done_; }
    int round() const { return done_ - 1; }
    int most() const { return most_; }

private:
    int most_;
    int least_;
    int done_ = 0;
    QDeadlineTimer deadline_;
};
