// The ledger window's restore of a backup as a new library.
#include "BackupJob.h"
#include "BackupVerifyRun.h"
#include "DataStruc.h"
#include "FileDigest.h"
#include "Gbk.h"
#include "GcTzU.h"
#include "Language.h"
#include "LibraryBackup.h"
#include "LibraryName.h"
#include "LibraryRestore.h"
#include "MainU.h"
#include "ManualClock.h"
#include "RestoreU.h"
#include "ShellFixture.h"
#include "StoredFile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "FileSizeLimit.h"

namespace {

const QString kLib = QStringLiteral("甲");

// The records of a library: one top-level folder, then a document for each file name
// "<name>_<id>.doc".
std::unique_ptr<TCodeList> recordsOf(const QString& folder, const QStringList& files) {
    auto list = std::make_unique<TCodeList>();
    auto ob = std::make_unique<TCodeOb>();
    ob->Mc = toGbk(folder);
    list->AddOb(std::move(ob));
    for (const QString& file : files) {
        auto doc = std::make_unique<TCodeOb>();
        const QString base = file.chopped(4);
        doc->Mc = toGbk(base.section(u'_', 0, -2));
        doc->ID = base.section(u'_', -1).toInt();
        doc->NodeStyle = TDocType::DtDoc;
        list->AddOb(std::move(doc));
    }
    return list;
}

// A complete backup of library made at time: the records of recordsOf(folder, files), each
// file holding its own name.
backup::Generation makeGeneration(const QString& library, const QDateTime& time,
                                  const QString& folder, const QStringList& files,
                                  const QByteArray& filler = {}) {
    QDir().mkpath(backup::folder());
    const QString working = backup::startGeneration(library, time);
    if (working.isEmpty() || !SaveToFile(*recordsOf(folder, files),
                                         backup::recordFileIn(working, library), 10000, false))
        qFatal("cannot make a backup");
    backup::Manifest m;
    m.time = time;
    for (const QString& file : files) {
        const QByteArray content = file.toUtf8() + filler;
        const QString path = backup::documentFolderIn(working, library) + file;
        WriteBytes(path, content);
        QByteArray digest;
        qint64 size = 0;
        backup::fileDigest(path, &digest, &size);
        m.documents.append({file, content.size(), 0, digest});
    }
    QString why;
    if (!backup::digestOf(backup::recordFileIn(working, library), &m.recordsHash, &m.recordsSize) ||
        !backup::completeGeneration(working, m, &why))
        qFatal("cannot complete a backup");
    backup::Generation g;
    backup::newestGeneration(library, &g);
    return g;
}

QStringList files(const QString& folder) {
    QStringList out =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    out.sort();
    return out;
}

// Chooses the row of the restore list and presses 恢复, noting the rows shown as "time count".
auto choose(int row, QStringList* shown = nullptr) {
    return [row, shown](QDialog& d) {
        auto& frm = dynamic_cast<TRestoreFrm&>(d);
        if (shown) {
            shown->clear();
            for (int r = 0; r < frm.sgBackups->rowCount(); ++r)
                *shown << frm.sgBackups->item(r, 0)->text() + u' ' +
                              frm.sgBackups->item(r, 1)->text();
        }
        frm.sgBackups->setCurrentCell(row, 0);
        Click(frm, u"bbtnOk"_qs);
        return d.result();
    };
}

int cancelDialog(QDialog& d) {
    Click(d, u"bbtn_Exit"_qs);
    return d.result();
}

// The working folders of restores in the program folder.
QStringList restoreWorkingFolders() {
    return QDir(app().AppPath)
        .entryList({QStringLiteral(".juanxia-restore-*")},
                   QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

const QDateTime kNewer(QDate(2024, 5, 6), QTime(7, 30));
const QDateTime kOlder(QDate(2024, 5, 5), QTime(17, 0));

} // namespace

class TestGcTzRestore : public QObject {
    Q_OBJECT
    std::unique_ptr<ShellFixture> fx;
    std::unique_ptr<TMainFrm> frame;

    TGcTzFrm& ledger() {
        frame = std::make_unique<TMainFrm>();
        auto* led = new TGcTzFrm(frame.get());
        led->SelectRow(1);
        return *led;
    }

private slots:
    void init() { fx = std::make_unique<ShellFixture>(); }
    void cleanup() {
        backup::setCopyHookForTesting({});
        SetRestoreStopForTesting({});
        frame.reset();
        const QStringList problems = fx->prompts.problems();
        fx.reset();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    // The list shows the complete backups, newest first, each with the number of documents
    // its records name (not the files in its folder). The chosen one becomes a new library at
    // the top of the ledger with exactly those documents; a second restore on the same day
    // gets a name of its own; the original and the backups stay as they were.
    void restoreChosenGeneration() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib, {u"原"_qs});
        WriteLedger({{kLib}});
        const QByteArray original = ReadBytes(libraryFile(kLib));
        makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs});
        const backup::Generation newer =
            makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        // Files no record names, and a holding folder: neither counted nor restored.
        WriteBytes(newer.documentFolder + u"c_3.doc"_qs, "c");
        QVERIFY(QDir().mkpath(newer.documentFolder + u".待删除"_qs));
        WriteBytes(newer.documentFolder + u".待删除/d_4.doc"_qs, "d");
        TGcTzFrm& led = ledger();

