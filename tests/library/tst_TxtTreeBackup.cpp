// The timed backup of the library window, with a clock the tests move by hand; and backups
// killed at random moments by a child process that runs them in a loop:
//   tst_TxtTreeBackup [--runs N] [test functions...]   N kills (default 20)
#include "BackupDamage.h"
#include "BackupJob.h"
#include "BackupRun.h"
#include "BackupVerify.h"
#include "KillRounds.h"
#include "LibraryBackup.h"
#include "LibraryFiles.h"
#include "LibraryFixture.h"
#include "ManualClock.h"
#include "StoredFile.h"
#include "SystemFacts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "FileSizeLimit.h"
#include <optional>
#include <thread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#else
#include <sys/stat.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

const QString kLib = QStringLiteral("行政");
int g_runs = 20;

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

// Everything in a folder, hidden entries and folders too.
QStringList filesIn(const QString& folder) {
    QStringList files =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    files.sort();
    return files;
}

// Everything in the backup folder, sorted.
QStringList backupEntries() {
    return QDir(backup::folder())
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

QString newestDocs() {
    const QList<backup::Generation> gens = backup::generations(kLib);
    return gens.isEmpty() ? QString() : gens.first().documentFolder;
}

// Which file of its volume the path names: two paths name the same file when hard-linked.
quint64 inodeOf(const QString& path) {
#ifdef Q_OS_WIN
    HANDLE h = ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(h, &info);
    ::CloseHandle(h);
    return ok ? (quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow) : 0;
#else
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
#endif
}

// What is wrong with a complete backup: a listed document without its file as listed, or
// records that do not load. Empty when it is whole.
QString problemsOf(const backup::Generation& g) {
    QStringList problems;
    for (const backup::DocumentStamp& d : g.manifest.documents)
        if (!d.missing() && QFileInfo(g.documentFile(d)).size() != d.size)
            problems << d.fileName;
    TCodeList list;
    if (!LoadFromFile(list, g.recordFile, false))
        problems << g.recordFile;
    return problems.join(u", "_qs);
}

// Lets the running document copy finish and report.
void settle(TTxtFrm& frm) {
    frm.Backup()->waitForFinished();
}

// The library the kill harness backs up: kDocs documents of a few kilobytes.
constexpr int kDocs = 300;
std::unique_ptr<TCodeList> harnessLibrary() {
    auto list = std::make_unique<TCodeList>();
    for (int i = 1; i <= kDocs; ++i) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(QStringLiteral("文档%1").arg(i));
        ob->ID = i;
        ob->NodeStyle = TDocType::DtDoc;
        list->AddOb(std::move(ob));
    }
    return list;
}

QString harnessDoc(int i) {
    return libraryDocFolder(kLib) + QStringLiteral("文档%1_%2.doc").arg(i).arg(i);
}

// One backup as the window makes it, kKept generations kept.
constexpr int kKept = 2;
void backupOnce(const tcxlist& records) {
    QDir().mkpath(backup::folder());
    backup::removeUnfinished(kLib);
    const QDateTime time = QDateTime::currentDateTime();
    const QString working = backup::startGeneration(kLib, time);
    if (working.isEmpty() ||
        !SaveToFile(records, backup::recordFileIn(working, kLib), 10000, false))
        std::abort();
    backup::finishSnapshot(backup::takeSnapshot(kLib, working, records, time, kKept));
}

// The second destination of the kill harness: a folder beside the data folder's backups.
backup::Place secondPlace() {
    backup::Place second = backup::placeOf(kLib);
    second.backupFolder = app().AppPath + QStringLiteral("第二份/");
    return second;
}

// One backup as the window makes it, then its copy in the second destination.
void backupTwice(const tcxlist& records) {
    backupOnce(records);
    backup::Generation made;
    if (backup::newestGeneration(kLib, &made))
        backup::copyGeneration(made.folder, secondPlace(), kKept);
}

// The child of the kill harness: changes a tenth of the documents, then backs up, for ever.
[[noreturn]] void childMain(const QString& appPath) {
    RegisterDataClasses();
    app().AppPath = appPath;
    const std::unique_ptr<TCodeList> records = harnessLibrary();
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    out.write("ready\n");
    out.flush();
    for (int round = 0;; ++round) {
        for (int i = 1 + round % 10; i <= kDocs; i += 10) {
            QFile doc(harnessDoc(i));
            if (doc.open(QIODevice::WriteOnly))
                doc.write(QByteArray(3000 + round % 7, char('a' + round % 26)));
        }
        backupTwice(*records);
    }
}

} // namespace

class tst_TxtTreeBackup : public QObject {
    Q_OBJECT
private slots:
    void init() { app().TrashOnDelete = false; }
    void cleanup() {
        backup::setHardLinksForTesting(true);
        backup::setCopyHookForTesting({});
    }

