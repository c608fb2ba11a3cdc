// Filtering the library tree of 100,000 records as the user types into the find line, for a
// one-character and a four-character text, against BuildTree of the same library in the
// same run. Each figure is the best of 5 runs and includes laying out the rows it shows.
// The last line is "filter-100k/buildtree = R", R being the slower of the two filters
// over BuildTree.
#include "AppState.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "Gbk.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    BenchApplication application(argc, argv);
    QTemporaryDir tmp;
    app().AppPath = QDir::toNativeSeparators(tmp.path()) + QDir::separator();
    QDir().mkpath(libraryFolder());

    const QString name = QStringLiteral("基准库");
    TGcOb entry;
    entry.Mc = toGbk(name);
    app().CurGcOb = &entry;
    app().CurCodeList = makeBenchLibrary(100000);
    TCodeList* list = app().CurCodeList.get();

    auto* frm = new TTxtFrm;
    frm->resize(800, 600);
    frm->show();
    QCoreApplication::processEvents();

    const double build = bestSeconds(5, [&] {
        frm->MTV->Clear();
        const auto t0 = std::chrono::steady_clock::now();
        frm->BuildTree(frm->MTV, list, name);
        frm->MTV->visualItemRect(frm->MTV->ItemAt(0)); // runs the pending layout
        return std::chrono::steady_clock::now() - t0;
    });
    frm->MTV->ItemAt(0)->SetSelected(true);

    // A keystroke: the find line's text changes, the tree filters and the count is shown.
    int matches = 0;
    const auto filterFor = [&](const QString& text) {
        return bestSeconds(5, [&] {
            frm->edtFind->clear();
            QCoreApplication::processEvents();
            const auto t0 = std::chrono::steady_clock::now();
            frm->edtFind->setText(text);
            frm->MTV->visualItemRect(frm->MTV->ItemAt(0));
            const auto took = std::chrono::steady_clock::now() - t0;
            matches = frm->MTV->FilterMatches();
            return took;
        });
    };
    const double one = filterFor(QStringLiteral("会"));
    const int oneMatches = matches;
    const double four = filterFor(QStringLiteral("会议纪要"));
    const int fourMatches = matches;
    const double clear = bestSeconds(5, [&] {
        frm->edtFind->setText(QStringLiteral("会议"));
        QCoreApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        frm->edtFind->clear();
        frm->MTV->visualItemRect(frm->MTV->ItemAt(0));
        return std::chrono::steady_clock::now() - t0;
    });

    std::printf("nodes: %d\n", frm->MTV->ItemsCount());
    std::printf("BuildTree: %.2f ms\n", build * 1e3);
    std::printf("filter \"会\" (%d matches): %.2f ms\n", oneMatches, one * 1e3);
    std::printf("filter \"会议纪要\" (%d matches): %.2f ms\n", fourMatches, four * 1e3);
    std::printf("clearing the filter: %.2f ms\n", clear * 1e3);
    std::printf("filter-100k/buildtree = %.2f\n", std::max(one, four) / build);
    app().SaveOnClose = false;
    frm->close();
    return 0;
}
