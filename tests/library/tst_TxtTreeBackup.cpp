// The timed backup of the library window, with a clock the tests move by hand.
#include "BackupJob.h"
#include "LibraryBackup.h"
#include "LibraryFixture.h"
#include "ManualClock.h"
#include "StoredFile.h"

#include <QSettings>

namespace {

const QString kLib = QStringLiteral("行政");

void writeSettings(const QString& autoSave, int keep = 0) {
    QSettings ini(settingsFile(), QSettings::IniFormat);
    if (!autoSave.isNull())
        ini.setValue(QStringLiteral("Config/AutoSaveTime"), autoSave);
    if (keep > 0)
        ini.setValue(QStringLiteral("Config/BackupKeep"), keep);
}

// The top-level names of a stored library; "<unreadable>" when it cannot be loaded.
QStringList storedNames(const QString& file) {
    TCodeList list;
    if (!LoadFromFile(list, file, false))
        return {QStringLiteral("<unreadable>")};
    return LibraryFixture::names(&list);
}

QStringList filesIn(const QString& folder) {
    QStringList files = QDir(folder).entryList(QDir::Files);
    files.sort();
    return files;
}

// Lets the running document copy finish and report.
void settle(TTxtFrm& frm) {
    frm.Backup()->waitForFinished();
}

} // namespace

class tst_TxtTreeBackup : public QObject {
    Q_OBJECT
private slots:
    // No interval, or 0, never backs up; 10 minutes backs up at 600000 ms and every 600000
    // ms after.
    void interval_data() {
        QTest::addColumn<QString>("autoSave");
        QTest::addColumn<bool>("backs");
        QTest::newRow("missing") << QString() << false;
        QTest::newRow("zero") << u"0"_qs << false;
        QTest::newRow("ten") << u"10"_qs << true;
    }
    void interval() {
        QFETCH(QString, autoSave);
        QFETCH(bool, backs);
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        writeSettings(autoSave);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        QCOMPARE(frm.TimerBak->isActive(), backs);
        if (backs)
            QCOMPARE(frm.TimerBak->interval(), 600000);

        clock.advance(599999);
        QVERIFY(!QFileInfo::exists(backup::folder()));
        clock.advance(1);
        QCOMPARE(QFileInfo::exists(backup::recordFile(kLib)), backs);
        if (!backs) {
            clock.advance(qint64(24) * 3600 * 1000);
            QVERIFY(!QFileInfo::exists(backup::folder()));
            return;
        }
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:10"));
        QCOMPARE(backup::generations(kLib).first().time, clock.now());
        clock.advance(600000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:20"));
        QCOMPARE(backup::generations(kLib).size(), 1); // one generation unless told otherwise
        CHECK_PROMPTS(f);
    }

    // Without a backup folder the first backup writes the records (as they are in memory,
    // unsaved changes included) and the documents; the library's own file stays as it was.
    // A later backup still holds the files of documents deleted since.
    void backupContents() {
        LibraryFixture f(kLib);
        LibraryFixture::addFolder(f.records(), QStringLiteral("项目"));
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        f.addDoc(f.records(), QStringLiteral("表"), 2, TDocType::DtXls);
        f.setCounter(3);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        const QByteArray saved = LibraryFixture::content(libraryFile(kLib));
        ManualClock clock;
        TTxtFrm& frm = f.open();
        f.select(QString());
        f.prompts.answerInput(QStringLiteral("未保存"));
        f.run("N_AddNode");

        frm.BackupLibrary();
        settle(frm);
        QCOMPARE(storedNames(backup::recordFile(kLib)),
                 (QStringList{u"项目"_qs, u"纪要"_qs, u"表"_qs, u"未保存"_qs}));
        QCOMPARE(filesIn(backup::documentFolder(kLib)),
                 (QStringList{u"纪要_1.doc"_qs, u"表_2.xls"_qs}));
        QCOMPARE(LibraryFixture::content(libraryFile(kLib)), saved);

        QVERIFY(QFile::remove(f.docFile(QStringLiteral("纪要"), 1, TDocType::DtDoc)));
        LibraryFixture::touch(f.docFile(QStringLiteral("表"), 2, TDocType::DtXls), "changed!");
        clock.advance(60000);
        frm.BackupLibrary();
        settle(frm);
        QCOMPARE(filesIn(backup::documentFolder(kLib)),
                 (QStringList{u"纪要_1.doc"_qs, u"表_2.xls"_qs}));
        QCOMPARE(LibraryFixture::content(backup::documentFolder(kLib) + u"表_2.xls"_qs),
                 QByteArray("changed!"));
        QCOMPARE(LibraryFixture::content(libraryFile(kLib)), saved);
        CHECK_PROMPTS(f);
    }

    // A backup that cannot be written says so in the status bar, shows no message box,
    // touches nothing of the library, and the next tick tries again.
    void failureShownInStatus() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        // A file where the backup folder belongs.
        LibraryFixture::touch(QDir::cleanPath(backup::folder()), "in the way");
        writeSettings(u"1"_qs);
        const QStringList before = f.allFiles();
        ManualClock clock;
        TTxtFrm& frm = f.open();
        clock.advance(60000);
        QVERIFY2(frm.BackupStatus().startsWith(QStringLiteral("定时备份失败：")),
                 qPrintable(frm.BackupStatus()));
        QCOMPARE(f.allFiles(), before);
        QCOMPARE(f.records().Count(), 1);

        QVERIFY(QFile::remove(QDir::cleanPath(backup::folder())));
        clock.advance(60000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:02"));
        QVERIFY(QFileInfo::exists(backup::documentFolder(kLib) + u"纪要_1.doc"_qs));
        QVERIFY(f.prompts.messages().isEmpty());
        CHECK_PROMPTS(f);
    }

    // Files whose copy has the same size and time are skipped; any difference copies.
    void unchangedFilesSkipped() {
        QTemporaryDir dir;
        const QString src = dir.filePath(u"src"_qs), dst = dir.filePath(u"dst"_qs);
        for (const char* name : {"a.doc", "b.xls", "sub/c.doc"})
            LibraryFixture::touch(src + u'/' + QLatin1String(name), "1234");
        backup::CopyResult r = backup::copyChanged(src, dst);
        QCOMPARE(r.copied, 3);
        QCOMPARE(QFileInfo(dst + u"/sub/c.doc"_qs).lastModified(),
                 QFileInfo(src + u"/sub/c.doc"_qs).lastModified());
        r = backup::copyChanged(src, dst);
        QCOMPARE(r.copied, 0);
        QCOMPARE(r.skipped, 3);

        // Same size, another time; and another size.
        LibraryFixture::touch(src + u"/a.doc"_qs, "5678");
        QFile a(src + u"/a.doc"_qs);
        QVERIFY(a.open(QIODevice::ReadWrite));
        QVERIFY(a.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                              QFileDevice::FileModificationTime));
        a.close();
        LibraryFixture::touch(src + u"/b.xls"_qs, "123");
        r = backup::copyChanged(src, dst);
        QCOMPARE(r.copied, 2);
        QCOMPARE(r.skipped, 1);
        QCOMPARE(r.failed, 0);
        QCOMPARE(LibraryFixture::content(dst + u"/a.doc"_qs), QByteArray("5678"));
        QCOMPARE(LibraryFixture::content(dst + u"/b.xls"_qs), QByteArray("123"));
        QCOMPARE(QDir(dst).entryList(QDir::Files).size(), 2); // no copy left half-way
    }

