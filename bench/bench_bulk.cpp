// Batch import and export-all of 1,000 small Word and Excel files in a library of 100,000
// records, and the command-line import of 10,000 (juanxia-cli import, a process of its own:
// start, lock, load, import, save), each against copying the same files with
// std::filesystem::copy_file in a plain loop. What the dialogs add to the copies (the records, the
// tree, the identifier rule, the progress window with Cancel, the replace checks) must stay small
// beside the copies.
//
// Both dialogs run on the library window shown offscreen, with the real progress window;
// each figure is the best of eleven runs, the press of the dialog's button alone, each run in
// turn with one of its baseline.
#include "AppState.h"
#include "BatchU.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "ExpAllU.h"
#include "FolderChooser.h"
#include "LibrarySearch.h"
#include "Progress.h"
#include "ScriptedPrompter.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using BenchClock = std::chrono::steady_clock;

constexpr int kFiles = 1000;
constexpr int kRuns = 11;
constexpr int kCliFiles = 10000;
constexpr int kCliRuns = 5;

// The scripted prompter with the program's own progress window.
class BenchPrompter final : public ScriptedPrompter {
public:
    std::unique_ptr<ProgressWindow> createProgress() override {
        return std::make_unique<WidgetProgress>();
    }
};

void fail(const char* what) {
    std::fprintf(stderr, "bench_bulk: %s\n", what);
    std::exit(1);
}

fs::path fsPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// count small files, half Word and half Excel, of 2 to 6 KiB.
void makeSources(const QString& folder, int count = kFiles) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1/文档%2.%3")
                                 .arg(folder)
                                 .arg(i, 4, 10, QLatin1Char('0'))
                                 .arg(i % 2 ? QStringLiteral("xls") : QStringLiteral("doc"));
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly))
            fail("cannot write the source files");
        f.write(QByteArray(2048 + (i % 5) * 1024, char('a' + i % 26)));
    }
}

// The copy_file loop over files into a fresh folder: the baseline.
double copyLoop(const std::vector<std::pair<fs::path, fs::path>>& files) {
    return bestSeconds(1, [&] {
        for (const auto& [from, to] : files)
            if (!fs::copy_file(from, to))
                fail("copy_file failed");
    });
}

// Lets the dialog finish what choosing a folder started (its folder tree reads the folders
// in the background), as it has long before a user presses its button.
void settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// juanxia-cli import of kCliFiles files into the library of 100,000 records in records,
// saved as a library file of its own for each run (with an empty document folder, as the
// window's runs have), in turn with the copy_file loop over the same files.
std::pair<double, double> cliImport(const QString& work, const TCodeList& records) {
    const QString sources = work + QStringLiteral("/来源");
    makeSources(sources, kCliFiles);
    const QString library = work + QStringLiteral("/库.xxk");
    if (!SaveToFile(records, library, 10000, false))
        fail("cannot write the library for juanxia-cli");
    QFile file(library);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read the library for juanxia-cli");
    const QByteArray bytes = file.readAll();
    auto importOnce = [&, n = 0]() mutable {
        const QString lib = work + QStringLiteral("/库%1.xxk").arg(n++);
        QFile copy(lib);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
            fail("cannot copy the library for juanxia-cli");
        copy.close();
        QProcess p;
        const auto t0 = BenchClock::now();
        p.start(QStringLiteral(JUANXIA_CLI), {QStringLiteral("import"), lib, sources});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            fail("juanxia-cli import failed");
        return BenchClock::now() - t0;
    };
    const QStringList names = QDir(sources).entryList(QDir::Files, QDir::Name);
    auto copyOnce = [&, n = 0]() mutable {
        const QString dest = work + QStringLiteral("/副本%1").arg(n++);
        QDir().mkpath(dest);
        std::vector<std::pair<fs::path, fs::path>> files;
        for (const QString& name : names)
            files.emplace_back(fsPath(sources + u'/' + name), fsPath(dest + u'/' + name));
        return std::chrono::duration<double>(copyLoop(files));
    };
    return bestSecondsInTurn(kCliRuns, importOnce, copyOnce);
}

} // namespace

