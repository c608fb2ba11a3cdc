// Building the library tree of 100,000 records, against the fastest plain insertion of the
// same tree shape into a bare QTreeWidget (items built detached, attached once).
// Prints both best-of-3 times; the last line is "buildtree/bare = R".
#include "AppState.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "Gbk.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

namespace {

// The names of every record in pre-order, decoded ahead so the bare insertion does
// nothing but build items.
void collectNames(const tcxlist* list, std::vector<QString>& names) {
    for (int i = 0; i < list->Count(); ++i) {
        const TCodeOb* ob = TCodeList::GetObject(list, i);
        names.push_back(fromGbk(ob->Mc));
        if (ob->ChildList)
            collectNames(ob->ChildList.get(), names);
    }
}

void addBare(const tcxlist* list, QTreeWidgetItem* parent, const std::vector<QString>& names,
             size_t& next) {
    for (int i = 0; i < list->Count(); ++i) {
        const TCodeOb* ob = TCodeList::GetObject(list, i);
        auto* item = new QTreeWidgetItem(parent, QStringList(names[next++]));
        if (ob->ChildList)
            addBare(ob->ChildList.get(), item, names, next);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    BenchApplication application(argc, argv);
    QTemporaryDir tmp;
    app().AppPath = QDir::toNativeSeparators(tmp.path()) + QDir::separator();
    QDir().mkpath(libraryFolder());

    // The library goes through the file as a real one does.
    const QString name = QStringLiteral("基准库");
    const QString file = libraryFile(name);
    {
        std::unique_ptr<TCodeList> made = makeBenchLibrary(100000);
        if (!SaveToFile(*made, file, 10000, false)) {
            std::fprintf(stderr, "cannot save the library\n");
            return 1;
        }
    }
    auto records = std::make_unique<TCodeList>();
    if (!LoadFromFile(*records, file, false)) {
        std::fprintf(stderr, "cannot load the library\n");
        return 1;
    }
    TGcOb entry;
    entry.Mc = toGbk(name);
    app().CurGcOb = &entry;
    app().CurCodeList = std::move(records);
    TCodeList* list = app().CurCodeList.get();

    auto* frm = new TTxtFrm;
    const double build = bestSeconds(3, [&] {
        frm->MTV->Clear(); // outside the race: the bare widget starts empty too
        const auto t0 = std::chrono::steady_clock::now();
        frm->BuildTree(frm->MTV, list, name);
        return std::chrono::steady_clock::now() - t0;
    });
    const int nodes = frm->MTV->ItemsCount();

    std::vector<QString> names;
    names.reserve(100000);
    collectNames(list, names);
    QTreeWidget bare;
    const double plain = bestSeconds(3, [&] {
        bare.clear();
        const auto t0 = std::chrono::steady_clock::now();
        auto* root = new QTreeWidgetItem(QStringList(name));
        size_t next = 0;
        addBare(list, root, names, next);
        bare.addTopLevelItems({root});
        root->setExpanded(true);
        return std::chrono::steady_clock::now() - t0;
    });

    // Node by absolute index over the whole tree: one step per node.
    const double walk = bestSeconds(3, [&] {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frm->MTV->ItemsCount(); ++i)
            frm->MTV->ItemAt(i);
        return std::chrono::steady_clock::now() - t0;
    });

    // Opening every folder of the built tree, shown, including the layout of all rows.
    frm->resize(800, 600);
    frm->show();
    const double expand = bestSeconds(3, [&] {
        frm->MTV->FullCollapse();
        QCoreApplication::processEvents();
        const auto t0 = std::chrono::steady_clock::now();
        frm->MTV->FullExpand();
        frm->MTV->visualItemRect(frm->MTV->ItemAt(0)); // runs the pending layout
        return std::chrono::steady_clock::now() - t0;
    });

    std::printf("nodes: %d\n", nodes);
    std::printf("BuildTree: %.2f ms\n", build * 1e3);
    std::printf("bare QTreeWidget insertion: %.2f ms\n", plain * 1e3);
    std::printf("Items[i] for every i: %.2f ms\n", walk * 1e3);
    std::printf("FullExpand: %.2f ms\n", expand * 1e3);
    std::printf("buildtree/bare = %.2f\n", build / plain);
    app().SaveOnClose = false;
    frm->close();
    return 0;
}
