// Pasting a folder of 10,000 documents (small files) into a library of 100,000 records,
// through the library window's copy and paste: new identifiers, a copy of every file and
// the rebuilt tree. The baseline copies the same 10,000 files with
// std::filesystem::copy_file in a plain loop, in the same run and on the same disk.
#include "AppState.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "DataStruc.h"
#include "Gbk.h"
#include "LibrarySearch.h"
#include "MyTV.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kLibraryRecords = 100000;
constexpr int kPasted = 10000;

std::filesystem::path fsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

int countFiles(const QString& folder) {
    return int(QDir(folder).entryList(QDir::Files).size());
}

} // namespace

int main(int argc, char** argv) {
    BenchApplication qapp(argc, argv);
    QTemporaryDir tmp;
    app().AppPath = tmp.path() + QLatin1Char('/');
    const QString library = QStringLiteral("基准");
    const QString docs = libraryDocFolder(library);
    QDir().mkpath(docs);

    // The library, and a folder of small documents with their files.
    app().CurCodeList = makeBenchLibrary(kLibraryRecords);
    TCodeList& records = *app().CurCodeList;
    auto folder = std::make_unique<TCodeOb>();
    folder->Mc = toGbk(QStringLiteral("粘贴源"));
    folder->ChildList = std::make_unique<tcxlist>();
    QStringList sources;
    const QByteArray content(2048, 'd');
    for (int i = 0; i < kPasted; ++i) {
        auto ob = std::make_unique<TCodeOb>();
        const QString name = QStringLiteral("文档") + QString::number(i);
        ob->Mc = toGbk(name);
        ob->NodeStyle = i % 3 ? TDocType::DtDoc : TDocType::DtXls;
        ob->ID = records.IncMaxId() - 1;
        const QString file =
            docs + name + QLatin1Char('_') + QString::number(ob->ID) +
            (ob->NodeStyle == TDocType::DtDoc ? QStringLiteral(".doc") : QStringLiteral(".xls"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        sources << file;
        folder->ChildList->AddOb(std::move(ob));
    }
    records.AddOb(std::move(folder));

    auto entry = std::make_unique<TGcOb>();
    entry->Mc = toGbk(library);
    app().CurGcOb = entry.get();
    app().SaveOnClose = false;
    auto frm = std::make_unique<TTxtFrm>();
    // The search index is kept in step on a thread of its own after every change to the
    // document folder (bench_search measures it). Left running, the indexing of what one timed
    // run brought in would take the processor from the next run, baseline or not.
    if (LibrarySearch* search = frm->Search())
        search->Stop();
    TMyTreeView* tree = frm->MTV;
    TMyTreeNode* root = tree->ItemAt(0);
    root->Item(root->Count() - 1)->SetSelected(true);
    frm->findChild<QAction*>(QStringLiteral("N_Copy"))->trigger();

    // Two rounds each, alternating, so that both meet the disk in the same state.
    const QString copies = app().AppPath + QStringLiteral("copies/");
    double paste = 1e300;
    double copy = 1e300;
    for (int round = 0; round < 2; ++round) {
        const QString target = copies + QString::number(round) + QLatin1Char('/');
        QDir().mkpath(target);
        copy = std::min(copy, bestSeconds(1, [&] {
                            for (const QString& source : sources)
                                std::filesystem::copy_file(
                                    fsPath(source),
                                    fsPath(target + source.mid(source.lastIndexOf(u'/') + 1)));
                        }));
        const int before = countFiles(docs);
        paste = std::min(paste, bestSeconds(1, [&] {
                             tree->ItemAt(0)->SetSelected(true);
                             frm->findChild<QAction*>(QStringLiteral("N_Paste"))->trigger();
                         }));
        if (countFiles(docs) != before + kPasted || countFiles(target) != kPasted) {
            std::fprintf(stderr, "a copy went missing\n");
            return 1;
        }
    }
    std::printf("library: %d records; pasted: a folder of %d documents of %lld bytes\n",
                kLibraryRecords, kPasted, static_cast<long long>(content.size()));
    std::printf("paste (identifiers, file copies, tree rebuilt): %8.1f ms\n", paste * 1e3);
    std::printf("copy_file loop on the same files:              %8.1f ms\n", copy * 1e3);
    std::printf("paste-10k/copy = %.2f\n", paste / copy);
    frm.reset();
    app().CurCodeList.reset();
    return 0;
}
