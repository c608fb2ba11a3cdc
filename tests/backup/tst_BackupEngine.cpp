// The backup engine on its own: a library on disk, backed up from its saved record file into
// generations that share unchanged files, pruned, listed with their state, restored as a new
// library, and one backup of a library at a time.
#include "BackupCopy.h"
#include "BackupRestore.h"
#include "BackupRun.h"
#include "BackupVerify.h"
#include "DataStruc.h"
#include "DocFiles.h"
#include "DocKinds.h"
#include "FileDigest.h"
#include "FileSizeLimit.h"
#include "FileUtils.h"
#include "Gbk.h"
#include "StoredFile.h"
#include "Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

using State = backup::Listed::State;

namespace {

const QString kLib = QStringLiteral("合同");

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

#ifndef Q_OS_WIN
// Which file of its volume the path names: two paths name the same file when hard-linked.
ino_t inode(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
#endif

// A data folder with library kLib: documents 1..count named "文<i>", each file holding its
// name, saved.
struct DataFolder {
    QTemporaryDir dir;
    QString root = dir.path() + u'/';
    QString libraries = root + QStringLiteral("信息库文件/");
    QString libraryFile = libraries + kLib + QStringLiteral(".xxk");
    QString documents = libraries + kLib + u'/';
    TCodeList records;

    backup::Place place(const QString& folder = {}) const {
        return {kLib, folder.isEmpty() ? root + QStringLiteral("信息库定时备份/") : folder,
                documents, root};
    }
    static QString fileOf(int i) {
        return DocumentFileName(QStringLiteral("文%1").arg(i), i, TDocType::DtDoc);
    }
    void add(int i, bool withFile = true) {
        auto ob = std::make_unique<TCodeOb>();
        ob->Mc = toGbk(QStringLiteral("文%1").arg(i));
        ob->ID = i;
        ob->NodeStyle = TDocType::DtDoc;
        records.AddOb(std::move(ob));
        if (withFile)
            writeFile(documents + fileOf(i), fileOf(i).toUtf8());
    }
    bool save() { return SaveToFile(records, libraryFile, 0, false); }
    backup::Made backUp(int keep, const QString& folder = {}, int second = 0) {
        return backup::backUpSavedLibrary(
            place(folder), libraryFile, QDateTime(QDate(2026, 3, 1), QTime(9, 0, second)), keep, 0);
    }
};

// Every file below folder with its bytes, by path below it.
QMap<QString, QByteArray> contentOf(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(folder).relativeFilePath(file), readFile(file));
    }
    return files;
}