    // The backups verify themselves once BackupVerifyDays (7 unless set; 0: never) passed
    // since they last were: after a backup completes, on a thread of the lowest priority. A
    // copy that rotted and was shared by every generation is named in the status bar, and the
    // next backup copies that document afresh; the schedule starts again from there.
    void verifiedOnTheirSchedule_data() {
        QTest::addColumn<QString>("days");
        QTest::addColumn<bool>("verifies");
        QTest::newRow("weekly unless set") << QString() << true;
        QTest::newRow("never") << u"0"_qs << false;
    }
    void verifiedOnTheirSchedule() {
        QFETCH(QString, days);
        QFETCH(bool, verifies);
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        writeSettings(QString(), 3);
        if (!days.isNull())
            QSettings(settingsFile(), QSettings::IniFormat)
                .setValue(QStringLiteral("Config/BackupVerifyDays"), days);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        std::atomic<int> runs{0};
        std::atomic<int> niceness{0};
        SetVerifyJobHookForTesting([&] {
            ++runs;
#ifdef Q_OS_LINUX
            niceness = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
#endif
        });
        const auto unhook = qScopeGuard([] { SetVerifyJobHookForTesting({}); });
        const backup::Place place = backup::placeOf(kLib);
        const auto backUp = [&] {
            frm.BackupLibrary();
            settle(frm);
        };

        backUp();
        QCOMPARE(backup::lastVerified(place), verifies ? clock.now() : QDateTime());
        clock.advance(60000);
        backUp();
        const QString rotted = newestDocs() + u"纪要_1.doc"_qs;
        QFile file(rotted);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write("Z") == 1); // "纪…" no more, as many bytes
        file.close();
        clock.advance(qint64(7) * 24 * 3600 * 1000);
        backUp(); // shares the rotted copy once more
        QCOMPARE(frm.Verification()->isRunning(), verifies);
        frm.Verification()->waitForFinished();
        if (!verifies) {
            QCOMPARE(runs.load(), 0);
            QCOMPARE(backup::lastVerified(place), QDateTime());
            return;
        }
        QCOMPARE(runs.load(), 1);
#ifdef Q_OS_LINUX
        QCOMPARE(niceness.load(), 19);
#endif
        QCOMPARE(frm.BackupStatus(),
                 u"校验发现 3 份备份有损坏的文件（纪要_1.doc），下次备份重新复制这些文档"_qs);
        QCOMPARE(backup::lastVerified(place), clock.now());

