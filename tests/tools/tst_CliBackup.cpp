// juanxia-cli backup, backups and restore through the real executable: generations made and
// listed, a backup restored as a new library listed in the ledger, the exit statuses, and one
// backup of a library at a time with the window's timer.
#include "BackupGenerations.h"
#include "BackupRestore.h"
#include "BackupRun.h"
#include "CliRun.h"
#include "DocFolder.h"
#include "IniFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace clitest;

namespace {

const QString kLib = QStringLiteral("公司");

// A data folder with library kLib (documents 甲 #1 and 乙 #2 with their files) in its ledger.
struct Data {
    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    QString libraries = root + u"信息库文件/"_qs;
    QString file = libraries + kLib + u".xxk"_qs;
    QString docs = libraries + kLib + u'/';

    Data() {
        TCodeList records;
        records.AddOb(record(u"甲"_qs, TDocType::DtDoc, 1));
        records.AddOb(record(u"乙"_qs, TDocType::DtDoc, 2));
        QDir().mkpath(libraries);
        SaveToFile(records, file, 0, false);
        writeFile(docs + u"甲_1.doc"_qs, "甲");
        writeFile(docs + u"乙_2.doc"_qs, "乙");
        TGcList ledger;
        auto entry = std::make_unique<TGcOb>();
        entry->Mc = toGbk(kLib);
        ledger.AddOb(std::move(entry));
        SaveToFile(ledger, libraries + u"XxkList.orr"_qs, 0, false);
    }
    Run run(QStringList args) const {
        args << u"--app-path"_qs << root;
        return cli(args);
    }
    QJsonArray generations() const {
        const Run r = run({u"backups"_qs, kLib, u"--json"_qs});
        return QJsonDocument::fromJson(r.out).object().value(u"generations"_qs).toArray();
    }
    QStringList ledger() const {
        const Run r = run({u"libraries"_qs, u"--json"_qs});
        QStringList names;
        for (const QJsonValue& v :
             QJsonDocument::fromJson(r.out).object().value(u"libraries"_qs).toArray())
            names << v.toObject().value(u"name"_qs).toString();
        return names;
    }
    backup::Place place() const { return {kLib, root + u"信息库定时备份/"_qs, docs, root}; }
};

} // namespace