// The names of the backups of place's library in its folder, sorted.
QStringList namesIn(const backup::Place& place) {
    QStringList names = QDir(place.backupFolder)
                            .entryList({place.library + u"bak.*"_qs},
                                       QDir::AllEntries | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QStringList states(const QList<backup::Listed>& list) {
    QStringList out;
    for (const backup::Listed& l : list)
        out << (l.state == State::Complete  ? QStringLiteral("complete")
                : l.state == State::Damaged ? QStringLiteral("damaged")
                                            : QStringLiteral("unfinished"));
    return out;
}

} // namespace

class tst_BackupEngine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { RegisterDataClasses(); }

    // Generations of the saved library: whole, unchanged files shared with the one before,
    // a changed one copied, the oldest pruned beyond the kept count; all in the folder given.
    void generationsShareAndPrune() {
        DataFolder d;
        for (int i = 1; i <= 3; ++i)
            d.add(i);
        QVERIFY(d.save());
        const backup::Made first = d.backUp(2);
        QVERIFY2(first.made, qPrintable(first.problem));
        QCOMPARE(first.documents, 3);
        QCOMPARE(first.copy.copied, 3);

        writeFile(d.documents + DataFolder::fileOf(2), "新的内容");
        const backup::Made second = d.backUp(2, {}, 1);
        QVERIFY(second.made);
        QCOMPARE(second.copy.copied, 1);
        QCOMPARE(second.copy.shared, 2);
        const QList<backup::Generation> gens = backup::generations(d.place());
        QCOMPARE(gens.size(), 2);
        const auto file = [](const backup::Generation& g, int i) {
            return g.documentFolder + DataFolder::fileOf(i);
        };
#ifndef Q_OS_WIN
        QCOMPARE(inode(file(gens[0], 1)), inode(file(gens[1], 1)));
        QVERIFY(inode(file(gens[0], 2)) != inode(file(gens[1], 2)));
        QVERIFY(inode(file(gens[0], 1)) != inode(d.documents + DataFolder::fileOf(1)));
#endif
        QCOMPARE(readFile(file(gens[0], 2)), QByteArray("新的内容"));
        QCOMPARE(readFile(file(gens[1], 2)), DataFolder::fileOf(2).toUtf8());

        QVERIFY(d.backUp(2, {}, 2).made);
        QCOMPARE(backup::generations(d.place()).size(), 2);
        QCOMPARE(states(backup::listGenerations(d.place())),
                 (QStringList{u"complete"_qs, u"complete"_qs}));

        // Another destination: the same generations there, nothing more in the data folder.
        QTemporaryDir elsewhere;
        const QString other = elsewhere.path() + u'/';
        QVERIFY(d.backUp(2, other, 3).made);
        QCOMPARE(backup::generations(d.place(other)).size(), 1);
        QCOMPARE(backup::generations(d.place()).size(), 2);
    }

    // The second destination: missing (a disk not plugged in), nothing is made there and the
    // folder is not made; back, the generation is copied whole from the complete one, then
    // shared with the one before it there; without hard links, copied and said so.
    void secondDestinationWaitsThenCatchesUp() {
        DataFolder d;
        for (int i = 1; i <= 3; ++i)
            d.add(i);
        QVERIFY(d.save());
        const QString disk = d.root + u"外接盘/"_qs;
        const backup::Place second = d.place(disk + u"备份/"_qs);
        const auto copy = [&](int s) {
            const backup::Made made = d.backUp(2, {}, s);
            return made.made ? backup::copyGeneration(made.folder, second, 2)
                             : backup::SecondCopy{};
        };
        using SecondState = backup::SecondCopy::State;
        QCOMPARE(copy(0).state, SecondState::Waiting);
        QVERIFY(!QFileInfo::exists(disk));

        QVERIFY(QDir().mkpath(second.backupFolder));
        const backup::SecondCopy back = copy(1);
        QCOMPARE(back.state, SecondState::Made);
        QCOMPARE(back.copied, 3);
        QList<backup::Generation> there = backup::generations(second);
        QCOMPARE(there.size(), 1);
        const backup::Generation source = backup::generations(d.place())[0];
        QCOMPARE(there[0].manifest.time, source.manifest.time);
        QCOMPARE(there[0].manifest.recordsHash, source.manifest.recordsHash);
        QCOMPARE(there[0].manifest.documents.size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(there[0].manifest.documents[i].hash, source.manifest.documents[i].hash);
        QVERIFY(backup::verifyGeneration(there[0]).whole());

        const backup::SecondCopy unchanged = copy(2);
        QCOMPARE(unchanged.state, SecondState::Made);
        QCOMPARE(unchanged.copied, 0);
        QCOMPARE(unchanged.shared, 3);
        QVERIFY(!unchanged.withoutLinks);
        there = backup::generations(second);
        QCOMPARE(there.size(), 2);
#ifndef Q_OS_WIN
        const QString one = DataFolder::fileOf(1);
        QCOMPARE(inode(there[0].documentFolder + one), inode(there[1].documentFolder + one));
#endif

        backup::setHardLinksForTesting(false);
        writeFile(d.documents + DataFolder::fileOf(2), "新的内容");
        const backup::SecondCopy copied = copy(3);
        backup::setHardLinksForTesting(true);
        QCOMPARE(copied.state, SecondState::Made);
        QCOMPARE(copied.copied, 3);
        QVERIFY(copied.withoutLinks);
        there = backup::generations(second);
        QCOMPARE(there.size(), 2);
        QCOMPARE(readFile(there[0].documentFolder + DataFolder::fileOf(2)), QByteArray("新的内容"));
        QVERIFY(backup::verifyGeneration(there[0]).whole());
    }

    // With one generation kept, the second destination's older generation is set aside as the
    // spare and the next copy there is made in it: what did not change stays, a document the
    // records no longer name and anything unlisted go, and the new generation holds exactly
    // the files its list names.
    void secondDestinationTakesTheSpare() {
        DataFolder d;
        for (int i = 1; i <= 4; ++i)
            d.add(i);
        QVERIFY(d.save());
        const backup::Place second = d.place(d.root + u"外接盘/备份/"_qs);
        QVERIFY(QDir().mkpath(second.backupFolder));
        const auto copy = [&](int s) {
            const backup::Made made = d.backUp(1, {}, s);
            return made.made ? backup::copyGeneration(made.folder, second, 1)
                             : backup::SecondCopy{};
        };
        QCOMPARE(copy(0).copied, 4);
        QCOMPARE(copy(1).shared, 4);
        const QStringList spares =
            QDir(second.backupFolder).entryList({u"*.~spare"_qs}, QDir::Dirs | QDir::Hidden);
        QCOMPARE(spares.size(), 1);
        QVERIFY(writeFile(second.backupFolder + spares[0] + u'/' + kLib + u"bak/不是备份的.doc"_qs,
                          "x"));

        d.records.DeleteOb(1); // 文2: its file stays in the library, unnamed
        writeFile(d.documents + DataFolder::fileOf(4), "新的内容");
        QVERIFY(d.save());
        const backup::SecondCopy made = copy(2);
        QCOMPARE(made.state, backup::SecondCopy::State::Made);
        QCOMPARE(made.shared, 2);
        QCOMPARE(made.copied, 1);
        const QList<backup::Generation> there = backup::generations(second);
        QCOMPARE(there.size(), 1);
        QStringList files = QDir(there[0].documentFolder).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, (QStringList{DataFolder::fileOf(1), DataFolder::fileOf(3),
                                     DataFolder::fileOf(4)}));
        QCOMPARE(readFile(there[0].documentFolder + DataFolder::fileOf(4)), QByteArray("新的内容"));
        QVERIFY(backup::verifyGeneration(there[0]).whole());
    }

    // A second destination that fills up, goes away half-way or refuses writes: no
    // generation is counted there, the earlier one stays whole, the library and the data
    // folder's generations are as they were, and the next copy removes what was left and is
    // made.
    void secondDestinationFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full") << u"full"_qs;
        QTest::newRow("unplugged half-way") << u"unplugged"_qs;
        QTest::newRow("refuses writes") << u"refuses"_qs;
    }
    void secondDestinationFaults() {
        QFETCH(QString, fault);
        // The superuser writes into a read-only folder: there every write is refused.
#ifdef Q_OS_WIN
        const bool superuser = false;
#else
        const bool superuser = ::geteuid() == 0;
#endif
        if (fault == u"full" || (fault == u"refuses" && superuser))
            SKIP_WITHOUT_FILE_SIZE_LIMIT();
        if (fault == u"refuses")
            SKIP_WITHOUT_PERMISSIONS();
        DataFolder d;
        for (int i = 1; i <= 3; ++i)
            d.add(i);
        QVERIFY(d.save());
        QTemporaryDir disk;
        const backup::Place second = d.place(disk.path() + u"/备份/"_qs);
        QVERIFY(QDir().mkpath(second.backupFolder));
        const backup::Made first = d.backUp(3);
        QCOMPARE(backup::copyGeneration(first.folder, second, 3).state,
                 backup::SecondCopy::State::Made);

        // Two files changed, one of them large: the copy fails part way.
        writeFile(d.documents + DataFolder::fileOf(1), QByteArray(64 * 1024, 'x'));
        writeFile(d.documents + DataFolder::fileOf(3), "新的内容");
        const backup::Made made = d.backUp(3, {}, 1);
        QVERIFY(made.made);
        const QByteArray library = readFile(d.libraryFile);
        const QString away = disk.path() + u"/拔下"_qs;
        backup::SecondCopy failed;
        if (fault == u"full") {
            FileSizeLimit limit(32 * 1024);
            failed = backup::copyGeneration(made.folder, second, 3);
        } else if (fault == u"unplugged") {
            backup::setCopyHookForTesting(
                [&] { QDir().rename(QDir::cleanPath(second.backupFolder), away); });
            failed = backup::copyGeneration(made.folder, second, 3);
            backup::setCopyHookForTesting({});
            QVERIFY(QDir().rename(away, QDir::cleanPath(second.backupFolder)));
        } else if (superuser) {
            FileSizeLimit limit(0);
            failed = backup::copyGeneration(made.folder, second, 3);
        } else {
            QVERIFY(QFile::setPermissions(second.backupFolder, QFile::ReadOwner | QFile::ExeOwner));
            failed = backup::copyGeneration(made.folder, second, 3);
            QFile::setPermissions(second.backupFolder,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QCOMPARE(failed.state, backup::SecondCopy::State::Failed);
        QVERIFY(!failed.problem.isEmpty());
        QCOMPARE(backup::generations(second).size(), 1);
        QVERIFY(backup::verifyGeneration(backup::generations(second)[0]).whole());
        QCOMPARE(readFile(d.libraryFile), library);
        QCOMPARE(readFile(d.documents + DataFolder::fileOf(3)), QByteArray("新的内容"));
        QCOMPARE(states(backup::listGenerations(d.place())),
                 (QStringList{u"complete"_qs, u"complete"_qs}));

        const backup::SecondCopy again = backup::copyGeneration(made.folder, second, 3);
        QCOMPARE(again.state, backup::SecondCopy::State::Made);
        QCOMPARE(states(backup::listGenerations(second)),
                 (QStringList{u"complete"_qs, u"complete"_qs}));
        QCOMPARE(readFile(backup::generations(second)[0].documentFolder + DataFolder::fileOf(1)),
                 QByteArray(64 * 1024, 'x'));
    }

#ifndef Q_OS_WIN
    // A backup folder may be shared with others: links named like backups there (to another
    // user's folder, to a backup elsewhere) are named and left as they are, never listed,
    // taken as the spare or as a working folder, filled, pruned or removed; in the data
    // folder's own backup folder as in another.
    void linksInBackupFolderLeftAlone_data() {
        QTest::addColumn<bool>("own");
        QTest::newRow("the data folder's") << true;
        QTest::newRow("another") << false;
    }
    void linksInBackupFolderLeftAlone() {
        QFETCH(bool, own);
        DataFolder d;
        d.add(1);
        d.add(2);
        QVERIFY(d.save());
        QTemporaryDir shared, others, elsewhere;
        const backup::Place place = d.place(own ? QString() : shared.path() + u'/');
        QVERIFY(QDir().mkpath(place.backupFolder));
        QVERIFY(writeFile(others.path() + u"/他人.txt"_qs, "他人的文件"));
        QVERIFY(d.backUp(1, elsewhere.path() + u'/').made);
        const backup::Generation there = backup::generations(d.place(elsewhere.path() + u'/'))[0];
        const QMap<QString, QByteArray> othersBefore = contentOf(others.path());
        const QMap<QString, QByteArray> thereBefore = contentOf(there.folder);

        const QString tag = own ? QString() : u'@' + backup::originOf(place);
        const QString base = place.backupFolder + kLib + u"bak."_qs;
        const QStringList links{
            kLib + u"bak.20200101-000000.1"_qs + tag + u".~spare"_qs,
            kLib + u"bak.20200101-000000.2"_qs + tag, // to a complete backup elsewhere
            kLib + u"bak.20200101-000000.3"_qs + tag + u".~part"_qs,
            kLib + u"bak.20260301-090000.6"_qs + tag + u".~part"_qs, // the next working name
        };
        for (const QString& link : links)
            QVERIFY(
                QFile::link(link.contains(u".2"_qs) ? QDir::cleanPath(there.folder) : others.path(),
                            place.backupFolder + link));
        // A spare of ours whose document folder is a link to that folder.
        const QString spare = base + u"20200101-000000.5"_qs + tag + u".~spare"_qs;
        QVERIFY(QDir().mkpath(spare));
        QVERIFY(QFile::link(others.path(), spare + u'/' + kLib + u"bak"_qs));

        QVERIFY(backup::generations(place).isEmpty());
        for (int s = 0; s < 3; ++s) {
            const backup::Made made = d.backUp(1, place.backupFolder, s);
            QVERIFY2(made.made, qPrintable(made.problem));
            QCOMPARE(made.copy.failed, 0);
        }
        QCOMPARE(contentOf(others.path()), othersBefore);
        QCOMPARE(contentOf(there.folder), thereBefore);
        for (const QString& link : links)
            QVERIFY2(QFileInfo(place.backupFolder + link).isSymLink(), qPrintable(link));
        QStringList sorted = links;
        sorted.sort();
        QCOMPARE(backup::strangers(place), sorted);
        const QList<backup::Generation> gens = backup::generations(place);
        QCOMPARE(gens.size(), 1);
        QVERIFY(!QFileInfo(QDir::cleanPath(gens[0].folder)).isSymLink());
        QCOMPARE(readFile(gens[0].documentFolder + DataFolder::fileOf(2)),
                 DataFolder::fileOf(2).toUtf8());
        QCOMPARE(backup::listGenerations(place).size(), 1);
        QStringList expected = links;
        expected << kLib + u"bak.20260301-090002.9"_qs + tag
                 << kLib + u"bak.20260301-090001.8"_qs + tag + u".~spare"_qs;
        expected.sort();
        QCOMPARE(namesIn(place), expected);
    }

    // A folder named like a backup whose list, record file or document folder is a link is
    // no complete backup: listed damaged, never restored or shared from.
    void backupWithALinkInsideIsDamaged_data() {
        QTest::addColumn<QString>("linked");
        QTest::newRow("list") << u"备份清单.txt"_qs;
        QTest::newRow("records") << kLib + u"bak.xxk"_qs;
        QTest::newRow("documents") << kLib + u"bak"_qs;
    }
    void backupWithALinkInsideIsDamaged() {
        QFETCH(QString, linked);
        DataFolder d;
        d.add(1);
        QVERIFY(d.save());
        QTemporaryDir elsewhere;
        QVERIFY(d.backUp(1, elsewhere.path() + u'/').made);
        const backup::Generation there = backup::generations(d.place(elsewhere.path() + u'/'))[0];
        const QString copy = d.place().backupFolder + kLib + u"bak.20200101-000000.1"_qs;
        QVERIFY(CopyFolderTree(there.folder, copy));
        QCOMPARE(backup::generations(d.place()).size(), 1); // whole as copied
        DeleteFolderTree(copy + u'/' + linked);
        QFile::remove(copy + u'/' + linked);
        QVERIFY(QFile::link(there.folder + linked, copy + u'/' + linked));

        QVERIFY(backup::generations(d.place()).isEmpty());
        const QList<backup::Listed> listed = backup::listGenerations(d.place());
        QCOMPARE(states(listed), QStringList{u"damaged"_qs});
        const backup::Made next = d.backUp(1, {}, 1);
        QVERIFY(next.made);
        QCOMPARE(next.copy.copied, 1); // nothing shared from it
    }
#endif

    // Two data folders, each with a library of the one name, back up into one folder: each
    // keeps its own backups to its count and never prunes or removes the other's, its working
    // folder in the middle of a backup above all; both list all of them. A backup there of an
    // earlier version, named without its data folder, may be either's: listed, never removed.
    void dataFoldersShareABackupFolder() {
        DataFolder a, b;
        for (DataFolder* d : {&a, &b}) {
            d->add(1);
            d->add(2);
            QVERIFY(d->save());
        }
        // A document of the same name, size and time in both, with other bytes: neither shares
        // the other's copy.
        const QDateTime stamp(QDate(2026, 2, 1), QTime(8, 0));
        for (DataFolder* d : {&a, &b}) {
            QFile f(d->documents + DataFolder::fileOf(2));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(d == &a ? "甲甲甲" : "乙乙乙");
            QVERIFY(f.flush() && f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        QTemporaryDir shared;
        const QString folder = shared.path() + u'/';
        const backup::Place placeA = a.place(folder), placeB = b.place(folder);
        QVERIFY(backup::originOf(placeA) != backup::originOf(placeB));
        QVERIFY(a.backUp(2, folder).made);
        const QString old = folder + kLib + u"bak.20200101-000000.1"_qs;
        QVERIFY(QDir().rename(QDir::cleanPath(backup::generations(placeA)[0].folder), old));

        // b's backup is being copied while a makes three.
        const QDateTime time(QDate(2026, 3, 1), QTime(10, 0));
        const backup::Begun begun = backup::beginGeneration(placeB, time);
        QVERIFY(!begun.working.isEmpty());
        QVERIFY(CopyDocumentFile(b.libraryFile, backup::recordFileIn(begun.working, kLib),
                                 CopyMode::NewFile));
        const backup::Snapshot snapshot =
            backup::takeSnapshot(placeB, begun.working, b.records, time, 2);
        for (int s = 1; s <= 3; ++s)
            QVERIFY(a.backUp(2, folder, s).made);
        const backup::CopyResult copied = backup::finishSnapshot(snapshot);
        QVERIFY2(copied.complete, qPrintable(copied.firstError + copied.problem));
        for (int s = 1; s <= 3; ++s)
            QVERIFY(b.backUp(2, folder, s).made);

        const auto ownCount = [&folder](const backup::Place& place) {
            return QDir(folder)
                .entryList({kLib + u"bak.*@"_qs + backup::originOf(place)}, QDir::Dirs)
                .size();
        };
        QCOMPARE(ownCount(placeA), 2);
        QCOMPARE(ownCount(placeB), 2);
        QVERIFY(QFileInfo(old).isDir());
        QCOMPARE(backup::generations(placeA).size(), 5);
        QCOMPARE(states(backup::listGenerations(placeB)), QStringList(5, u"complete"_qs));
        QCOMPARE(backup::generations(placeB).last().folder, old + u'/');
        QCOMPARE(readFile(backup::generations(placeB)[0].documentFolder + DataFolder::fileOf(2)),
                 QByteArray("乙乙乙"));
        // Each took its own spare: one set aside for each.
        QCOMPARE(QDir(folder).entryList({u"*.~spare"_qs}, QDir::Dirs | QDir::Hidden).size(), 2);
    }

    // A document the library has no file for: the generation is made, the list names it.
    void missingDocumentFileIsNamed() {
        DataFolder d;
        d.add(1);
        d.add(2, false);
        QVERIFY(d.save());
        const backup::Made made = d.backUp(1);
        QVERIFY(made.made);
        QCOMPARE(made.missing, QStringList{DataFolder::fileOf(2)});
        QCOMPARE(made.copy.missing, 1);
        const QList<backup::Generation> gens = backup::generations(d.place());
        QCOMPARE(gens.size(), 1);
        QCOMPARE(gens[0].manifest.missing(), 1);
    }

    // A damaged list, a lost document file and a backup that did not end are listed as such;
    // only whole generations are offered to restore.
    void listsDamagedAndUnfinished() {
        DataFolder d;
        d.add(1);
        d.add(2);
        QVERIFY(d.save());
        for (int s = 0; s < 3; ++s)
            QVERIFY(d.backUp(5, {}, s).made);
        QList<backup::Generation> gens = backup::generations(d.place());
        QCOMPARE(gens.size(), 3);
        QVERIFY(QFile::remove(gens[0].documentFolder + DataFolder::fileOf(2)));
        QFile list(gens[1].folder + u"备份清单.txt"_qs);
        QVERIFY(list.open(QIODevice::Append));
        list.write("doc 1 1 x\n");
        list.close();
        QVERIFY(QDir().mkpath(d.place().backupFolder + kLib + u"bak.20260301-100000.9.~part"_qs));

        const QList<backup::Listed> listed = backup::listGenerations(d.place());
        QCOMPARE(states(listed),
                 (QStringList{u"unfinished"_qs, u"damaged"_qs, u"damaged"_qs, u"complete"_qs}));
        QCOMPARE(listed[0].id, u"20260301-100000.9"_qs);
        QCOMPARE(listed[1].damaged, QStringList{DataFolder::fileOf(2)});
        QCOMPARE(backup::generations(d.place()).size(), 2); // the lost file's is listed whole
        QCOMPARE(backup::damagedDocuments(backup::generations(d.place())[0]),
                 QStringList{DataFolder::fileOf(2)});
    }

    // Every document of a generation has its digest in the list, carried over to the next
    // generations that share its file; verification reads each file again and names the
    // ones whose bytes changed on the disk, whose size changed, or that are gone.
    void verificationFindsChangedBytes() {
        DataFolder d;
        for (int i = 1; i <= 4; ++i)
            d.add(i);
        QVERIFY(d.save());
        QVERIFY(d.backUp(3).made);
        QVERIFY(d.backUp(3, {}, 1).made); // all four shared with the first
        QList<backup::Generation> gens = backup::generations(d.place());
        QCOMPARE(gens.size(), 2);
        for (const backup::DocumentStamp& doc : gens[0].manifest.documents) {
            QVERIFY(backup::isDigest(doc.hash));
            QCOMPARE(
                doc.hash,
                gens[1].manifest.documents[int(&doc - gens[0].manifest.documents.data())].hash);
        }
        int steps = 0;
        backup::Verification v = backup::verifyGeneration(gens[0], [&](int done, int total) {
            QCOMPARE(total, 4);
            steps = done;
        });
        QVERIFY(v.whole());
        QCOMPARE(v.checked, 4);
        QCOMPARE(steps, 4);

        // One bit flipped in a shared file: both generations hold the damage.
        QFile rotted(gens[0].documentFolder + DataFolder::fileOf(1));
        QVERIFY(rotted.open(QIODevice::ReadWrite));
        QByteArray bytes = rotted.readAll();
        bytes[2] = char(bytes[2] ^ 0x10);
        QVERIFY(rotted.seek(0) && rotted.write(bytes) == bytes.size());
        rotted.close();
        writeFile(gens[0].documentFolder + DataFolder::fileOf(2), "short");
        QVERIFY(QFile::remove(gens[0].documentFolder + DataFolder::fileOf(3)));
        v = backup::verifyGeneration(gens[0]);
        QCOMPARE(v.checked, 1);
        QCOMPARE(v.damaged.size(), 3);
        using Why = backup::Damage::Why;
        QCOMPARE(v.damaged[0].fileName, DataFolder::fileOf(1));
        QCOMPARE(v.damaged[0].why, Why::Bytes);
        QCOMPARE(v.damaged[1].why, Why::Size);
        QCOMPARE(v.damaged[2].why, Why::Missing);
        QCOMPARE(backup::describe(v.damaged[0]), DataFolder::fileOf(1) + u"：内容已改变"_qs);
        v = backup::verifyGeneration(gens[1]); // the two files changed in place are shared
        QCOMPARE(v.damaged.size(), 2);
        QCOMPARE(v.damaged[0].why, Why::Bytes);
        QCOMPARE(v.damaged[1].why, Why::Size);

        // Cancelled: stopped, nothing called damaged that was not read.
        std::atomic<bool> cancel{true};
        v = backup::verifyGeneration(gens[1], {}, &cancel);
        QVERIFY(v.cancelled && v.damaged.isEmpty() && !v.whole());
    }

    // A list of an earlier version has no digests: its generation is listed and restored as
    // before, verification matches sizes only, and the next generation, sharing its files,
    // reads their digests once. A digest field that is not one makes the list damaged.
    void listsWithoutDigests() {
        DataFolder d;
        d.add(1);
        d.add(2);
        QVERIFY(d.save());
        QVERIFY(d.backUp(3).made);
        const backup::Generation first = backup::generations(d.place()).first();
        const QString listFile = first.folder + u"备份清单.txt"_qs;
        QByteArray text = readFile(listFile);
        static const QRegularExpression digest(QStringLiteral(" [0-9a-f]{64} "));
        text = QString::fromUtf8(text).replace(digest, u" "_qs).toUtf8();
        text.replace("juanxia backup 2", "juanxia backup 1");
        QVERIFY(writeFile(listFile, text));
        QList<backup::Generation> gens = backup::generations(d.place());
        QCOMPARE(gens.size(), 1);
        QVERIFY(gens[0].manifest.documents[0].hash.isEmpty());
        backup::Verification v = backup::verifyGeneration(gens[0]);
        QVERIFY(v.whole());
        QCOMPARE(v.sizeOnly, 2);

        const backup::Made next = d.backUp(3, {}, 1);
        QVERIFY(next.made);
        QCOMPARE(next.copy.shared, 2);
        gens = backup::generations(d.place());
        QCOMPARE(backup::verifyGeneration(gens[0]).checked, 2);

        QByteArray bad = readFile(gens[0].folder + u"备份清单.txt"_qs);
        static const QRegularExpression any(QStringLiteral(" [0-9a-f]{64} "));
        bad = QString::fromUtf8(bad).replace(any, u" nothex "_qs).toUtf8();
        QVERIFY(writeFile(gens[0].folder + u"备份清单.txt"_qs, bad));
        QCOMPARE(states(backup::listGenerations(d.place())),
                 (QStringList{u"damaged"_qs, u"complete"_qs}));
    }

    // Restored as a new library: its record file, its documents, listed once; a name that is
    // taken is refused and nothing is written.
    void restoreMakesNewLibrary() {
        DataFolder d;
        d.add(1);
        d.add(2);
        QVERIFY(d.save());
        QVERIFY(d.backUp(1).made);
        QStringList listed;
        const backup::RestorePlace target{d.root, d.libraries,
                                          [&listed](const QString& name, double) {
                                              listed << name;
                                              return true;
                                          }};
        const backup::Generation g = backup::generations(d.place()).first();
        QString why;
        QCOMPARE(backup::restoreGeneration(target, g, u"新合同"_qs, 46000.5, &why),
                 RestoreOutcome::Restored);
        QCOMPARE(listed, QStringList{u"新合同"_qs});
        QCOMPARE(readFile(d.libraries + u"新合同.xxk"_qs), readFile(d.libraryFile));
        QCOMPARE(readFile(d.libraries + u"新合同/"_qs + DataFolder::fileOf(2)),
                 DataFolder::fileOf(2).toUtf8());

        const QByteArray before = readFile(d.libraryFile);
        QCOMPARE(backup::restoreGeneration(target, g, kLib, 46000.5, &why), RestoreOutcome::Failed);
        QCOMPARE(readFile(d.libraryFile), before);
        QCOMPARE(listed.size(), 1);
        QVERIFY(QDir(d.root)
                    .entryList({u".juanxia-restore-*"_qs}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    }

    // A restore killed before it wrote its note, or after its working folder went, leaves the
    // lock of the name it restored to and nothing that names it: the next start takes it away
    // as it would the library's own. A lock a running copy holds stays.
    void lockLeftByARestoreTakenAway() {
        DataFolder d;
        QVERIFY(QDir().mkpath(d.libraries));
        QVERIFY(QDir().mkpath(d.root + u".juanxia-restore-1"_qs)); // made, its note not yet
        const QString left = LockFileOf(d.libraries + u"新合同.xxk"_qs);
        QVERIFY(writeFile(left, "2147483646\njuanxia-cli\n" + QSysInfo::machineHostName().toUtf8() +
                                    '\n'));
        const LibraryLockAttempt running =
            TryLockLibrary(d.libraries + u"在恢复.xxk"_qs, u"在恢复"_qs, u"恢复"_qs);
        QCOMPARE(running.state, LibraryLockAttempt::State::Locked);
        const backup::RestorePlace target{d.root, d.libraries,
                                          [](const QString&, double) { return true; }};
        backup::finishInterruptedRestores(target);
        QVERIFY(!FileOrLinkExists(left));
        QVERIFY(!FileOrLinkExists(d.root + u".juanxia-restore-1"_qs));
        QVERIFY(QFileInfo::exists(LockFileOf(d.libraries + u"在恢复.xxk"_qs)));
    }

    // While one backup of the library holds the lock, another is refused with the lock's
    // message and leaves every generation as it was; once it is free, the next one is made.
    void oneBackupAtATime() {
        DataFolder d;
        d.add(1);
        QVERIFY(d.save());
        QVERIFY(d.backUp(1).made);
        const QString before = backup::generations(d.place()).first().folder;
        {
            const LibraryLockAttempt held = backup::lockBackups(d.place());
            QCOMPARE(held.state, LibraryLockAttempt::State::Locked);
            const backup::Made refused = d.backUp(1, {}, 1);
            QVERIFY(!refused.made);
            QVERIFY2(refused.problem.contains(u"不能备份"_qs), qPrintable(refused.problem));
            QCOMPARE(backup::listGenerations(d.place()).size(), 1);
            QCOMPARE(backup::generations(d.place()).first().folder, before);
        }
        QVERIFY(d.backUp(1, {}, 1).made);
        QVERIFY(backup::generations(d.place()).first().folder != before);
    }
};

QTEST_GUILESS_MAIN(tst_BackupEngine)
#include "tst_BackupEngine.moc"
