// Opening a library as the library window does (loading the record file, building the tree,
// bringing the document folder in step, showing the window) for 100,000 records whose
// document files are all there, against the plain load of the record file. Timed twice: after
// a clean end (the folder is not looked at) and after a session that did not end cleanly (one
// listing of the folder answers for every record). Best of three runs each; the last line is
// "open-<n>k/load = R" for the open every session but one after a crash takes, after a clean
// end; the line above it gives the open after a crash.
//
//   bench_open [--records N]   N records instead of 100,000 (1000000 for a million)
#include "AppState.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "DocFolder.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    std::exit(1);
}

// One small file for each document of records, made as cheaply as the system allows.
void makeDocumentFiles(const tcxlist& records, const QString& folder) {
    if (!QDir().mkpath(folder))
        fail("cannot make the document folder");
    for (const DocKey& doc : DocumentsOf(records)) {
        const QByteArray path = QFile::encodeName(folder + DocumentFileName(doc));
#ifdef Q_OS_UNIX
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "d", 1) != 1 || ::close(fd) != 0)
            fail("cannot make a document file");
#else
        QFile f(QFile::decodeName(path));
        if (!f.open(QIODevice::WriteOnly) || f.write("d", 1) != 1)
            fail("cannot make a document file");
#endif
    }
}

std::unique_ptr<TCodeList> load(const QString& file) {
    auto records = std::make_unique<TCodeList>();
    if (!LoadFromFile(*records, file, false))
        fail("cannot load the library");
    return records;
}

} // namespace

int main(int argc, char* argv[]) {
    int count = 100000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--records") == 0)
            count = std::max(1, std::atoi(argv[i + 1]));
    BenchApplication application(argc, argv);
    QTemporaryDir tmp;
    const QString name = QStringLiteral("基准库");
    openBenchLedger(tmp.path(), name);
    QDir().mkpath(libraryFolder());
    const QString file = libraryFile(name);
    const DocFolder folder(libraryDocFolder(name));
    {
        std::unique_ptr<TCodeList> made = makeBenchLibrary(count);
        if (!SaveToFile(*made, file, 10000, false))
            fail("cannot save the library");
        makeDocumentFiles(*made, folder.folder());
    }

    const double plain = bestSeconds(3, [&] { load(file); });

    // The whole open: from the record file to the window shown with its tree.
    const auto open = [&](bool leftOpen) {
        return bestSeconds(3, [&] {
            if (leftOpen)
                folder.markSessionOpen();
            else
                folder.markSessionEnded();
            const auto t0 = std::chrono::steady_clock::now();
            app().CurCodeList = load(file);
            auto* frm = new TTxtFrm;
            frm->resize(800, 600);
            frm->show();
            QCoreApplication::processEvents();
            const auto took = std::chrono::steady_clock::now() - t0;
            app().SaveOnClose = false;
            frm->close();
            delete frm;
            return took;
        });
    };
    const double clean = open(false);
    const double afterCrash = open(true);
    if (!folder.held().isEmpty() || QDir(folder.folder()).count() < uint(count * 8 / 10))
        fail("the open changed the document folder");

    std::printf("records: %d\n", count);
    std::printf("load of the record file:           %8.1f ms\n", plain * 1e3);
    std::printf("open after a clean end:            %8.1f ms   (%.2f x load)\n", clean * 1e3,
                clean / plain);
    std::printf("open after a session left open:    %8.1f ms   (%.2f x load)\n", afterCrash * 1e3,
                afterCrash / plain);
    std::printf("open-%dk/load = %.2f\n", count / 1000, clean / plain);
    closeBenchLedger();
    return 0;
}
