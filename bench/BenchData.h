#pragma once
// The library the benchmarks work on: one record in ten a folder, folders nested up to eight
// levels, Chinese names, Word and Excel documents.
#include "DataStruc.h"
#include "Gbk.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

inline std::unique_ptr<TCodeList> makeBenchLibrary(int records, unsigned seed = 42) {
    static const QByteArray kNames[] = {
        toGbk(QStringLiteral("年度工作总结")), toGbk(QStringLiteral("财务报表")),
        toGbk(QStringLiteral("会议纪要")),     toGbk(QStringLiteral("项目计划书")),
        toGbk(QStringLiteral("合同")),         toGbk(QStringLiteral("人员名单"))};
    std::mt19937 rng(seed);
    auto list = std::make_unique<TCodeList>();
    list->GetMaxId();
    std::vector<tcxlist*> path{list.get()}; // open folders from the top down
    int made = 0;
    while (made < records) {
        const bool folder = made % 10 == 0;
        // Wander: sometimes close folders, never deeper than eight levels.
        if (path.size() > 1 && rng() % 4 == 0)
            path.resize(1 + rng() % path.size());
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = kNames[rng() % 6] + QByteArray::number(made);
        if (folder) {
            ob->NodeStyle = TDocType::DtFolder;
            ob->ChildList = std::make_unique<tcxlist>();
            tcxlist* child = ob->ChildList.get();
            path.back()->AddOb(std::move(ob));
            if (path.size() < 9)
                path.push_back(child);
        } else {
            ob->NodeStyle = made % 3 ? TDocType::DtDoc : TDocType::DtXls;
            ob->ID = list->IncMaxId() - 1;
            path.back()->AddOb(std::move(ob));
        }
        ++made;
    }
    return list;
}

// The best of `runs` timings of f. When f returns a duration, that is its timing (so that it
// can leave work out); otherwise the whole call is timed.
template <class F> double bestSeconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        double took;
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } else {
            took = std::chrono::duration<double>(f()).count();
        }
        best = std::min(best, took);
    }
    return best;
}

// The best timings of f and of g, run in turn `runs` times each, so that both meet the same
// load of the machine (a figure that sets one against the other is not skewed by a busy
// moment that only one of them met). Each returns its timing as bestSeconds takes it.
template <class F, class G> std::pair<double, double> bestSecondsInTurn(int runs, F&& f, G&& g) {
    std::pair<double, double> best{1e300, 1e300};
    for (int i = 0; i < runs; ++i) {
        const double a = bestSeconds(1, f);
        const double b = bestSeconds(1, g);
        if (std::getenv("JUANXIA_BENCH_RUNS"))
            std::fprintf(stderr, "run %d: %.1f ms / %.1f ms\n", i, a * 1e3, b * 1e3);
        best = {std::min(best.first, a), std::min(best.second, b)};
    }
    return best;
}
