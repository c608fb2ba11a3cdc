// The timed backup of a library of 10,000 documents (small files), three generations kept: a
// full first backup into an empty backup folder, then backups with nothing changed once three
// generations are there (so each also removes the oldest), in the same run. Each is timed from
// the tick to the end of the document copy, the records' save included. A backup with nothing
// changed shares every document with the one before, so it should cost a small part of the
// first.
#include "AppState.h"
#include "BackupJob.h"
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
#include <sys/stat.h>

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
    QString status;
    int generations = 0;
    qint64 files = 0;
    {
        TTxtFrm frm;
        frm.BackupKeep = 3;
        for (int round = 0; round < 3; ++round) {
            QDir(backup::folder()).removeRecursively(); // the first backup finds no folder
            full = std::min(full, backupSeconds(frm));
            for (int i = 0; i < 2; ++i)
                backupSeconds(frm);
            for (int i = 0; i < 3; ++i)
                unchanged = std::min(unchanged, backupSeconds(frm));
        }
        status = frm.BackupStatus();
        const QList<backup::Generation> gens = backup::generations(name, false);
        generations = int(gens.size());
        files = distinctFiles(backup::folder());
        frm.close();
    }
    std::printf("%d generations of %d documents (%s), %lld distinct files among them\n",
                generations, kDocuments, qPrintable(status), static_cast<long long>(files));
    std::printf("records alone    %.1f ms\n", records * 1e3);
    std::printf("backup-full      %.1f ms\n", full * 1e3);
    std::printf("backup-unchanged %.1f ms\n", unchanged * 1e3);
    std::printf("backup-unchanged/backup-full = %.3f\n", unchanged / full);
    closeBenchLedger();
    setPrompter(nullptr);
    return 0;
}