        clock.advance(60000);
        backUp();
        const QList<backup::Generation> gens = backup::generations(kLib);
        QVERIFY(backup::verifyGeneration(gens[0]).whole());
        QCOMPARE(LibraryFixture::content(gens[0].documentFolder + u"纪要_1.doc"_qs),
                 QByteArray("纪要"));
        QCOMPARE(backup::listGenerations(place)[1].damaged, QStringList{u"纪要_1.doc"_qs});
        QVERIFY(!frm.Verification()->isRunning());
        QCOMPARE(runs.load(), 1);
        CHECK_PROMPTS(f);
    }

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
        if (!backs) {
            clock.advance(qint64(24) * 3600 * 1000);
            QVERIFY(!QFileInfo::exists(backup::folder()));
            return;
        }
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:10"));
        const QList<backup::Generation> gens = backup::generations(kLib);
        QVERIFY(!gens.isEmpty());
        QCOMPARE(gens.first().time(), clock.now());
        clock.advance(600000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:20"));
        // The one beyond those kept is set aside as the spare, which the next backup takes.
        QCOMPARE(backupEntries(), (QStringList{kLib + u"bak.20240301-091000.1.~spare"_qs,
                                               kLib + u"bak.20240301-092000.2"_qs}));
        CHECK_PROMPTS(f);
    }

    // The first backup, with no backup folder yet, holds the records as they are in memory
    // (unsaved changes included) and the file of every document they name, nothing else (not
    // the files held for deletion); the library's own file stays as it was. A document
    // deleted since is no longer in the next backup, and still in the one before.
    void backupContents() {
        LibraryFixture f(kLib);
        LibraryFixture::addFolder(f.records(), QStringLiteral("项目"));
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        f.addDoc(f.records(), QStringLiteral("表"), 2, TDocType::DtXls);
        f.setCounter(3);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        const QByteArray saved = LibraryFixture::content(libraryFile(kLib));
        writeSettings(QString(), 2);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        LibraryFixture::touch(f.docFolder() + u".待删除/旧_9.doc"_qs);
        f.select(QString());
        f.prompts.answerInput(QStringLiteral("未保存"));
        f.run("N_AddNode");

        frm.BackupLibrary();
        settle(frm);
        const QList<backup::Generation> made = backup::generations(kLib);
        QVERIFY(!made.isEmpty());
        const backup::Generation& first = made.first();
        QCOMPARE(storedNames(first.recordFile),
                 (QStringList{u"项目"_qs, u"纪要"_qs, u"表"_qs, u"未保存"_qs}));
        QCOMPARE(filesIn(first.documentFolder), (QStringList{u"纪要_1.doc"_qs, u"表_2.xls"_qs}));
        QCOMPARE(first.documents(), 2);
        QCOMPARE(LibraryFixture::content(libraryFile(kLib)), saved);

        f.select(QStringLiteral("纪要"));
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        LibraryFixture::touch(f.docFile(QStringLiteral("表"), 2, TDocType::DtXls), "changed!");
        clock.advance(60000);
        frm.BackupLibrary();
        settle(frm);
        const QList<backup::Generation> gens = backup::generations(kLib);
        QCOMPARE(gens.size(), 2);
        QCOMPARE(filesIn(gens[0].documentFolder), QStringList{u"表_2.xls"_qs});
        QCOMPARE(LibraryFixture::content(gens[0].documentFolder + u"表_2.xls"_qs),
                 QByteArray("changed!"));
        QCOMPARE(filesIn(gens[1].documentFolder), (QStringList{u"纪要_1.doc"_qs, u"表_2.xls"_qs}));
        QCOMPARE(LibraryFixture::content(gens[1].documentFolder + u"表_2.xls"_qs),
                 QByteArray("表"));
        QCOMPARE(LibraryFixture::content(libraryFile(kLib)), saved);
        CHECK_PROMPTS(f);
    }

    // A document whose file is a symbolic link is backed up as missing, with hard links and
    // with copies: the backup holds neither the link nor the file it points at, and is
    // complete.
    void linksAreNotBackedUp_data() {
        QTest::addColumn<bool>("links");
        QTest::newRow("links") << true;
        QTest::newRow("no links") << false;
    }
    void linksAreNotBackedUp() {
        QFETCH(bool, links);
        backup::setHardLinksForTesting(links);
        QTemporaryDir outside;
        const QString secret = outside.filePath(u"secret"_qs);
        LibraryFixture::touch(secret, "secret");
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        f.addDoc(f.records(), QStringLiteral("链"), 2);
        f.setCounter(3);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        writeSettings(QString(), 2);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        const QString link = f.docFile(QStringLiteral("链"), 2, TDocType::DtDoc);
        QVERIFY(QFile::remove(link));
        if (!MakeSymLink(secret, link))
            QSKIP("no symbolic links here");

        frm.BackupLibrary();
        settle(frm);
        const QList<backup::Generation> gens = backup::generations(kLib);
        QCOMPARE(gens.size(), 1);
        QCOMPARE(filesIn(gens[0].documentFolder), QStringList{u"纪要_1.doc"_qs});
        QCOMPARE(gens[0].documents(), 2);
        QCOMPARE(gens[0].manifest.missing(), 1);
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
        QVERIFY(QFileInfo::exists(newestDocs() + u"纪要_1.doc"_qs));
        QVERIFY(f.prompts.messages().isEmpty());
        CHECK_PROMPTS(f);
    }

    // A backup made while a document had no file says how many are in it by name only; the
    // next one, with the file back, is a plain "已备份".
    void missingFilesShownInStatus() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        f.addDoc(f.records(), QStringLiteral("表"), 2, TDocType::DtXls, false);
        f.addDoc(f.records(), QStringLiteral("图"), 3, TDocType::DtXls, false);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        writeSettings(u"1"_qs);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        clock.advance(60000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:01，2 个文档的文件缺失"));
        QCOMPARE(backup::generations(kLib).size(), 1);

        LibraryFixture::touch(f.docFile(QStringLiteral("表"), 2, TDocType::DtXls));
        LibraryFixture::touch(f.docFile(QStringLiteral("图"), 3, TDocType::DtXls));
        clock.advance(60000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:02"));
        CHECK_PROMPTS(f);
    }

    // A tick while another backup of the library holds the lock (juanxia-cli's) says so and
    // makes nothing; the next tick, once it is free, backs up.
    void lockedBackupShownInStatus() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        writeSettings(u"1"_qs);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        {
            const LibraryLockAttempt other = backup::lockBackups(backup::placeOf(kLib));
            QVERIFY(other.lock);
            clock.advance(60000);
            settle(frm);
            QVERIFY2(frm.BackupStatus().startsWith(QStringLiteral("定时备份失败：")) &&
                         frm.BackupStatus().contains(QStringLiteral("不能备份")),
                     qPrintable(frm.BackupStatus()));
            QVERIFY(backup::generations(kLib).isEmpty());
        }
        clock.advance(60000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:02"));
        QVERIFY(f.prompts.messages().isEmpty());
        CHECK_PROMPTS(f);
    }

    // A second destination that is not there: the backup in the data folder is made, and the
    // status bar says once that the second copy waits; the tick after the folder is back
    // makes it there, from the generation just made; gone again, it is said again.
    void secondCopyWaitsForItsFolder() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        QTemporaryDir disk;
        const QString folder = disk.path() + u"/backups"_qs;
        writeSettings(u"1"_qs);
        QSettings(settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("Config/BackupSecond"), folder);
        backup::Place second = backup::placeOf(kLib);
        second.backupFolder = folder + u'/';
        ManualClock clock;
        TTxtFrm& frm = f.open();
        const QString waits =
            QStringLiteral("；第二份备份等待 %1 可用").arg(QDir::toNativeSeparators(folder));
        const auto tick = [&] {
            clock.advance(60000);
            settle(frm);
            return frm.BackupStatus();
        };
        QCOMPARE(tick(), QStringLiteral("已备份 09:01") + waits);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(tick(), QStringLiteral("已备份 09:02"));
        QCOMPARE(backup::generations(kLib).size(), 1);

        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(tick(), QStringLiteral("已备份 09:03"));
        const QList<backup::Generation> there = backup::generations(second);
        QCOMPARE(there.size(), 1);
        QCOMPARE(there[0].time(), backup::generations(kLib)[0].time());
        QVERIFY(QFileInfo::exists(there[0].documentFolder + u"纪要_1.doc"_qs));

        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(tick(), QStringLiteral("已备份 09:04") + waits);
        QCOMPARE(tick(), QStringLiteral("已备份 09:05"));
        QVERIFY(f.prompts.messages().isEmpty());
        CHECK_PROMPTS(f);
    }

    // A second destination that refuses writes part way through a copy (its disk fills up):
    // the backup in the data folder is made, the status bar says once why the second copy
    // failed, nothing partial stays there; every tick tries again, and once there is room the
    // copy is made.
    void secondCopyRefusedPartWay() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        LibraryFixture f(kLib);
        for (int i = 1; i <= 4; ++i) {
            f.addDoc(f.records(), u"纪要%1"_qs.arg(i), i, TDocType::DtDoc, false);
            LibraryFixture::touch(f.docFile(u"纪要%1"_qs.arg(i), i, TDocType::DtDoc),
                                  QByteArray(8000, char('a' + i)));
        }
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        QTemporaryDir disk;
        const QString folder = disk.path() + u"/backups"_qs;
        QVERIFY(QDir().mkpath(folder));
        writeSettings(u"1"_qs);
        QSettings(settingsFile(), QSettings::IniFormat)
            .setValue(QStringLiteral("Config/BackupSecond"), folder);
        backup::Place second = backup::placeOf(kLib);
        second.backupFolder = folder + u'/';
        // The disk fills up once the copy there has begun: after its first document, no file
        // grows beyond a kilobyte. The data folder's backup is whole by then.
        std::optional<FileSizeLimit> full;
        bool fills = true;
        backup::setCopyHookForTesting([&] {
            if (fills && !full && !QDir(folder).entryList({u"*.~part"_qs}, QDir::Dirs).isEmpty())
                full.emplace(1024);
        });
        const auto cleanup = qScopeGuard([] { backup::setCopyHookForTesting({}); });
        ManualClock clock;
        TTxtFrm& frm = f.open();
        const auto tick = [&] {
            clock.advance(60000);
            settle(frm);
            full.reset();
            return frm.BackupStatus();
        };
        const QString failed = tick();
        QVERIFY2(failed.startsWith(QStringLiteral("已备份 09:01；第二份备份未能完成：无法写入 ") +
                                   QDir::toNativeSeparators(folder)),
                 qPrintable(failed));
        QCOMPARE(backup::generations(kLib).size(), 1);
        QVERIFY(backup::verifyGeneration(backup::generations(kLib)[0]).whole());
        QCOMPARE(filesIn(folder), QStringList());
        // Failing again for the same reason is not said again.
        QCOMPARE(tick(), QStringLiteral("已备份 09:02"));
        QCOMPARE(filesIn(folder), QStringList());

        fills = false;
        QCOMPARE(tick(), QStringLiteral("已备份 09:03"));
        const QList<backup::Listed> there = backup::listGenerations(second);
        QCOMPARE(there.size(), 1);
        QCOMPARE(there[0].state, backup::Listed::State::Complete);
        QCOMPARE(there[0].generation.documents(), 4);
        QVERIFY(backup::verifyGeneration(there[0].generation).whole());
        QCOMPARE(there[0].generation.time(), backup::generations(kLib)[0].time());
        QVERIFY(f.prompts.messages().isEmpty());
        CHECK_PROMPTS(f);
    }

    // With three generations kept, each backup is complete on its own and the older ones go
    // only once a newer one is complete. A document that did not change is one file shared by
    // the generations; a changed one is a copy of its own; none shares its file with the
    // library, so a document changed in place leaves every backup as it was.
    void generationsShareWhatDidNotChange() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        f.addDoc(f.records(), QStringLiteral("表"), 2, TDocType::DtXls);
        writeSettings(u"1"_qs, 3);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        QCOMPARE(frm.BackupKeep, 3);
        const QString table = f.docFile(QStringLiteral("表"), 2, TDocType::DtXls);
        for (int minute = 1; minute <= 4; ++minute) {
            // Same size, new content and time: changed all the same.
            LibraryFixture::touch(table, QByteArray::number(minute));
            QFile t(table);
            QVERIFY(t.open(QIODevice::ReadWrite));
            QVERIFY(t.setFileTime(clock.now().addSecs(minute), QFileDevice::FileModificationTime));
            t.close();
            clock.advance(60000);
            settle(frm);
            QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:0%1").arg(minute));
        }
        const QList<backup::Generation> gens = backup::generations(kLib);
        QCOMPARE(gens.size(), 3);
        QCOMPARE(gens[0].time().time(), QTime(9, 4));
        QCOMPARE(gens[2].time().time(), QTime(9, 2));
        QCOMPARE(backupEntries(), (QStringList{kLib + u"bak.20240301-090100.1.~spare"_qs,
                                               kLib + u"bak.20240301-090200.2"_qs,
                                               kLib + u"bak.20240301-090300.3"_qs,
                                               kLib + u"bak.20240301-090400.4"_qs}));
        const QString notes = f.docFile(QStringLiteral("纪要"), 1, TDocType::DtDoc);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(gens[i].documents(), 2);
            QCOMPARE(problemsOf(gens[i]), QString());
            QCOMPARE(LibraryFixture::content(gens[i].documentFolder + u"表_2.xls"_qs),
                     QByteArray::number(4 - i));
            QCOMPARE(inodeOf(gens[i].documentFolder + u"纪要_1.doc"_qs),
                     inodeOf(gens[0].documentFolder + u"纪要_1.doc"_qs));
            QVERIFY(inodeOf(gens[i].documentFolder + u"纪要_1.doc"_qs) != inodeOf(notes));
        }
        QVERIFY(inodeOf(gens[0].documentFolder + u"表_2.xls"_qs) !=
                inodeOf(gens[1].documentFolder + u"表_2.xls"_qs));
        LibraryFixture::touch(notes, "edited in place");
        for (const backup::Generation& g : gens)
            QCOMPARE(LibraryFixture::content(g.documentFolder + u"纪要_1.doc"_qs),
                     QByteArray("纪要"));

        // Back to one generation: the others go at the next backup, which is made in the spare
        // of 09:01: its documents of then are replaced by today's (the notes edited in place,
        // the table as at 09:04), and what it held besides goes.
        const QString spare = backup::folder() + kLib + u"bak.20240301-090100.1.~spare/"_qs;
        LibraryFixture::touch(spare + kLib + u"bak/旧_9.doc"_qs, "named by no record");
        writeSettings(u"1"_qs, 1);
        frm.ReadSettings();
        clock.advance(60000);
        settle(frm);
        QVERIFY(!QFileInfo::exists(spare));
        const QList<backup::Generation> last = backup::generations(kLib);
        QCOMPARE(last.size(), 1);
        QCOMPARE(last[0].time().time(), QTime(9, 5));
        QCOMPARE(filesIn(last[0].documentFolder), (QStringList{u"纪要_1.doc"_qs, u"表_2.xls"_qs}));
        QCOMPARE(LibraryFixture::content(last[0].documentFolder + u"纪要_1.doc"_qs),
                 QByteArray("edited in place"));
        QCOMPARE(LibraryFixture::content(last[0].documentFolder + u"表_2.xls"_qs), "4");
        QCOMPARE(problemsOf(last[0]), QString());
        QCOMPARE(backupEntries(), (QStringList{kLib + u"bak.20240301-090400.4.~spare"_qs,
                                               kLib + u"bak.20240301-090500.5"_qs}));
        CHECK_PROMPTS(f);
    }

    // Backups are ordered by the order they were made, not by the time in their names: with a
    // backup of an earlier version named ahead of the clock, and after the clock was set back,
    // each new backup is the newest, kept, and the older ones go. The backup of the original
    // layout is listed last, whatever the time of its record file, and never goes.
    void backupsInTheOrderMade() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        const QString legacyRecords = backup::folder() + kLib + u"bak.xxk"_qs;
        const QString legacyDoc = backup::folder() + kLib + u"bak/纪要_1.doc"_qs;
        QVERIFY(QDir().mkpath(backup::folder()));
        QVERIFY(SaveToFile(f.records(), legacyRecords, 10000, false));
        LibraryFixture::touch(legacyDoc, "original layout");
        {
            QFile records(legacyRecords);
            QVERIFY(records.open(QIODevice::ReadWrite));
            QVERIFY(records.setFileTime(QDateTime(QDate(2099, 1, 1), QTime(0, 0)),
                                        QFileDevice::FileModificationTime));
        }
        const QByteArray legacyBytes = LibraryFixture::content(legacyRecords);
        writeSettings(QString(), 2);
        auto clock = std::make_unique<ManualClock>();
        TTxtFrm& frm = f.open();
        frm.BackupLibrary();
        settle(frm);
        // Named as an earlier version named its backups, and ahead of the clock.
        const QString ahead = kLib + u"bak.20991231-235959"_qs;
        QVERIFY(QDir().rename(backup::folder() + kLib + u"bak.20240301-090000.1"_qs,
                              backup::folder() + ahead));
        frm.BackupLibrary();
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:00"));
        const auto folders = [] {
            QStringList names;
            for (const backup::Generation& g : backup::generations(kLib))
                names << (g.legacy ? u"original layout"_qs : QDir(g.folder).dirName());
            return names;
        };
        QCOMPARE(folders(),
                 (QStringList{kLib + u"bak.20240301-090000.1"_qs, ahead, u"original layout"_qs}));

        // The clock goes back an hour: the backup made now is the newest, and the one named
        // ahead of the clock, now the oldest of three, goes.
        clock.reset();
        clock = std::make_unique<ManualClock>(QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
        frm.BackupLibrary();
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 08:00"));
        QCOMPARE(folders(),
                 (QStringList{kLib + u"bak.20240301-080000.2"_qs,
                              kLib + u"bak.20240301-090000.1"_qs, u"original layout"_qs}));
        QCOMPARE(backupEntries(), (QStringList{kLib + u"bak"_qs, kLib + u"bak.20240301-080000.2"_qs,
                                               kLib + u"bak.20240301-090000.1"_qs,
                                               ahead + u".~spare"_qs, kLib + u"bak.xxk"_qs}));
        const QList<backup::Generation> gens = backup::generations(kLib);
        QCOMPARE(gens.size(), 3);
        QCOMPARE(gens[0].time(), clock->now());
        QCOMPARE(problemsOf(gens[2]), QString());
        QCOMPARE(LibraryFixture::content(legacyRecords), legacyBytes);
        QCOMPARE(LibraryFixture::content(legacyDoc), QByteArray("original layout"));
        CHECK_PROMPTS(f);
    }

    // The backup just completed is one of those kept by its own pruning, wherever the order
    // puts it: a backup said to be made is never removed at once.
    void justCompletedNeverPruned() {
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        writeSettings(QString(), 2);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        for (int i = 0; i < 2; ++i) {
            clock.advance(60000);
            frm.BackupLibrary();
            settle(frm);
        }
        const QString older = kLib + u"bak.20240301-090100.1"_qs;
        const QString newer = kLib + u"bak.20240301-090200.2"_qs;
        QCOMPARE(backupEntries(), (QStringList{older, newer}));
        backup::prune(kLib, 1, older);
        QCOMPARE(backupEntries(), (QStringList{older, newer + u".~spare"_qs}));
        CHECK_PROMPTS(f);
    }

    // A backup that runs out of room is not complete: the complete ones stay as they were and
    // it leaves nothing behind. What a killed backup left (a working folder, a backup half
    // removed) is never a generation and goes at the next backup.
    void unfinishedBackupsNeverCount() {
        SKIP_WITHOUT_FILE_SIZE_LIMIT();
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("纪要"), 1);
        f.addDoc(f.records(), QStringLiteral("表"), 2, TDocType::DtXls);
        writeSettings(u"1"_qs, 2);
        ManualClock clock;
        TTxtFrm& frm = f.open();
        for (int minute = 1; minute <= 2; ++minute) {
            clock.advance(60000);
            settle(frm);
        }
        const QStringList before = backupEntries();
        QCOMPARE(before.size(), 2);

        LibraryFixture::touch(f.docFile(QStringLiteral("表"), 2, TDocType::DtXls),
                              QByteArray(256 * 1024, 'x'));
        {
            FileSizeLimit full(128 * 1024);
            clock.advance(60000);
            settle(frm);
        }
        QCOMPARE(frm.BackupStatus(), QStringLiteral("定时备份失败：1 个文档未能复制，如 %1")
                                         .arg(QDir::toNativeSeparators(
                                             f.docFile(QStringLiteral("表"), 2, TDocType::DtXls))));
        QCOMPARE(backupEntries(), before);
        for (const backup::Generation& g : backup::generations(kLib))
            QCOMPARE(problemsOf(g), QString());

        // Left by kills: a working folder with a list, and a pruned backup half removed.
        const QList<backup::Generation> kept = backup::generations(kLib);
        QCOMPARE(kept.size(), 2);
        const QString working = backup::startGeneration(kLib, clock.now());
        QVERIFY(
            QFile::copy(kept.first().folder + u"备份清单.txt"_qs, working + u"备份清单.txt"_qs));
        QVERIFY(
            QDir().rename(kept.last().folder, QDir::cleanPath(kept.last().folder) + u".~old"_qs));
        QCOMPARE(backup::generations(kLib).size(), 1);
        clock.advance(60000);
        settle(frm);
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:04"));
        QCOMPARE(backupEntries(), (QStringList{kLib + u"bak.20240301-090200.2"_qs,
                                               kLib + u"bak.20240301-090400.3"_qs}));
        CHECK_PROMPTS(f);
    }

    // Documents renamed, deleted (and the deletion saved) while a backup copies are in it
    // under the names its records give them, as they were when the records were written. Where
    // hard links cannot be made the copy looks them up again: found under the new name or in
    // the holding folder; once the deletion is saved and the file gone the backup fails and
    // says so rather than be complete without it.
    void renameAndDeleteWhileCopying_data() {
        QTest::addColumn<bool>("links");
        QTest::addColumn<bool>("saveDeletion");
        QTest::newRow("links") << true << true;
        QTest::newRow("no links") << false << false;
        QTest::newRow("no links, deletion saved") << false << true;
    }
    void renameAndDeleteWhileCopying() {
        QFETCH(bool, links);
        QFETCH(bool, saveDeletion);
        backup::setHardLinksForTesting(links);
        LibraryFixture f(kLib);
        f.addDoc(f.records(), QStringLiteral("甲"), 1);
        f.addDoc(f.records(), QStringLiteral("乙"), 2);
        f.addDoc(f.records(), QStringLiteral("丙"), 3);
        f.setCounter(4);
        QVERIFY(SaveToFile(f.records(), libraryFile(kLib), 10000, false));
        ManualClock clock;
        TTxtFrm& frm = f.open();
        OpenedLibrary();

        QSemaphore copied, goOn;
        int calls = 0;
        backup::setCopyHookForTesting([&] {
            if (calls++ == 0) {
                copied.release();
                goOn.acquire();
            }
        });
        frm.BackupLibrary();
        QVERIFY(copied.tryAcquire(1, 10000)); // the first document is copied, the rest wait
        f.select(QStringLiteral("乙"));
        f.prompts.answerInput(QStringLiteral("丁"));
        f.run("N_EditName");
        f.select(QStringLiteral("丙"));
        f.prompts.answerMessage(MbYes);
        f.run("N_DleNode");
        if (saveDeletion) {
            QVERIFY(WriteOpenLibrary(false));
            // The undo history keeps a saved deletion's file held until the window closes;
            // here it is gone for good meanwhile.
            QVERIFY(QFile::remove(DocFolder(f.docFolder()).holdingFolder() +
                                  QStringLiteral("丙_3.doc")));
        }
        QVERIFY(!QFileInfo::exists(f.docFile(QStringLiteral("乙"), 2, TDocType::DtDoc)));
        QVERIFY(!QFileInfo::exists(f.docFile(QStringLiteral("丙"), 3, TDocType::DtDoc)));
        goOn.release();
        settle(frm);

        const QList<backup::Generation> gens = backup::generations(kLib);
        if (!links && saveDeletion) {
            QCOMPARE(frm.BackupStatus(), QStringLiteral("定时备份失败：1 个文档未能复制，如 %1")
                                             .arg(QDir::toNativeSeparators(f.docFile(
                                                 QStringLiteral("丙"), 3, TDocType::DtDoc))));
            QCOMPARE(gens.size(), 0);
            QCOMPARE(backupEntries(), QStringList());
            return;
        }
        QCOMPARE(frm.BackupStatus(), QStringLiteral("已备份 09:00"));
        QCOMPARE(gens.size(), 1);
        QCOMPARE(storedNames(gens[0].recordFile), (QStringList{u"甲"_qs, u"乙"_qs, u"丙"_qs}));
        QCOMPARE(filesIn(gens[0].documentFolder),
                 (QStringList{u"丙_3.doc"_qs, u"乙_2.doc"_qs, u"甲_1.doc"_qs}));
        QCOMPARE(LibraryFixture::content(gens[0].documentFolder + u"乙_2.doc"_qs),
                 QByteArray("乙"));
        QCOMPARE(LibraryFixture::content(gens[0].documentFolder + u"丙_3.doc"_qs),
                 QByteArray("丙"));
        QCOMPARE(problemsOf(gens[0]), QString());
        CHECK_PROMPTS(f);
    }

    // A tick while the documents are still being copied is skipped; closing the window ends
    // the copy before the records go, and what it had written goes with it.
    void runningBackupSkipsAndCloses() {
        LibraryFixture f(kLib);
        for (int i = 1; i <= 20; ++i)
            f.addDoc(f.records(), QStringLiteral("文档%1").arg(i), i);
        writeSettings(u"1"_qs);
        ManualClock clock;
        QSemaphore copied, goOn;
        backup::setCopyHookForTesting([&] {
            copied.release();
            goOn.acquire();
        });
        TTxtFrm& frm = f.open();
        clock.advance(60000);
        QVERIFY(copied.tryAcquire(1, 10000));
        QVERIFY(frm.Backup()->isRunning());
        clock.advance(60000); // skipped
        QCOMPARE(backupEntries(), QStringList{kLib + u"bak.20240301-090100.1.~part"_qs});
        // Released once the close has asked the copy to stop (it asks first thing; a second
        // and a half leaves room for a loaded machine, and for Wine).
        std::thread release([&goOn] {
            QThread::msleep(1500);
            goOn.release(100);
        });
        f.close();
        release.join();
        QVERIFY(!app().CurCodeList);
        QVERIFY(!app().TxtFrm);
        QCOMPARE(backupEntries(), QStringList());
        CHECK_PROMPTS(f);
    }

    // Backups killed anywhere, in the data folder or while copied to the second destination:
    // every backup listed in either is whole, nothing under a backup's own name is partial,
    // and there are never fewer complete backups than there were, whatever the moment of the
    // kill.
    void killedBackupsLoseNoGeneration() {
        KillRounds rounds(g_runs, 5);
        LibraryFixture f(kLib);
        for (int i = 1; i <= kDocs; ++i)
            LibraryFixture::touch(harnessDoc(i), QByteArray(3000, 'a'));
        const backup::Place second = secondPlace();
        QVERIFY(QDir().mkpath(second.backupFolder));
        // The kills fall anywhere within about three backups and their copies.
        QElapsedTimer timer;
        timer.start();
        backupTwice(*harnessLibrary());
        const qint64 window = std::max<qint64>(3 * timer.nsecsElapsed() / 1000, 300000);
        int lost = 0, broken = 0;
        int most[2] = {1, 1};
        while (rounds.next()) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--child"), app().AppPath});
            QVERIFY(child.waitForStarted());
            QVERIFY(child.waitForReadyRead(60000));
            QThread::usleep(QRandomGenerator::global()->bounded(quint64(window)));
            child.kill();
            QVERIFY(child.waitForFinished());
            const backup::Place places[2] = {backup::placeOf(kLib), second};
            for (int p = 0; p < 2; ++p) {
                int complete = 0;
                for (const backup::Listed& l : backup::listGenerations(places[p])) {
                    if (l.state == backup::Listed::State::Damaged)
                        ++broken;
                    if (l.state != backup::Listed::State::Complete)
                        continue;
                    ++complete;
                    if (!problemsOf(l.generation).isEmpty())
                        ++broken;
                }
                // A kill between a backup's completion and the pruning that follows it
                // leaves one more than are kept; the next backup prunes it again. Fewer than
                // are kept, once that many were made, is a loss.
                if (complete < std::min(most[p], kKept))
                    ++lost;
                most[p] = std::max(most[p], complete);
            }
        }
        qInfo("backup kill harness: %d kills of %d, %d backups broken, %d times fewer backups; "
              "%d kept, %d in the second destination",
              rounds.done(), rounds.most(), broken, lost, most[0], most[1]);
        QCOMPARE(broken, 0);
        QCOMPARE(lost, 0);
        // As many as are kept reached the second destination too; one more only for a kill
        // before its pruning.
        QVERIFY2(most[1] == kKept || most[1] == kKept + 1, qPrintable(QString::number(most[1])));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        childMain(QFile::decodeName(argv[2]));
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (qstrcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            g_runs = std::max(1, atoi(argv[++i]));
            continue;
        }
        args.push_back(argv[i]);
    }
    int n = int(args.size());
    QApplication application(n, args.data());
    QTEST_SET_MAIN_SOURCE_PATH
    tst_TxtTreeBackup test;
    return QTest::qExec(&test, n, args.data());
}

#include "tst_TxtTreeBackup.moc"