class tst_CliBackup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterDataClasses(); }

    // Made, listed, kept to the count, restored as a new library in the ledger, never over
    // one that is there.
    void backupListRestore() {
        Data d;
        QCOMPARE(d.run({u"backup"_qs, kLib}).code, 0);
        writeFile(d.docs + u"乙_2.doc"_qs, "乙改");
        const Run second = d.run({u"backup"_qs, kLib, u"--keep"_qs, u"2"_qs});
        QCOMPARE(second.code, 0);
        QVERIFY2(second.said().contains(u"1 copied, 1 unchanged"_qs), qPrintable(second.said()));
        const QJsonArray gens = d.generations();
        QCOMPARE(gens.size(), 2);
        for (const QJsonValue& g : gens) {
            QCOMPARE(g[u"state"_qs].toString(), u"complete"_qs);
            QCOMPARE(g[u"complete"_qs].toBool(), true);
            QCOMPARE(g[u"documents"_qs].toInt(), 2);
            QVERIFY(g[u"bytes"_qs].toInteger() > 0);
            QVERIFY(QDir::fromNativeSeparators(g[u"place"_qs].toString())
                        .startsWith(d.root + u"信息库定时备份/"_qs));
            QVERIFY(QDateTime::fromString(g[u"time"_qs].toString(), Qt::ISODate).isValid());
        }
        // --keep 1 leaves one listed.
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--keep"_qs, u"1"_qs}).code, 0);
        QCOMPARE(d.generations().size(), 1);
        const QString id = d.generations()[0][u"id"_qs].toString();

        const Run restored = d.run({u"restore"_qs, kLib, id, u"--as"_qs, u"公司旧"_qs});
        QCOMPARE(restored.code, 0);
        QCOMPARE(readFile(d.libraries + u"公司旧/乙_2.doc"_qs), QByteArray("乙改"));
        QCOMPARE(outlineOf(d.libraries + u"公司旧.xxk"_qs), outlineOf(d.file));
        QCOMPARE(d.ledger(), (QStringList{u"公司旧"_qs, kLib}));
        // Without --as: "<L>_恢复<date>"; the same name again is refused and nothing changes.
        QCOMPARE(d.run({u"restore"_qs, kLib}).code, 0);
        QCOMPARE(d.ledger().size(), 3);
        QVERIFY(d.ledger().first().startsWith(kLib + u"_恢复"_qs));
        const QByteArray before = readFile(d.libraries + u"公司旧.xxk"_qs);
        QCOMPARE(d.run({u"restore"_qs, kLib, u"--as"_qs, u"公司旧"_qs}).code, 2);
        QCOMPARE(readFile(d.libraries + u"公司旧.xxk"_qs), before);
        QCOMPARE(d.ledger().size(), 3);
    }

    // --verify reads every file of every complete backup again: whole ones say so (exit 0); a
    // file whose bytes changed since (its size the same) makes its backup damaged, named with
    // the backup on the standard error (exit 1).
    void verify() {
        Data d;
        QCOMPARE(d.run({u"backup"_qs, kLib}).code, 0);
        writeFile(d.docs + u"乙_2.doc"_qs, "乙改");
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--keep"_qs, u"2"_qs}).code, 0);
        Run r = d.run({u"backups"_qs, kLib, u"--verify"_qs, u"--json"_qs});
        QCOMPARE(r.code, 0);
        QJsonArray gens =
            QJsonDocument::fromJson(r.out).object().value(u"generations"_qs).toArray();
        QCOMPARE(gens.size(), 2);
        for (const QJsonValue& g : gens)
            QCOMPARE(g[u"verified"_qs].toString(), u"verified"_qs);

        const auto flip = [](const QString& file) {
            QByteArray bytes = readFile(file);
            bytes[0] = char(bytes[0] ^ 1);
            QFile f(file);
            return f.open(QIODevice::ReadWrite) && f.write(bytes) == bytes.size();
        };
        // One bit of 乙 flipped in the newer backup, the one that holds it alone: one damaged
        // backup is enough for the status.
        QVERIFY(flip(gens[0][u"place"_qs].toString() + kLib + u"bak/乙_2.doc"_qs));
        r = d.run({u"backups"_qs, kLib, u"--verify"_qs});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.out.count("damaged"), 1);
        QVERIFY(flip(gens[0][u"place"_qs].toString() + kLib + u"bak/乙_2.doc"_qs));
        QCOMPARE(d.run({u"backups"_qs, kLib, u"--verify"_qs}).code, 0);

        // One bit of 甲 flipped in the older backup: its file is shared by both.
        QVERIFY(flip(gens[1][u"place"_qs].toString() + kLib + u"bak/甲_1.doc"_qs));
        r = d.run({u"backups"_qs, kLib, u"--verify"_qs});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.said().count(u"甲_1.doc：内容已改变"_qs), 2);
        QCOMPARE(r.out.count("damaged"), 2);
        // Without --verify nothing is read again, but what the check found stays listed.
        r = d.run({u"backups"_qs, kLib});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.count("damaged"), 2);
    }

    // Exit statuses: 0 made, 1 made with problems (named), 2 not made.
    void exitStatuses_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("no library")
            << QStringList{u"backup"_qs, u"无此库"_qs} << 2 << u"no such library"_qs;
        QTest::newRow("file missing")
            << QStringList{u"backup"_qs, kLib, u"--missing"_qs} << 1 << u"乙_2.doc"_qs;
        QTest::newRow("no destination")
            << QStringList{u"backup"_qs, kLib, u"--to"_qs, u"/nonexistent/usb"_qs} << 2
            << u"no such folder"_qs;
        QTest::newRow("bad keep") << QStringList{u"backup"_qs, kLib, u"--keep"_qs, u"0"_qs} << 2
                                  << u"--keep"_qs;
        QTest::newRow("nothing to restore")
            << QStringList{u"restore"_qs, kLib} << 2 << u"no complete backup"_qs;
        QTest::newRow("illegal name")
            << QStringList{u"restore"_qs, kLib, u"--made"_qs, u"--as"_qs, u"a/b"_qs} << 2
            << u"no name a library can have"_qs;
        QTest::newRow("no such generation")
            << QStringList{u"restore"_qs, kLib, u"--made"_qs, u"19990101-000000.7"_qs} << 2
            << u"no complete backup 19990101-000000.7"_qs;
    }
    void exitStatuses() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, said);
        Data d;
        if (args.removeAll(u"--missing"_qs))
            QVERIFY(QFile::remove(d.docs + u"乙_2.doc"_qs));
        if (args.removeAll(u"--made"_qs))
            QCOMPARE(d.run({u"backup"_qs, kLib}).code, 0);
        const Run r = d.run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.said().contains(said), qPrintable(r.said()));
        if (code == 1)
            QCOMPARE(d.generations().size(), 1);
    }

    // --to DIR: the generation is made there; a second one there shares what did not change.
    void backupElsewhere() {
        Data d;
        QTemporaryDir usb;
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--to"_qs, usb.path()}).code, 0);
        const Run again = d.run({u"backup"_qs, kLib, u"--to"_qs, usb.path()});
        QCOMPARE(again.code, 0);
        QVERIFY2(again.said().contains(u"0 copied, 2 unchanged"_qs), qPrintable(again.said()));
        QVERIFY(d.generations().isEmpty());
        backup::Place there = d.place();
        there.backupFolder = usb.path() + u'/';
        QCOMPARE(backup::generations(there).size(), 1);
    }

    // A library open in the window is backed up as last saved: a document deleted or renamed
    // since (its file held for deletion, or under its new name) is in the backup as saved.
    void savedStateOfAnOpenLibrary() {
        Data d;
        const DocFolder folder(d.docs);
        QVERIFY(QDir().mkpath(folder.holdingFolder()));
        QVERIFY(QFile::rename(d.docs + u"乙_2.doc"_qs, folder.holdingFolder() + u"乙_2.doc"_qs));
        QVERIFY(QFile::rename(d.docs + u"甲_1.doc"_qs, d.docs + u"甲新_1.doc"_qs));
        const Run r = d.run({u"backup"_qs, kLib});
        QVERIFY2(r.code == 0, qPrintable(r.said()));
        const QList<backup::Generation> gens = backup::generations(d.place());
        QCOMPARE(gens.size(), 1);
        QCOMPARE(gens[0].manifest.missing(), 0);
        QCOMPARE(readFile(gens[0].documentFolder + u"甲_1.doc"_qs), QByteArray("甲"));
        QCOMPARE(readFile(gens[0].documentFolder + u"乙_2.doc"_qs), QByteArray("乙"));
    }

    // While the window's timer holds the backups' lock, a backup waits for it; one that is
    // held past the wait is refused with the lock's message and leaves every generation.
    // The second folder of the settings gets a copy of each generation made in the data
    // folder, as the window's timed backup makes one; a folder not there waits, never made.
    void secondFolderOfTheSettings() {
        Data d;
        QTemporaryDir disk;
        const QString second = disk.path() + u"/第二份/"_qs;
        QVERIFY(
            IniWriteValues(d.root + u"Vell.ini"_qs, u"Config"_qs, {{u"BackupSecond"_qs, second}}));
        const Run waiting = d.run({u"backup"_qs, kLib});
        QVERIFY2(waiting.code == 0, qPrintable(waiting.said()));
        QVERIFY2(waiting.said().contains(u"is not there"_qs), qPrintable(waiting.said()));
        QVERIFY(!QFileInfo::exists(second));

        QVERIFY(QDir().mkpath(second));
        const Run made = d.run({u"--json"_qs, u"backup"_qs, kLib, u"--keep"_qs, u"2"_qs});
        QVERIFY2(made.code == 0, qPrintable(made.said()));
        const QJsonObject copy =
            QJsonDocument::fromJson(made.out).object().value(u"second"_qs).toObject();
        QCOMPARE(copy.value(u"state"_qs).toString(), u"made"_qs);
        QCOMPARE(copy.value(u"copied"_qs).toInt(), 2);
        const backup::Place there{kLib, second, d.docs, d.root};
        const QList<backup::Listed> listed = backup::listGenerations(there);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().state, backup::Listed::State::Complete);
        QVERIFY(backup::damagedDocuments(listed.first().generation).isEmpty());

        // A backup named to a folder of its own is that copy alone.
        QTemporaryDir other;
        QCOMPARE(d.run({u"backup"_qs, kLib, u"--to"_qs, other.path()}).code, 0);
        const QList<backup::Listed> after = backup::listGenerations(there);
        QCOMPARE(after.size(), 1);
        QCOMPARE(after.first().id, listed.first().id);
    }