    // With three generations kept, each backup renames the previous one under its time and
    // only the two newest renamed ones stay.
    void generationsRotateAndPrune() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        writeSettings(u"1"_qs, 3);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        QCOMPARE(frm.BackupKeep, 3);
        for (int minute = 1; minute <= 4; ++minute) {
            LibraryFixture::touch(f.docFile(QStringLiteral("新"), minute + 1, TDocType::DtDoc));
            clock.advance(60000);
            settle(frm);
        }
        const QList<backup::Generation> gens = backup::generations(kLib);
        QCOMPARE(gens.size(), 3);
        QVERIFY(gens[0].current);
        QCOMPARE(gens[0].time.time(), QTime(9, 4));
        QCOMPARE(gens[0].documents, 5);
        QCOMPARE(gens[1].recordFile, backup::folder() + kLib + u"bak.20240301-090300.xxk"_qs);
        QCOMPARE(gens[1].documents, 4);
        QCOMPARE(gens[2].time, QDateTime(QDate(2024, 3, 1), QTime(9, 2)));
        QCOMPARE(gens[2].documents, 3);
        QVERIFY(QFileInfo(gens[2].documentFolder).isDir());
        QVERIFY(!QFileInfo::exists(backup::folder() + kLib + u"bak.20240301-090100.xxk"_qs));
        QVERIFY(!QFileInfo::exists(backup::folder() + kLib + u"bak.20240301-090100"_qs));

        // Back to one generation: the renamed ones go at the next backup.
        writeSettings(u"1"_qs, 1);
        frm.ReadSettings();
        clock.advance(60000);
        settle(frm);
        QCOMPARE(backup::generations(kLib).size(), 1);
        CHECK_PROMPTS(f);
    }

    // A tick while the documents are still being copied is skipped; closing the window ends
    // the copy before the records go.
    void runningBackupSkipsAndCloses() {
        LibraryFixture f(kLib);
        for (int i = 1; i <= 200; ++i)
            f.addDoc(f.records(), QStringLiteral("文档%1").arg(i), i);
        writeSettings(u"1"_qs);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        clock.advance(60000);
        QVERIFY(frm.Backup()->isRunning()); // until its end is delivered
        clock.advance(60000);
        QCOMPARE(backup::generations(kLib).first().time.time(), QTime(9, 1));
        f.close();
        QVERIFY(!app().CurCodeList);
        QVERIFY(!app().TxtFrm);
        CHECK_PROMPTS(f);
    }
};

QTEST_MAIN(tst_TxtTreeBackup)
#include "tst_TxtTreeBackup.moc"
