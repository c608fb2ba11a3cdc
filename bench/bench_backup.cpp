// The timed backup of a library of 10,000 documents (small files), three generations kept: a
// full first backup into an empty backup folder, then backups with nothing changed once three
// generations are there (so each also removes the oldest), in the same run. Each is timed from
// the tick to the end of the document copy, the records' save included. A backup with nothing
// changed shares every document with the one before, so it should cost a small part of the
// first.
//
// The second destination: after each of those backups the new generation is copied into a
// second backup folder (on the same disk here, so hard links are there as on an external
// disk of the usual kind), timed on its own. The first copy into the empty folder is the full
// one; once three generations are there, an unchanged library's copy takes the spare's files
// as they are, or links them to the newest generation there.
//
// Verification: 1,000 documents of a generation read again and matched against their digests
// (backup::verifyGeneration, on the generation's list cut to its first 1,000 documents),
// against reading the same files' bytes alone. Both are measured cold: every file is evicted
// from the page cache (posix_fadvise POSIX_FADV_DONTNEED) before each pass, as a check made
// months after the backup reads from the disk, not from memory.
#include "AppState.h"
#include "BackupCopy.h"
#include "BackupJob.h"
#include "BackupVerify.h"
#include "BenchApp.h"
#include "BenchData.h"
#include "LibraryBackup.h"
#include "ScriptedPrompter.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kDocuments = 10000;

// A flat library of documents whose files hold a few kilobytes each.
void makeLibrary(const QString& name) {
    auto list = std::make_unique<TCodeList>();
    list->GetMaxId();
    const QString folder = libraryDocFolder(name);
    QDir().mkpath(folder);
    const QByteArray body(2048, 'x');
    for (int i = 1; i <= kDocuments; ++i) {
        auto ob = std::make_unique<TCodeOb>();
        const QString docName = QStringLiteral("文档%1").arg(i);
        ob->Mc = toGbk(docName);
        ob->ID = i;
        ob->NodeStyle = i % 3 ? TDocType::DtDoc : TDocType::DtXls;
        QFile f(folder + docName + QLatin1Char('_') + QString::number(i) +
                (i % 3 ? QStringLiteral(".doc") : QStringLiteral(".xls")));
        if (f.open(QIODevice::WriteOnly))
            f.write(body);
        list->AddOb(std::move(ob));
        list->IncMaxId();
    }
    app().CurCodeList = std::move(list);
}

// The files below folder, each counted once however many names it has.
qint64 distinctFiles(const QString& folder) {
    QSet<QPair<quint64, quint64>> seen;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        if (::stat(QFile::encodeName(it.next()).constData(), &st) == 0)
            seen.insert({quint64(st.st_dev), quint64(st.st_ino)});
    }
    return seen.size();
}

double backupSeconds(TTxtFrm& frm) {
    return bestSeconds(1, [&] {
        frm.BackupLibrary();
        frm.Backup()->waitForFinished();
    });
}

// Drops files from the page cache, so that the next read of them comes from the disk.
void evict(const QStringList& files) {
    ::sync(); // dirty pages are not dropped
    for (const QString& file : files) {
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The bytes of files read and dropped.
qint64 readAll(const QStringList& files) {
    qint64 total = 0;
    static char buffer[1 << 16];
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (qint64 n; (n = f.read(buffer, sizeof buffer)) > 0;)
            total += n;
    }
    return total;
}

} // namespace

int main(int argc, char* argv[]) {
    BenchApplication application(argc, argv);
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    QTemporaryDir tmp;
    const QString name = QStringLiteral("基准");
    openBenchLedger(tmp.path(), name);
    makeLibrary(name);

    QDir().mkpath(backup::folder());
    // The records alone, the part of every backup that does not depend on the documents.
    const QString recordsOnly = backup::folder() + QStringLiteral("records.xxk");
    const double records =
        bestSeconds(3, [&] { SaveToFile(*app().CurCodeList, recordsOnly, 10000, false); });

    double full = 1e300, unchanged = 1e300;
    double secondFull = 1e300, secondUnchanged = 1e300;
    const QString secondFolder = tmp.path() + QStringLiteral("/外接盘/");
    backup::Place second = backup::placeOf(name);
    second.backupFolder = secondFolder;
    bool secondMade = true;
    // The newest generation copied into the second destination, timed.
    const auto secondCopy = [&] {
        backup::Generation newest;
        backup::newestGeneration(name, &newest);
        return bestSeconds(1, [&] {
            secondMade = secondMade && backup::copyGeneration(newest.folder, second, 3).state ==
                                           backup::SecondCopy::State::Made;
        });
    };
    QString status;
    int generations = 0;
    qint64 files = 0;
    {
        TTxtFrm frm;
        frm.BackupKeep = 3;
        for (int round = 0; round < 3; ++round) {
            QDir(backup::folder()).removeRecursively(); // the first backup finds no folder
            QDir(secondFolder).removeRecursively();
            QDir().mkpath(secondFolder);
            full = std::min(full, backupSeconds(frm));
            secondFull = std::min(secondFull, secondCopy());
            for (int i = 0; i < 2; ++i) {
                backupSeconds(frm);
                secondCopy();
            }
            for (int i = 0; i < 3; ++i) {
                unchanged = std::min(unchanged, backupSeconds(frm));
                secondUnchanged = std::min(secondUnchanged, secondCopy());
            }
        }
        status = frm.BackupStatus();
        const QList<backup::Generation> gens = backup::generations(name, false);
        generations = int(gens.size());
        files = distinctFiles(backup::folder());
        frm.close();
    }
    backup::Generation g;
    backup::newestGeneration(name, &g);
    g.manifest.documents = g.manifest.documents.mid(0, 1000);
    QStringList verified;
    for (const backup::DocumentStamp& d : g.manifest.documents)
        verified << g.documentFile(d);
    double read = 1e300, verify = 1e300;
    bool whole = true;
    for (int round = 0; round < 3; ++round) {
        evict(verified);
        read = std::min(read, bestSeconds(1, [&] { readAll(verified); }));
        evict(verified);
        verify = std::min(verify, bestSeconds(1, [&] {
                              whole = whole && backup::verifyGeneration(g).checked == 1000;
                          }));
    }
    std::printf("%d generations of %d documents (%s), %lld distinct files among them\n",
                generations, kDocuments, qPrintable(status), static_cast<long long>(files));
    std::printf("records alone    %.1f ms\n", records * 1e3);
    std::printf("backup-full      %.1f ms\n", full * 1e3);
    std::printf("backup-unchanged %.1f ms\n", unchanged * 1e3);
    std::printf("second-full      %.1f ms%s\n", secondFull * 1e3,
                secondMade ? "" : " (a copy was not made)");
    std::printf("second-unchanged %.1f ms\n", secondUnchanged * 1e3);
    std::printf("read-1000        %.1f ms (cold)\n", read * 1e3);
    std::printf("verify-1000      %.1f ms (cold)%s\n", verify * 1e3,
                whole ? "" : " (not every document checked)");
    std::printf("verify-1000/read = %.3f\n", verify / read);
    std::printf("backup-unchanged/backup-full = %.3f  second-unchanged/second-full = %.3f\n",
                unchanged / full, secondUnchanged / secondFull);
    closeBenchLedger();
    setPrompter(nullptr);
    return 0;
}