int main(int argc, char* argv[]) {
    BenchApplication application(argc, argv);
    BenchPrompter prompts;
    setPrompter(&prompts);

    QTemporaryDir tmp;
    openBenchLedger(tmp.path(), QStringLiteral("基准"));
    app().CurCodeList = makeBenchLibrary(100000);
    const QString sources = tmp.filePath(QStringLiteral("来源"));
    makeSources(sources);
    const QStringList sourceNames = QDir(sources).entryList(QDir::Files, QDir::Name);

    auto frm = std::make_unique<TTxtFrm>();
    // The search index is kept in step on a thread of its own after every change to the
    // document folder (bench_search measures it). Left running, the indexing of what one timed
    // run brought in would take the processor from the next run, baseline or not.
    if (LibrarySearch* search = frm->Search())
        search->Stop();
    frm->show();
    QCoreApplication::processEvents();
    TMyTreeNode* root = frm->MTV->ItemAt(0);

    // Batch import of every source file at the end of the library's top level, in turn with
    // the copy_file loop over the same files into a fresh folder. Each run imports into a
    // fresh, empty document folder as well (the library is named anew), so that none meets
    // the files of the run before as duplicates, nor a folder full of files just deleted.
    auto* importCommand = frm->findChild<QAction*>(QStringLiteral("N_BatchImp"));
    if (!importCommand)
        fail("the library window has no batch import command");
    int run = 0;
    bool asked = false; // the run is asked about duplicates, and imports them anyway
    const auto importOnce = [&] {
        BenchClock::duration took{};
        if (!asked) {
            app().CurGcOb->Mc = toGbk(QStringLiteral("基准%1").arg(run));
            QDir().mkpath(libraryDocFolder(frm->LibraryName()));
        }
        root->SetSelected(true);
        prompts.answerDialog([&](QDialog& d) {
            auto& batch = dynamic_cast<TBatchFrm&>(d);
            batch.SetDirectory(sources);
            settle();
            batch.rbAll->click();
            if (batch.flb->selectedItems().size() != kFiles)
                fail("the batch dialog does not list every file");
            const auto t0 = BenchClock::now();
            batch.bbtnBatch->click();
            took = BenchClock::now() - t0;
            return d.result();
        });
        if (asked)
            prompts.answerMessage(MbYes);
        prompts.answerMessage(MbOk); // the run's summary
        // Through the command's menu item, as a user starts it: the whole run is one step of
        // the undo history, where a bare call of the handler would make one step of each file.
        importCommand->trigger();
        ++run;
        return took;
    };
    auto importCopyOnce = [&, n = 0]() mutable {
        const QString dest = tmp.filePath(QStringLiteral("副本%1").arg(n++));
        QDir().mkpath(dest);
        std::vector<std::pair<fs::path, fs::path>> files;
        for (const QString& name : sourceNames)
            files.emplace_back(fsPath(sources + u'/' + name), fsPath(dest + u'/' + name));
        return std::chrono::duration<double>(copyLoop(files));
    };
    const auto [import, importCopy] = bestSecondsInTurn(kRuns, importOnce, importCopyOnce);
    if (root->Count() < run * kFiles || !prompts.problems().isEmpty())
        fail("the batch import did not import every file");
    // Once more with the last run's files still there: every file is found in the library,
    // one question for the run, and they are imported all the same.
    asked = true;
    const double duplicates = bestSeconds(1, importOnce);
    if (root->Count() < run * kFiles || !prompts.problems().isEmpty())
        fail("the batch import of duplicates did not import every file");

    // Export-all of the last imported documents: the dialog lists all ~90,000 documents of
    // the library, the last kFiles are selected. The baseline copies the same library files
    // (the last documents of the top level) to the same plain names.
    std::vector<std::pair<fs::path, fs::path>> exported; // library file, plain name
    for (int i = root->Count(); i-- > 0 && int(exported.size()) < kFiles;) {
        const TMyTreeNode* node = root->Item(i);
        const auto* ob = dynamic_cast<const TCodeOb*>(node->CodeOb);
        if (node->ID > 0 && ob)
            exported.emplace_back(fsPath(frm->DocumentPath(node->Text(), node->ID, ob->NodeStyle)),
                                  fsPath(node->Text() + DocumentExtension(ob->NodeStyle)));
    }
    if (int(exported.size()) != kFiles)
        fail("the library does not hold the imported documents");
    auto exportOnce = [&, n = 0]() mutable {
        BenchClock::duration took{};
        const QString dest = tmp.filePath(QStringLiteral("导出%1").arg(n++));
        prompts.answerDialog([&](QDialog& d) {
            auto& exp = dynamic_cast<TExpAllFrm&>(d);
            QDir().mkpath(dest);
            exp.SetDirectory(dest);
            settle();
            const int count = exp.lbObMc->count();
            exp.lbObMc->selectionModel()->select(
                QItemSelection(exp.lbObMc->model()->index(count - kFiles, 0),
                               exp.lbObMc->model()->index(count - 1, 0)),
                QItemSelectionModel::Select);
            const auto t0 = BenchClock::now();
            exp.bbtnBatch->click();
            took = BenchClock::now() - t0;
            if (QDir(dest).entryList(QDir::Files).size() != kFiles)
                fail("the export did not write every document");
            return d.result();
        });
        prompts.answerMessage(MbOk); // the run's summary
        frm->N_ExpAllClick();
        return took;
    };
    auto exportCopyOnce = [&, n = 0]() mutable {
        const QString dest = tmp.filePath(QStringLiteral("导出副本%1").arg(n++));
        QDir().mkpath(dest);
        std::vector<std::pair<fs::path, fs::path>> files;
        for (const auto& [from, name] : exported)
            files.emplace_back(from, fsPath(dest) / name);
        return std::chrono::duration<double>(copyLoop(files));
    };
    const auto [exportAll, exportCopy] = bestSecondsInTurn(kRuns, exportOnce, exportCopyOnce);
    if (!prompts.problems().isEmpty())
        fail("the export went wrong");

    frm->close();
    frm.reset();
    const auto [cli, cliCopy] =
        cliImport(tmp.filePath(QStringLiteral("命令行")), *makeBenchLibrary(100000));
    closeBenchLedger();
    setPrompter(nullptr);

    std::printf("library of 100000 records, %d files of 2 to 6 KiB, best of %d runs\n", kFiles,
                kRuns);
    std::printf("batch import   %8.1f ms   copy_file loop %8.1f ms\n", import * 1e3,
                importCopy * 1e3);
    std::printf("export-all     %8.1f ms   copy_file loop %8.1f ms\n", exportAll * 1e3,
                exportCopy * 1e3);
    std::printf("batch import of the same files again, all duplicates: %.1f ms\n",
                duplicates * 1e3);
    std::printf("juanxia-cli import of %d files %8.1f ms   copy_file loop %8.1f ms\n", kCliFiles,
                cli * 1e3, cliCopy * 1e3);
    std::printf("import-1k/copy = %.2f\n", import / importCopy);
    std::printf("cli-import-10k/copy = %.2f\n", cli / cliCopy);
    std::printf("export-1k/copy = %.2f\n", exportAll / exportCopy);
    return 0;
}