        QStringList shownRows;
        fx->prompts.answerDialog(choose(1, &shownRows));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(shownRows,
                 (QStringList{u"2024-05-06 07:30:00 2"_qs, u"2024-05-05 17:00:00 1"_qs}));
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(fx->prompts.messages().last(),
                 QStringLiteral("已将备份恢复为新的信息库“%1”。\n恢复了 1 个文档的文件。")
                     .arg(restored));
        QCOMPARE(fx->prompts.shown().back().icon, MsgIcon::Information);
        QCOMPARE(LedgerNames(), (QStringList{restored, kLib}));
        // The ledger file lists it at once, and the restore's working folder is gone.
        QCOMPARE(LedgerNames(ReadLedger().get()), (QStringList{restored, kLib}));
        QCOMPARE(restoreWorkingFolders(), QStringList());
        QCOMPARE(led.SelectedName(), restored);
        QCOMPARE(LibraryFolders(restored).first(), u"旧"_qs);
        QCOMPARE(files(libraryDocFolder(restored)), QStringList{u"a_1.doc"_qs});
        QCOMPARE(ReadBytes(libraryFile(kLib)), original);

        // The newer one from the original's row: a new name, only the records' documents.
        led.SelectRow(2);
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(LedgerNames().first(), restored + u"_2"_qs);
        QCOMPARE(LibraryFolders(restored + u"_2"_qs).first(), u"新"_qs);
        QCOMPARE(files(libraryDocFolder(restored + u"_2"_qs)),
                 (QStringList{u"a_1.doc"_qs, u"b_2.doc"_qs}));
        QCOMPARE(backup::generations(kLib).size(), 2);
        QCOMPARE(ReadBytes(libraryFile(kLib)), original);
    }

    // The backups in the second destination are listed with those of the data folder, newest
    // first, each row saying where it lies, and one of them is restored like the others.
    void secondDestinationListedAndRestored() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib, {u"原"_qs});
        WriteLedger({{kLib}});
        QTemporaryDir disk; // the settings file is in GBK
        WriteBytes(settingsFile(), "[Config]\nBackupSecond=" + toGbk(disk.path()) + "\n");
        backup::Place second = backup::placeOf(kLib);
        second.backupFolder = disk.path() + u'/';
        const backup::Generation older = makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs});
        QCOMPARE(backup::copyGeneration(older.folder, second, 5).state,
                 backup::SecondCopy::State::Made);
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        // The older one goes from the data folder: its copy elsewhere is what is left.
        QVERIFY(QDir(QDir::cleanPath(older.folder)).removeRecursively());
        TGcTzFrm& led = ledger();

        QStringList where;
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TRestoreFrm&>(d);
            for (int r = 0; r < frm.sgBackups->rowCount(); ++r)
                where << frm.sgBackups->item(r, 0)->text() + u' ' +
                             frm.sgBackups->item(r, 3)->text();
            frm.sgBackups->setCurrentCell(1, 0);
            Click(frm, u"bbtnOk"_qs);
            return d.result();
        });
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(where,
                 (QStringList{u"2024-05-06 07:30:00 数据文件夹"_qs,
                              u"2024-05-05 17:00:00 "_qs + QDir::toNativeSeparators(disk.path())}));
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(LibraryFolders(restored).first(), u"旧"_qs);
        QCOMPARE(files(libraryDocFolder(restored)), QStringList{u"a_1.doc"_qs});
    }

    // A second destination given as a relative path names no folder of backups, whatever
    // folder the program runs in: only the data folder's are listed.
    void relativeSecondDestinationNotListed() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib, {u"原"_qs});
        WriteLedger({{kLib}});
        QTemporaryDir disk;
        const QFileInfo where(disk.path());
        WriteBytes(settingsFile(), "[Config]\nBackupSecond=" + toGbk(where.fileName()) + "\n");
        backup::Place second = backup::placeOf(kLib);
        second.backupFolder = disk.path() + u'/';
        const backup::Generation g = makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs});
        QCOMPARE(backup::copyGeneration(g.folder, second, 5).state,
                 backup::SecondCopy::State::Made);
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(where.absolutePath()));
        int rows = -1;
        fx->prompts.answerDialog([&](QDialog& d) {
            rows = dynamic_cast<TRestoreFrm&>(d).sgBackups->rowCount();
            Click(d, u"bbtn_Exit"_qs);
            return d.result();
        });
        Click(ledger(), u"从备份恢复"_qs);
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(rows, 1);
    }

    // Backups made in another folder (juanxia-cli backup --to, a disk): offered when the data
    // folder has none, and from the list with 从其他文件夹恢复…; a folder without any is said
    // and another asked for; one of them is restored like the others.
    void otherFolderListedAndRestored() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib, {u"原"_qs});
        WriteLedger({{kLib}});
        QTemporaryDir disk;
        backup::Place there = backup::placeOf(kLib);
        there.backupFolder = disk.path() + u'/';
        const backup::Generation older = makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs});
        QCOMPARE(backup::copyGeneration(older.folder, there, 5).state,
                 backup::SecondCopy::State::Made);
        QVERIFY(QDir(QDir::cleanPath(older.folder)).removeRecursively());
        TGcTzFrm& led = ledger();

        QStringList shown;
        fx->prompts.answerMessage(MbYes);
        fx->prompts.answerDirectory(app().AppPath); // no backups of it there
        fx->prompts.answerMessage(MbOk);
        fx->prompts.answerDirectory(disk.path());
        fx->prompts.answerDialog(choose(0, &shown));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(shown, QStringList{u"2024-05-05 17:00:00 1"_qs});
        QCOMPARE(fx->prompts.messages()[1],
                 u"文件夹 %1 中没有信息库“甲”的完整备份，请另选一个文件夹。"_qs.arg(
                     QDir::toNativeSeparators(app().AppPath)));
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(LibraryFolders(restored).first(), u"旧"_qs);
        QCOMPARE(files(libraryDocFolder(restored)), QStringList{u"a_1.doc"_qs});

        // With a backup in the data folder, the list offers the other folder's instead.
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        led.SelectRow(2);
        fx->prompts.clear();
        fx->prompts.answerDialog([&](QDialog& d) {
            auto& frm = dynamic_cast<TRestoreFrm&>(d);
            shown = {QString::number(frm.sgBackups->rowCount())};
            Click(frm, u"bbtnOtherFolder"_qs);
            return choose(0, &shown)(d);
        });
        fx->prompts.answerDirectory(disk.path());
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(shown, QStringList{u"2024-05-05 17:00:00 1"_qs});
        QCOMPARE(LibraryFolders(restored + u"_2"_qs).first(), u"旧"_qs);
    }

    // A document whose bytes changed on the disk since the backup is taken from an older
    // backup whose copy still has them, and the summary says so; the damage is noted, so that
    // the backup stays listed damaged and the next timed backup copies the document afresh.
    void rottedDocumentTakenFromAnOlderBackup() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        const backup::Generation newer =
            makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        WriteBytes(newer.documentFolder + u"a_1.doc"_qs, "a_1.dox");
        TGcTzFrm& led = ledger();

        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(
            fx->prompts.messages(),
            QStringList{u"已将备份恢复为新的信息库“%1”。\n恢复了 2 个文档的文件。\n"
                        u"a_1.doc 在这份备份中已经损坏，取自 2024-05-05 17:00:00 的备份。"_qs.arg(
                            restored)});
        QCOMPARE(LibraryFolders(restored).first(), u"新"_qs);
        QCOMPARE(ReadBytes(libraryDocFolder(restored) + u"a_1.doc"_qs), QByteArray("a_1.doc"));
        QCOMPARE(backup::listGenerations(backup::placeOf(kLib))[0].damaged,
                 QStringList{u"a_1.doc"_qs});
    }

    // A backup with a document whose file is gone or cut short is named before anything is
    // written, with the documents it lacks; the user goes back to the list and chooses
    // another, or restores it all the same.
    void incompleteBackupSaysWhatIsMissing_data() {
        QTest::addColumn<bool>("anyway");
        QTest::newRow("another") << false;
        QTest::newRow("anyway") << true;
    }
    void incompleteBackupSaysWhatIsMissing() {
        QFETCH(bool, anyway);
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs});
        const backup::Generation newer =
            makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs, u"c_3.doc"_qs});
        QVERIFY(QFile::remove(newer.documentFolder + u"b_2.doc"_qs));
        WriteBytes(newer.documentFolder + u"c_3.doc"_qs, "c");
        TGcTzFrm& led = ledger();

        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(anyway ? MbYes : MbNo);
        if (!anyway)
            fx->prompts.answerDialog(choose(1));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        const QStringList messages = fx->prompts.messages();
        QCOMPARE(messages.first(),
                 QStringLiteral("2024-05-06 07:30:00 的备份不完整：2 个文档没有完好的文件：\n"
                                "b_2.doc\nc_3.doc\n\n仍要恢复这份备份（缺少这些文档的文件）吗？"
                                "选“否”可以另选一份备份。"));
        const QString restored = kLib + u"_恢复20240506"_qs;
        // The summary names the documents that came back without their files.
        QCOMPARE(messages.last(),
                 QStringLiteral("已将备份恢复为新的信息库“%1”。\n恢复了 1 个文档的文件。")
                         .arg(restored) +
                     (anyway ? u"\n有 2 个文档的文件没有恢复：\n备份中没有完好的文件（2 个）："
                               u"\n    b_2.doc\n    c_3.doc"_qs
                             : QString()));
        QCOMPARE(LibraryFolders(restored).first(), anyway ? u"新"_qs : u"旧"_qs);
        QCOMPARE(files(libraryDocFolder(restored)), QStringList{u"a_1.doc"_qs});
    }

    // A file whose bytes changed on the disk since the backup (its size the same): 校验 in
    // the list names it, and a restore of that backup names it before anything is written.
    void changedBytesNamed() {
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        const backup::Generation g =
            makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        const auto verify = [](QDialog& d) {
            auto& frm = dynamic_cast<TRestoreFrm&>(d);
            frm.sgBackups->setCurrentCell(0, 0);
            Click(frm, u"bbtnVerify"_qs);
            Click(frm, u"bbtn_Exit"_qs);
            return d.result();
        };
        TGcTzFrm& led = ledger();
        fx->prompts.answerDialog(verify);
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages(),
                 QStringList{u"2024-05-06 07:30:00 的备份完好：2 个文档的文件与备份时一致。"_qs});

        WriteBytes(g.documentFolder + u"b_2.doc"_qs, "b_2.dox");
        fx->prompts.clear();
        fx->prompts.answerDialog(verify);
        fx->prompts.answerMessage(MbOk);
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbNo);
        fx->prompts.answerDialog(cancelDialog);
        Click(led, u"从备份恢复"_qs);
        Click(led, u"从备份恢复"_qs);
        const QStringList messages = fx->prompts.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0],
                 u"2024-05-06 07:30:00 的备份有 1 个文件已经损坏：\nb_2.doc：内容已改变"
                 u"\n\n恢复时这些文档的文件不可靠，请另选一份备份。"_qs);
        QVERIFY2(
            messages[1].startsWith(u"2024-05-06 07:30:00 的备份不完整：1 个文档没有完好的文件：\n"
                                   u"b_2.doc\n"_qs),
            qPrintable(messages[1]));
        QCOMPARE(LedgerNames(), QStringList{kLib});
        QCOMPARE(restoreWorkingFolders(), QStringList());
    }

    // Verifying runs on a worker with a progress window: Cancel there stops it and says
    // nothing; a restore whose check is cancelled goes back to the list and writes nothing.
    void verificationCancels() {
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs, u"c_3.doc"_qs},
                       QByteArray(8 << 20, 'x'));
        SetVerifyQuietMsForTesting(0); // the progress window from the start
        TGcTzFrm& led = ledger();
        const int windows = fx->prompts.progressWindows();
        fx->prompts.cancelProgressAfter(1);
        fx->prompts.answerDialog([](QDialog& d) {
            auto& frm = dynamic_cast<TRestoreFrm&>(d);
            frm.sgBackups->setCurrentCell(0, 0);
            Click(frm, u"bbtnVerify"_qs);
            Click(frm, u"bbtn_Exit"_qs);
            return d.result();
        });
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages(), QStringList()); // not "…的备份完好…"
        QVERIFY(fx->prompts.progressWindows() > windows);

        fx->prompts.cancelProgressAfter(1);
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerDialog(cancelDialog);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages(), QStringList());
        QCOMPARE(LedgerNames(), QStringList{kLib});
        QCOMPARE(restoreWorkingFolders(), QStringList());
    }

    // No complete backup: said so (a backup still being written does not count). A backup
    // whose record file is damaged: refused, and the list comes back.
    void noOrDamagedBackup() {
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        QVERIFY(QDir().mkpath(backup::startGeneration(kLib, kNewer)));
        TGcTzFrm& led = ledger();
        fx->prompts.answerMessage(MbNo);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages().last(),
                 QStringLiteral("信息库“甲”还没有备份！\n\n"
                                "要从其他文件夹（备份到外接硬盘等处的备份）恢复吗？"));

        const backup::Generation g = makeGeneration(kLib, kOlder, u"旧"_qs, {});
        WriteBytes(g.recordFile, QByteArray("\x10\0\0\0garbage", 11));
        backup::Manifest m = g.manifest;
        QVERIFY(backup::digestOf(g.recordFile, &m.recordsHash, &m.recordsSize));
        QVERIFY(QDir().rename(QDir::cleanPath(g.folder), QDir::cleanPath(g.folder) + u".~part"_qs));
        QVERIFY(backup::completeGeneration(QDir::cleanPath(g.folder) + u".~part/"_qs, m, nullptr));
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        fx->prompts.answerDialog(cancelDialog);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(
            fx->prompts.messages().last(),
            QStringLiteral("2024-05-05 17:00:00 的备份文件已经被损坏，不能恢复！请另选一份备份。"));
        QCOMPARE(LedgerNames(), QStringList{kLib});
    }

    // While a timed backup is being written, the list holds only the complete ones, and the
    // newest restores. A backup removed by a timed backup after it was chosen is said to be
    // gone (not blamed on the new library), and the list comes back.
    void restoreWhileBackingUp() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kOlder, u"旧"_qs, {u"a_1.doc"_qs});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        // The running backup: its records are written, its documents wait for the copy.
        const std::unique_ptr<TCodeList> live = recordsOf(u"今"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        for (const char16_t* f : {u"a_1.doc", u"b_2.doc"})
            WriteBytes(libraryDocFolder(kLib) + QString::fromUtf16(f), "live");
        const QDateTime now = clock.now();
        const QString working = backup::startGeneration(kLib, now);
        QVERIFY(SaveToFile(*live, backup::recordFileIn(working, kLib), 10000, false));
        QSemaphore copied, goOn;
        backup::setCopyHookForTesting([&] {
            copied.release();
            goOn.acquire();
        });
        BackupJob job;
        const auto release = qScopeGuard([&goOn] { goOn.release(100); });
        job.start(backup::takeSnapshot(kLib, working, *live, now, 1));
        QVERIFY(copied.tryAcquire(1, 10000));

        TGcTzFrm& led = ledger();
        QStringList shown;
        fx->prompts.answerDialog(choose(0, &shown));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(shown, (QStringList{u"2024-05-06 07:30:00 2"_qs, u"2024-05-05 17:00:00 1"_qs}));
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(LibraryFolders(restored).first(), u"新"_qs);
        QCOMPARE(files(libraryDocFolder(restored)), (QStringList{u"a_1.doc"_qs, u"b_2.doc"_qs}));

        // The backup is chosen, and before it is read the timed backup ends and prunes it. The
        // job stays paused until the list is shown, so the list is the one asserted above.
        led.SelectRow(2);
        fx->prompts.answerDialog([&](QDialog& d) {
            goOn.release(100);
            job.waitForFinished();
            return choose(0)(d);
        });
        fx->prompts.answerMessage(MbOk);
        fx->prompts.answerDialog(cancelDialog);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages().last(),
                 QStringLiteral("2024-05-06 07:30:00 的备份已经不在了（可能刚被新的定时备份"
                                "替换），请另选一份备份。"));
        QCOMPARE(backup::generations(kLib).size(), 1);
        QCOMPARE(backup::generations(kLib).first().time(), now);
        QCOMPARE(LedgerNames(), (QStringList{restored, kLib}));
    }

    // Documents that cannot be copied (a full disk): the restore says it failed, and leaves
    // neither a library nor a ledger entry.
    void failedCopiesAreReported() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"big_2.doc"_qs},
                       QByteArray(64 * 1024, 'x'));
        TGcTzFrm& led = ledger();
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        {
            FileSizeLimit full(16 * 1024);
            Click(led, u"从备份恢复"_qs);
        }
        const QString restored = kLib + u"_恢复20240506"_qs;
        QVERIFY2(
            fx->prompts.messages().last().startsWith(u"恢复失败：2 个文件无法复制，如 a_1.doc"_qs),
            qPrintable(fx->prompts.messages().last()));
        QVERIFY(fx->prompts.messages().last().endsWith(
            QStringLiteral("没有建立信息库“%1”。").arg(restored)));
        QCOMPARE(LedgerNames(), QStringList{kLib});
        QVERIFY(!QFileInfo::exists(libraryFile(restored)));
        QVERIFY(!QFileInfo::exists(libraryDocFolder(restored)));
        QCOMPARE(restoreWorkingFolders(), QStringList());
    }

    // A restore that ends abnormally at any step (a kill, a power loss) is finished or undone
    // at the next start: the new library is there whole and listed in the ledger file, or
    // nothing of it is anywhere; no working folder stays.
    void interruptedRestoreLandsWholeOrNotAtAll_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("lands");
        QTest::newRow("noted") << int(RestoreStep::Noted) << false;
        QTest::newRow("copied") << int(RestoreStep::Copied) << false;
        QTest::newRow("folder placed") << int(RestoreStep::FolderPlaced) << true;
        QTest::newRow("file placed") << int(RestoreStep::FilePlaced) << true;
        QTest::newRow("listed") << int(RestoreStep::Listed) << true;
    }
    void interruptedRestoreLandsWholeOrNotAtAll() {
        QFETCH(int, step);
        QFETCH(bool, lands);
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs});
        TGcTzFrm& led = ledger();
        SetRestoreStopForTesting([step](RestoreStep s) { return int(s) == step; });
        fx->prompts.answerDialog(choose(0));
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(restoreWorkingFolders().size(), 1);

        // The program starts again.
        frame.reset();
        ResetAppState(fx->dir.path());
        frame = std::make_unique<TMainFrm>();
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(restoreWorkingFolders(), QStringList());
        if (lands) {
            QCOMPARE(LedgerNames(ReadLedger().get()), (QStringList{restored, kLib}));
            QCOMPARE(LedgerNames(), (QStringList{restored, kLib}));
            QCOMPARE(LibraryFolders(restored).first(), u"新"_qs);
            QCOMPARE(files(libraryDocFolder(restored)),
                     (QStringList{u"a_1.doc"_qs, u"b_2.doc"_qs}));
        } else {
            QCOMPARE(LedgerNames(ReadLedger().get()), QStringList{kLib});
            QCOMPARE(files(libraryFolder()),
                     (QStringList{u"XxkList.orr"_qs, kLib, kLib + u".xxk"_qs}));
        }
    }

    // The new name passes over a document folder of that name that is there already, with no
    // library file beside it: its files are left alone, and the name takes "_2".
    void restoreNamePassesOverAFolderThatIsThere() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs});
        const QString taken = kLib + u"_恢复20240506"_qs;
        QVERIFY(QDir().mkpath(libraryDocFolder(taken)));
        WriteBytes(libraryDocFolder(taken) + u"别人的_1.doc"_qs, "someone's");
        TGcTzFrm& led = ledger();
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(LedgerNames(), (QStringList{taken + u"_2"_qs, kLib}));
        QCOMPARE(files(libraryDocFolder(taken + u"_2"_qs)), QStringList{u"a_1.doc"_qs});
        QCOMPARE(files(libraryDocFolder(taken)), QStringList{u"别人的_1.doc"_qs});
        QCOMPARE(ReadBytes(libraryDocFolder(taken) + u"别人的_1.doc"_qs), "someone's");
        QVERIFY(!QFileInfo::exists(libraryFile(taken)));
    }

    // Documents whose names hold "%" or control characters are listed by the backup under
    // their own names, and restored.
    void namesWithPercentAndControlCharactersRestored_data() {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("percent") << QStringList{u"利润50%_1.doc"_qs, u"a%41b_2.doc"_qs,
                                                u"%%_3.doc"_qs, u"末尾%_4.doc"_qs};
#ifndef Q_OS_WIN // no file name there holds them
        QTest::newRow("control") << QStringList{u"两\n行_1.doc"_qs, u"制表\t符_2.doc"_qs,
                                                u"删除\x7f_3.doc"_qs, u"回车\r_4.doc"_qs};
#endif
    }
    void namesWithPercentAndControlCharactersRestored() {
        QFETCH(QStringList, names);
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        const backup::Generation g = makeGeneration(kLib, kNewer, u"新"_qs, names);
        QStringList listed;
        for (const backup::DocumentStamp& d : g.manifest.documents)
            listed << d.fileName;
        QCOMPARE(listed, names);
        TGcTzFrm& led = ledger();
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(LedgerNames().first(), restored);
        names.sort();
        QCOMPARE(files(libraryDocFolder(restored)), names);
    }

    // A backup of the original layout ("<L>bak.xxk" with the folder "<L>bak") is listed after
    // every other, with the time of its record file, and restored like them: the documents its
    // records name, nothing else of its folder.
    void originalLayoutBackupListedAndRestored() {
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs});
        const QString records = backup::folder() + kLib + u"bak.xxk"_qs;
        const QString docs = backup::folder() + kLib + u"bak/"_qs;
        QVERIFY(QDir().mkpath(docs + u".待删除"_qs));
        QVERIFY(SaveToFile(*recordsOf(u"旧版"_qs, {u"a_1.doc"_qs, u"b_2.doc"_qs}), records, 10000,
                           false));
        WriteBytes(docs + u"a_1.doc"_qs, "old a");
        WriteBytes(docs + u"b_2.doc"_qs, "old b");
        WriteBytes(docs + u"c_3.doc"_qs, "named by no record");
        WriteBytes(docs + u".待删除/d_4.doc"_qs, "held");
        // Made long ago, or in the future by a clock that was wrong: the oldest all the same.
        for (const QDateTime& time : {QDateTime(QDate(2024, 5, 1), QTime(12, 0)),
                                      QDateTime(QDate(2099, 1, 1), QTime(0, 0))}) {
            QFile f(records);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
            f.close();
            const QList<backup::Generation> gens = backup::generations(kLib);
            QCOMPARE(gens.size(), 2);
            QVERIFY(!gens[0].legacy);
            QVERIFY(gens[1].legacy);
            QCOMPARE(gens[1].time(), time);
        }

        TGcTzFrm& led = ledger();
        QStringList shown;
        fx->prompts.answerDialog(choose(1, &shown));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(shown, (QStringList{u"2024-05-06 07:30:00 1"_qs, u"2099-01-01 00:00:00 2"_qs}));
        const QString restored = kLib + u"_恢复20240506"_qs;
        QCOMPARE(
            fx->prompts.messages(),
            QStringList{QStringLiteral("已将备份恢复为新的信息库“%1”。\n恢复了 2 个文档的文件。")
                            .arg(restored)});
        QCOMPARE(LibraryFolders(restored).first(), u"旧版"_qs);
        QCOMPARE(files(libraryDocFolder(restored)), (QStringList{u"a_1.doc"_qs, u"b_2.doc"_qs}));
        QCOMPARE(ReadBytes(libraryDocFolder(restored) + u"b_2.doc"_qs), "old b");
        QCOMPARE(files(docs),
                 (QStringList{u".待删除"_qs, u"a_1.doc"_qs, u"b_2.doc"_qs, u"c_3.doc"_qs}));
    }

    // In the English interface the restored library's name is English too.
    void restoredNameInTheInterfaceLanguage() {
        const auto translators =
            InstallLanguage(u"en"_qs, QCoreApplication::applicationDirPath() + u"/translations"_qs);
        QVERIFY(!translators.empty());
        ManualClock clock(QDateTime(QDate(2024, 5, 6), QTime(8, 0)));
        MakeLibrary(kLib);
        WriteLedger({{kLib}});
        makeGeneration(kLib, kNewer, u"新"_qs, {u"a_1.doc"_qs});
        TGcTzFrm& led = ledger();
        fx->prompts.answerDialog(choose(0));
        fx->prompts.answerMessage(MbOk);
        Click(led, u"Restore from backup"_qs);
        QCOMPARE(LedgerNames(), (QStringList{kLib + u"_restored20240506"_qs, kLib}));
        QCOMPARE(files(libraryDocFolder(kLib + u"_restored20240506"_qs)),
                 QStringList{u"a_1.doc"_qs});
    }

    // A ledger entry whose name leads out of the library folder is refused, as by every other
    // ledger command; nothing is written anywhere.
    void nameOutsideTheFolderRefused() {
        const QString name = u"../外"_qs;
        WriteLedger({{name}});
        TGcTzFrm& led = ledger();
        const QStringList before = files(fx->dir.path());
        fx->prompts.answerMessage(MbOk);
        Click(led, u"从备份恢复"_qs);
        QCOMPARE(fx->prompts.messages(), QStringList{IllegalLibraryNameText()});
        QCOMPARE(files(fx->dir.path()), before);
        QCOMPARE(LedgerNames(), QStringList{name});
    }
};

QTEST_MAIN(TestGcTzRestore)
#include "tst_GcTzRestore.moc"
