// The timed backup of a library of 10,000 documents (small files): a full first backup into
// an empty backup folder, then a backup with nothing changed, in the same run. Each is timed
// from the tick to the end of the document copy, the records' save included. The second
// skips every document whose backup copy is current, so it should cost a small part of the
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
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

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
    const double records = bestSeconds(
        3, [&] { SaveToFile(*app().CurCodeList, backup::recordFile(name), 10000, false); });
    QFile::remove(backup::recordFile(name));
    QDir(backup::folder()).removeRecursively(); // the first backup finds no backup folder

    double full = 0, unchanged = 0;
    {
        TTxtFrm frm;
        full = backupSeconds(frm);
        const QString status = frm.BackupStatus();
        unchanged = backupSeconds(frm);
        const int copied = QDir(backup::documentFolder(name)).entryList(QDir::Files).size();
        std::printf("%d documents backed up (%s)\n", copied, qPrintable(status));
        frm.close();
    }
    std::printf("records alone    %.1f ms\n", records * 1e3);
    std::printf("backup-full      %.1f ms\n", full * 1e3);
    std::printf("backup-unchanged %.1f ms\n", unchanged * 1e3);
    std::printf("backup-unchanged/backup-full = %.3f\n", unchanged / full);
    closeBenchLedger();
    setPrompter(nullptr);
    return 0;
}