#ifndef Q_OS_WIN
    // A link named like a spare backup, to another user's folder, in the data folder's backup
    // folder and in a folder named with --to: three backups in each leave that folder and the
    // link as they were, and backups names the link.
    void linkInABackupFolderLeftAlone() {
        Data d;
        QTemporaryDir others, usb;
        QVERIFY(writeFile(others.path() + u"/他人.txt"_qs, "他人的文件"));
        const QString ours = d.root + u"信息库定时备份/"_qs;
        const QString there = usb.path() + u'/';
        const QString origin = u'@' + backup::originOf(d.place());
        const QString link = kLib + u"bak.20200101-000000.1"_qs;
        QVERIFY(QDir().mkpath(ours));
        QVERIFY(QFile::link(others.path(), ours + link + u".~spare"_qs));
        QVERIFY(QFile::link(others.path(), there + link + origin + u".~spare"_qs));
        for (int i = 0; i < 3; ++i) {
            const Run here = d.run({u"backup"_qs, kLib, u"--keep"_qs, u"1"_qs});
            QVERIFY2(here.code == 0, qPrintable(here.said()));
            const Run away = d.run({u"backup"_qs, kLib, u"--keep"_qs, u"1"_qs, u"--to"_qs, there});
            QVERIFY2(away.code == 0, qPrintable(away.said()));
        }
        QCOMPARE(
            QDir(others.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{u"他人.txt"_qs});
        QCOMPARE(readFile(others.path() + u"/他人.txt"_qs), QByteArray("他人的文件"));
        QVERIFY(QFileInfo(ours + link + u".~spare"_qs).isSymLink());
        QVERIFY(QFileInfo(there + link + origin + u".~spare"_qs).isSymLink());

        const Run listed = d.run({u"backups"_qs, kLib, u"--json"_qs});
        QCOMPARE(listed.code, 0);
        const QJsonObject out = QJsonDocument::fromJson(listed.out).object();
        QCOMPARE(out.value(u"generations"_qs).toArray().size(), 1);
        QCOMPARE(out.value(u"strangers"_qs).toArray(), QJsonArray{link + u".~spare"_qs});
        QVERIFY2(listed.said().contains(u"is no backup folder"_qs), qPrintable(listed.said()));
    }
#endif

    // Two data folders with a library of one name back up into one folder with --keep 3: each
    // keeps three of its own there, and two backups at the same moment are both made.
    void dataFoldersShareAFolder() {
        Data a, b;
        QTemporaryDir shared;
        const QString folder = shared.path() + u'/';
        for (int i = 0; i < 4; ++i)
            for (const Data* d : {&a, &b}) {
                const Run r =
                    d->run({u"backup"_qs, kLib, u"--to"_qs, folder, u"--keep"_qs, u"3"_qs});
                QVERIFY2(r.code == 0, qPrintable(r.said()));
            }
        const auto own = [&folder](const Data& d) {
            return QDir(folder)
                .entryList({kLib + u"bak.*@"_qs + backup::originOf(d.place())}, QDir::Dirs)
                .size();
        };
        QCOMPARE(own(a), 3);
        QCOMPARE(own(b), 3);

        QProcess runs[2];
        for (int i = 0; i < 2; ++i)
            runs[i].start(QStringLiteral(JUANXIA_CLI),
                          {u"backup"_qs, kLib, u"--to"_qs, folder, u"--keep"_qs, u"3"_qs,
                           u"--app-path"_qs, (i == 0 ? a : b).root});
        for (QProcess& p : runs) {
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        QCOMPARE(own(a), 3);
        QCOMPARE(own(b), 3);
    }

    // A second folder of the settings that is no whole path is refused, whatever folder the
    // command runs in (exit 1, said); one named in kana and an emoji gets its copy.
    void secondFolderOfTheSettingsRefusedOrUsed_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("code");
        QTest::newRow("relative") << u"第二份"_qs << 1;
        QTest::newRow("kana and an emoji") << u"ユーザー/備份😀"_qs << 0;
    }
    void secondFolderOfTheSettingsRefusedOrUsed() {
        QFETCH(QString, folder);
        QFETCH(int, code);
        Data d;
        QVERIFY(QDir().mkpath(d.root + folder));
        const QString stored = code == 0 ? d.root + folder : folder;
        QVERIFY(
            IniWriteValues(d.root + u"Vell.ini"_qs, u"Config"_qs, {{u"BackupSecond"_qs, stored}}));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(d.root));
        const Run r = d.run({u"backup"_qs, kLib});
        QVERIFY(QDir::setCurrent(before));
        QCOMPARE(r.code, code);
        const backup::Place there{kLib, d.root + folder + u'/', d.docs, d.root};
        QCOMPARE(backup::generations(there).size(), code == 0 ? 1 : 0);
        if (code != 0)
            QVERIFY2(r.said().contains(u"完整的路径"_qs), qPrintable(r.said()));
    }

    void oneBackupAtATime() {
        Data d;
        QCOMPARE(d.run({u"backup"_qs, kLib}).code, 0);
        const QJsonArray before = d.generations();
        {
            const LibraryLockAttempt held = backup::lockBackups(d.place());
            QVERIFY(held.lock);
            const Run refused = d.run({u"backup"_qs, kLib});
            QCOMPARE(refused.code, 2);
            QVERIFY2(refused.said().contains(u"不能备份"_qs), qPrintable(refused.said()));
            QCOMPARE(d.generations(), before);
        }
        LibraryLockAttempt held = backup::lockBackups(d.place());
        std::thread release([&held] {
            QThread::msleep(1500);
            held.lock.reset();
        });
        const Run waited = d.run({u"backup"_qs, kLib, u"--keep"_qs, u"2"_qs});
        release.join();
        QCOMPARE(waited.code, 0);
        QCOMPARE(d.generations().size(), 2);
        // A backup killed as it made its lock left the lock file empty: the next one, run at
        // once, takes it over once it is old enough to tell from a lock being written.
        {
            QFile left(backup::backupLockFile(d.place()));
            QVERIFY(left.open(QIODevice::WriteOnly));
            QVERIFY(left.setFileTime(QDateTime::currentDateTime().addSecs(-8),
                                     QFileDevice::FileModificationTime));
        }
        const Run afterKill = d.run({u"backup"_qs, kLib, u"--keep"_qs, u"2"_qs});
        QVERIFY2(afterKill.code == 0, qPrintable(afterKill.said()));
    }
};

QTEST_GUILESS_MAIN(tst_CliBackup)
#include "tst_CliBackup.moc"
