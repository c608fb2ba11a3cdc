// Undo on a library of 1,000, of 100,000 and of 1,000,000 records: a document is deleted (its file
// goes to the holding folder) and the delete taken back (the record, its node and its file come
// back). Both touch one record, one node and one file, so they must cost about the same in
// both libraries, whatever their size.
//
// The document is one directly inside the first top-level folder that holds one, in both
// libraries (made from the same seed), with the window shown offscreen and the events it
// posts processed after every command, as between two clicks of a user.
#include "AppState.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "ScriptedPrompter.h"
#include "TxtTreeU.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Figures {
    double remove = 0, undo = 0; // seconds, the median of the runs
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

// One command and the events it posts, timed. Not inlined, so that a profiler can count the
// commands alone (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timedClick*').
[[gnu::noinline]] double timedClick(TTxtFrm& frm, void (TTxtFrm::*command)()) {
    QElapsedTimer clock;
    clock.start();
    (frm.*command)();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) * 1e-9;
}

Figures timeUndo(int records, int runs, ScriptedPrompter& prompts) {
    QTemporaryDir tmp;
    openBenchLedger(tmp.path(), QStringLiteral("基准"));
    app().CurCodeList = makeBenchLibrary(records);
    QDir().mkpath(libraryDocFolder(QStringLiteral("基准")));
    auto frm = std::make_unique<TTxtFrm>();
    frm->show();
    QCoreApplication::processEvents();

    TMyTreeNode* root = frm->MTV->ItemAt(0);
    TMyTreeNode* doc = nullptr;
    for (int i = 0; i < root->Count() && !doc; ++i)
        for (int j = 0; j < root->Item(i)->Count() && !doc; ++j)
            if (root->Item(i)->Item(j)->ID > 0)
                doc = root->Item(i)->Item(j);
    if (!doc)
        fail("the bench library has no document in a top-level folder");
    const auto* ob = dynamic_cast<const TCodeOb*>(doc->CodeOb);
    QFile file(frm->DocumentPath(doc->Text(), doc->ID, ob->NodeStyle));
    if (!file.open(QIODevice::WriteOnly) || file.write("document") != 8)
        fail("cannot write the document file");
    file.close();

    std::vector<double> removes, undos;
    for (int r = 0; r < runs; ++r) {
        doc->SetSelected(true);
        prompts.answerMessage(MbYes);
        removes.push_back(timedClick(*frm, &TTxtFrm::N_DleNodeClick));
        undos.push_back(timedClick(*frm, &TTxtFrm::N_UndoClick));
        doc = frm->MTV->Selected(); // the document, shown again
        if (!doc || doc->ID == 0 || !file.exists())
            fail("the undo did not bring the document back");
    }
    if (!prompts.problems().isEmpty())
        fail(qPrintable(prompts.problems().join(u'|')));
    frm->close();
    frm.reset();
    closeBenchLedger();
    return {median(removes), median(undos)};
}

} // namespace

int main(int argc, char* argv[]) {
    BenchApplication application(argc, argv);
    ScriptedPrompter prompts;
    setPrompter(&prompts);

    // For a profile: "bench_undo RUNS RECORDS" times RUNS rounds on one library alone.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 301;
    if (argc > 2) {
        const Figures one = timeUndo(std::atoi(argv[2]), runs, prompts);
        std::printf("delete %7.1f us  undo %7.1f us\n", one.remove * 1e6, one.undo * 1e6);
        return 0;
    }
    const Figures small = timeUndo(1000, runs, prompts);
    const Figures large = timeUndo(100000, runs, prompts);
    const Figures huge = timeUndo(1000000, runs, prompts);
    std::printf("1k     delete %7.1f us  undo %7.1f us\n", small.remove * 1e6, small.undo * 1e6);
    std::printf("100k   delete %7.1f us  undo %7.1f us\n", large.remove * 1e6, large.undo * 1e6);
    std::printf("1m     delete %7.1f us  undo %7.1f us\n", huge.remove * 1e6, huge.undo * 1e6);
    const double base = small.remove + small.undo;
    std::printf("undo-100k/undo-1k = %.2f\n", (large.remove + large.undo) / base);
    std::printf("undo-1m/undo-1k = %.2f\n", (huge.remove + huge.undo) / base);
    setPrompter(nullptr);
    return 0;
}
